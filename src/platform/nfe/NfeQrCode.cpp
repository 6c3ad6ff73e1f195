#include "platform/nfe/NfeQrCode.h"

#include "platform/nfe/NfeFieldFormat.h"
#include "platform/nfe/NfeQrCodeAddresses.h"

#include "platform/nfe/NfeAccessKey.h"

#include <QCryptographicHash>

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <memory>

namespace pdv {

namespace F = NfeFieldFormat;

namespace {

QString hexOf(const QString& text)
{
    return QString::fromLatin1(text.toUtf8().toHex());
}

int environmentCode(NfeEnvironment environment)
{
    return environment == NfeEnvironment::Production ? 1 : 2;
}

QString version100(const NfeQrCodeData& d, const QString& baseUrl)
{
    QString parameters = QStringLiteral("chNFe=%1&nVersao=100&tpAmb=%2")
                             .arg(d.accessKey)
                             .arg(environmentCode(d.environment));
    if (!d.recipientId.isEmpty())
        parameters += QStringLiteral("&cDest=") + d.recipientId;
    parameters += QStringLiteral("&dhEmi=%1&vNF=%2&vICMS=%3&digVal=%4&cIdToken=%5")
                      .arg(hexOf(F::dateTime(d.dhEmi)), F::money(d.vNF), F::money(d.vICMS),
                           hexOf(d.digestValue), F::padded(F::digits(d.cscId).toLongLong(), 6));
    return baseUrl + u'?' + parameters + QStringLiteral("&cHashQRCode=") + NfeQrCode::hash(parameters, d.csc);
}

QString version2(const NfeQrCodeData& d, const QString& baseUrl)
{
    const QString id = QString::number(F::digits(d.cscId).toLongLong());
    QString parameters = d.accessKey + QStringLiteral("|2|") + QString::number(environmentCode(d.environment));
    if (d.tpEmis == 9) {
        parameters += u'|' + d.dhEmi.toString(QStringLiteral("dd")) + u'|' + F::money(d.vNF) + u'|'
            + hexOf(d.digestValue);
    }
    parameters += u'|' + id;
    return baseUrl + QStringLiteral("?p=") + parameters + u'|' + NfeQrCode::hash(parameters, d.csc);
}

QByteArray rsaSha1(const Certificate& signer, const QByteArray& text)
{
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    size_t size = 0;
    if (!context || EVP_DigestSignInit(context.get(), nullptr, EVP_sha1(), nullptr, signer.privateKey()) != 1
        || EVP_DigestSign(context.get(), nullptr, &size, reinterpret_cast<const unsigned char*>(text.constData()),
                          size_t(text.size())) != 1)
        return {};
    QByteArray signature(qsizetype(size), '\0');
    if (EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &size,
                       reinterpret_cast<const unsigned char*>(text.constData()), size_t(text.size())) != 1)
        return {};
    signature.truncate(qsizetype(size));
    return signature;
}

QString version3(const NfeQrCodeData& d, const QString& baseUrl)
{
    QString parameters = d.accessKey + QStringLiteral("|3|") + QString::number(environmentCode(d.environment));
    if (d.tpEmis == 9) {
        parameters += u'|' + d.dhEmi.toString(QStringLiteral("dd")) + u'|' + F::money(d.vNF) + u'|'
            + (d.recipientKind != 0 ? QString::number(d.recipientKind) : QString()) + u'|' + d.recipientId;
        const QByteArray signature = d.signer ? rsaSha1(*d.signer, parameters.toUtf8()) : QByteArray();
        if (signature.isEmpty())
            return {};
        parameters += u'|' + QString::fromLatin1(signature.toBase64());
    }
    return baseUrl + QStringLiteral("?p=") + parameters;
}

// The form of a key (digits, letters only where the CNPJ is), not its
// check digit: that is the key's builder's business.
bool isAccessKey(const QString& text)
{
    return text.size() == 44 && NfeAccessKey::checkDigit(text.left(43)) >= 0 && text.back().isDigit();
}

} // namespace

