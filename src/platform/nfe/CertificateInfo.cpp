#include "platform/nfe/CertificateInfo.h"

#include "platform/text/TaxpayerNumbers.h"

#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/objects.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace pdv {
namespace {

// ICP-Brasil's "CNPJ da pessoa jurídica titular" in the subject alternative
// name of e-CNPJ certificates.
constexpr const char* kIcpBrasilCnpjOid = "2.16.76.1.3.3";

QString asn1Text(const ASN1_STRING* value)
{
    unsigned char* utf8 = nullptr;
    const int length = ASN1_STRING_to_UTF8(&utf8, value);
    if (length < 0)
        return {};
    QString text = QString::fromUtf8(reinterpret_cast<const char*>(utf8), length);
    OPENSSL_free(utf8);
    return text;
}

QString commonNameOf(const X509_NAME* name)
{
    // The last CN is the most specific one when a name carries several.
    int index = -1;
    int last = -1;
    while ((index = X509_NAME_get_index_by_NID(name, NID_commonName, index)) >= 0)
        last = index;
    if (last < 0)
        return {};
    return asn1Text(X509_NAME_ENTRY_get_data(X509_NAME_get_entry(name, last)));
}

QString oneLine(const X509_NAME* name)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio)
        return {};
    // RFC 2253 order, but UTF-8 characters kept as they are for reading.
    X509_NAME_print_ex(bio.get(), name, 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QString::fromUtf8(data, static_cast<qsizetype>(size));
}

bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isHexDigit(QChar c)
{
    const QChar upper = c.toUpper();
    return isAsciiDigit(c) || (upper >= QLatin1Char('A') && upper <= QLatin1Char('F'));
}

QString cnpjFromAltName(const X509* certificate)
{
    using Names = STACK_OF(GENERAL_NAME);
    auto* names = static_cast<Names*>(X509_get_ext_d2i(certificate, NID_subject_alt_name, nullptr, nullptr));
    if (!names)
        return {};
    QString cnpj;
    for (int i = 0; i < sk_GENERAL_NAME_num(names) && cnpj.isEmpty(); ++i) {
        const GENERAL_NAME* name = sk_GENERAL_NAME_value(names, i);
        if (name->type != GEN_OTHERNAME)
            continue;
        char oid[64];
        OBJ_obj2txt(oid, sizeof oid, name->d.otherName->type_id, 1);
        if (qstrcmp(oid, kIcpBrasilCnpjOid) != 0)
            continue;
        const ASN1_TYPE* value = name->d.otherName->value;
        // Issuers write it as OCTET STRING, PrintableString or UTF8String;
        // all are strings of the CNPJ's characters (digits, and upper-case
        // letters in an alphanumeric CNPJ).
        if (value->type == V_ASN1_OCTET_STRING || value->type == V_ASN1_PRINTABLESTRING
            || value->type == V_ASN1_UTF8STRING || value->type == V_ASN1_IA5STRING) {
            const ASN1_STRING* s = value->value.asn1_string;
            const QString characters = CnpjCharacters(QString::fromLatin1(
                reinterpret_cast<const char*>(ASN1_STRING_get0_data(s)), ASN1_STRING_length(s)));
            if (characters.size() == 14)
                cnpj = characters;
        }
    }
    GENERAL_NAMES_free(names);
    return cnpj;
}

QString cnpjFromCommonName(const QString& commonName)
{
    const qsizetype colon = commonName.lastIndexOf(QLatin1Char(':'));
    if (colon < 0)
        return {};
    const QString tail = commonName.mid(colon + 1).trimmed();
    return tail.size() == 14 && CnpjCharacters(tail) == tail ? tail : QString();
}

QString serialOf(const X509* certificate)
{
    const ASN1_INTEGER* serial = X509_get0_serialNumber(certificate);
    const QByteArray magnitude(reinterpret_cast<const char*>(ASN1_STRING_get0_data(serial)),
                               ASN1_STRING_length(serial));
    QByteArray der = magnitude;
    // DER keeps a zero byte before a first byte with the high bit set, and
    // Windows shows the DER bytes.
    if (der.isEmpty() || (static_cast<unsigned char>(der.front()) & 0x80))
        der.prepend('\0');
    return QString::fromLatin1(der.toHex()).toUpper();
}

QDateTime timeOf(const ASN1_TIME* time)
{
    struct tm parts {};
    if (!time || ASN1_TIME_to_tm(time, &parts) != 1)
        return {};
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

} // namespace

CertificateInfo CertificateInfo::read(const x509_st* certificate, const QString& filePath)
{
    CertificateInfo info;
    info.serialNumber = serialOf(certificate);
    info.commonName = commonNameOf(X509_get_subject_name(certificate));
    const X509_NAME* issuer = X509_get_issuer_name(certificate);
    info.issuerName = commonNameOf(issuer);
    if (info.issuerName.isEmpty())
        info.issuerName = oneLine(issuer);
    info.cnpj = cnpjFromAltName(certificate);
    if (info.cnpj.isEmpty())
        info.cnpj = cnpjFromCommonName(info.commonName);
    info.notBefore = timeOf(X509_get0_notBefore(certificate));
    info.notAfter = timeOf(X509_get0_notAfter(certificate));
    info.filePath = filePath;
    return info;
}

QString CertificateInfo::normalizedSerialNumber(const QString& serialNumber)
{
    QString hex;
    for (const QChar c : serialNumber) {
        if (isHexDigit(c))
            hex += c.toUpper();
        else if (c != QLatin1Char(' ') && c != QLatin1Char(':') && c != QLatin1Char('-'))
            return {};  // not a serial number at all
    }
    while (hex.size() > 1 && hex.front() == QLatin1Char('0'))
        hex.remove(0, 1);
    return hex;
}

bool CertificateInfo::sameSerialNumber(const QString& a, const QString& b)
{
    const QString left = normalizedSerialNumber(a);
    return !left.isEmpty() && left == normalizedSerialNumber(b);
}

} // namespace pdv
