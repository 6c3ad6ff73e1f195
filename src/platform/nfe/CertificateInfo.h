#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

struct x509_st;

namespace pdv {

// What the user sees of a certificate when choosing one, and what the
// program checks before signing: who it belongs to, who issued it, and how
// long it is valid. A plain value; it holds no key.
struct CertificateInfo {
    // Upper-case hex without separators, as Windows shows it: the bytes of
    // the DER integer, so a serial whose first byte has the high bit set
    // starts with "00". Compare serials with sameSerialNumber, not ==.
    QString serialNumber;
    QString commonName;   // the subject's CN
    QString issuerName;   // the issuer's CN; its whole name when it has none
    // 14 characters (an alphanumeric CNPJ has letters): ICP-Brasil's CNPJ
    // field of the subject alternative name
    // (OID 2.16.76.1.3.3), else the 14 characters after the last ":" of the CN
    // ("RAZAO SOCIAL:12345678000195"); empty when neither holds one.
    QString cnpj;
    QDateTime notBefore;  // UTC
    QDateTime notAfter;   // UTC
    QString filePath;     // the PKCS#12 file it came from; empty when from memory

    // The last day the certificate is valid, in the workstation's time zone.
    QDate expiryDate() const { return notAfter.toLocalTime().date(); }
    // True while `today` is not after the expiry date.
    bool isValidOn(const QDate& today) const { return today.isValid() && today <= expiryDate(); }

    // Reads the fields of `certificate` (not taken over; may not be null).
    static CertificateInfo read(const x509_st* certificate, const QString& filePath = {});

    // Serials as people type them: upper or lower case, with blanks or
    // colons between bytes, with or without leading zeros.
    static QString normalizedSerialNumber(const QString& serialNumber);
    static bool sameSerialNumber(const QString& a, const QString& b);
};

} // namespace pdv