NfeQrCodeData NfeQrCodeData::fromDocument(const NfeDocument& document, const QString& digestValue,
                                          const QString& cscId, const QString& csc)
{
    NfeQrCodeData data;
    if (const auto key = document.accessKey())
        data.accessKey = key->text();
    data.environment = document.ide.tpAmb == 1 ? NfeEnvironment::Production : NfeEnvironment::Homologation;
    data.tpEmis = document.ide.tpEmis;
    if (document.dest) {
        const NfeRecipient& dest = *document.dest;
        data.recipientId = !F::cnpj(dest.CNPJ).isEmpty()   ? F::cnpj(dest.CNPJ)
            : !F::digits(dest.CPF).isEmpty()               ? F::digits(dest.CPF)
                                                           : F::text(dest.idEstrangeiro);
        data.recipientKind = !F::cnpj(dest.CNPJ).isEmpty() ? 1 : !F::digits(dest.CPF).isEmpty() ? 2 : 3;
    }
    data.dhEmi = document.ide.dhEmi;
    data.vNF = document.total.vNF;
    data.vICMS = document.total.vICMS;
    data.digestValue = digestValue;
    data.cscId = cscId;
    data.csc = csc;
    return data;
}

QString NfeQrCode::text(NfeLayout layout, const NfeQrCodeData& data, const QString& baseUrl)
{
    if (layout == NfeLayout::V310)
        return version100(data, baseUrl);
    return data.version == 3 ? version3(data, baseUrl) : version2(data, baseUrl);
}

std::optional<NfeSupplement> NfeQrCode::supplement(NfeLayout layout, const NfeQrCodeData& data,
                                                   const QString& uf, QString* error)
{
    const auto fail = [error](const QString& reason) -> std::optional<NfeSupplement> {
        if (error)
            *error = reason;
        return std::nullopt;
    };
    const QString baseUrl = NfeQrCodeAddresses::qrCodeUrl(uf, data.environment);
    if (baseUrl.isEmpty())
        return fail(QStringLiteral("Não há endereço de consulta do QR Code da NFC-e para a UF \"%1\".").arg(uf));
    const bool version3 = layout == NfeLayout::V400 && data.version == 3;
    if (!version3 && (data.csc.trimmed().isEmpty() || F::digits(data.cscId).isEmpty()))
        return fail(QStringLiteral("O CSC e o seu identificador devem estar configurados para gerar o QR Code da NFC-e."));
    if (!isAccessKey(data.accessKey))
        return fail(QStringLiteral("A chave de acesso da NFC-e é inválida: \"%1\".").arg(data.accessKey));
    const bool needsDigest = !version3 && (layout == NfeLayout::V310 || data.tpEmis == 9);
    if (needsDigest && data.digestValue.trimmed().isEmpty())
        return fail(QStringLiteral("O QR Code desta NFC-e exige o valor de resumo (DigestValue) da assinatura."));
    if (version3 && data.tpEmis == 9 && !data.signer)
        return fail(QStringLiteral("O QR Code versão 3 em contingência é assinado com o certificado do contribuinte, "
                                   "que não foi informado."));
    NfeSupplement result;
    result.qrCode = text(layout, data, baseUrl);
    if (result.qrCode.isEmpty())
        return fail(QStringLiteral("Não foi possível assinar o QR Code da NFC-e com o certificado do contribuinte."));
    if (layout == NfeLayout::V400)
        result.urlChave = NfeQrCodeAddresses::keyLookupUrl(uf, data.environment);
    return result;
}

QString NfeQrCode::hash(const QString& parameters, const QString& csc)
{
    const QByteArray digest = QCryptographicHash::hash((parameters + csc).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()).toUpper();
}

bool NfeQrCode::signatureMatches(const QString& qrCode, const QByteArray& certificateDer)
{
    const qsizetype start = qrCode.indexOf(QStringLiteral("?p="));
    if (start < 0)
        return false;
    const QString parameters = qrCode.mid(start + 3);
    const qsizetype cut = parameters.lastIndexOf(u'|');
    const QStringList fields = parameters.split(u'|');
    if (fields.size() != 8 || fields[1] != QLatin1String("3"))
        return false;
    const QByteArray signed_ = parameters.left(cut).toUtf8();
    const auto decoded = QByteArray::fromBase64Encoding(fields[7].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    const auto* der = reinterpret_cast<const unsigned char*>(certificateDer.constData());
    std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &der, certificateDer.size()), X509_free);
    if (!certificate)
        return false;
    EVP_PKEY* key = X509_get0_pubkey(certificate.get());
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    return key && context && EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha1(), nullptr, key) == 1
        && EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(decoded.decoded.constData()),
                            size_t(decoded.decoded.size()), reinterpret_cast<const unsigned char*>(signed_.constData()),
                            size_t(signed_.size()))
        == 1;
}

} // namespace pdv
