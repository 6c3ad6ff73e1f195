#include "platform/nfe/NfeQrCode.h"

#include "platform/nfe/NfeFieldFormat.h"
#include "platform/nfe/NfeQrCodeAddresses.h"

#include <QCryptographicHash>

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

bool isAccessKey(const QString& text)
{
    return text.size() == 44 && F::digits(text) == text;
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
    return layout == NfeLayout::V310 ? version100(data, baseUrl) : version2(data, baseUrl);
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
    if (data.csc.trimmed().isEmpty() || F::digits(data.cscId).isEmpty())
        return fail(QStringLiteral("O CSC e o seu identificador devem estar configurados para gerar o QR Code da NFC-e."));
    if (!isAccessKey(data.accessKey))
        return fail(QStringLiteral("A chave de acesso da NFC-e é inválida: \"%1\".").arg(data.accessKey));
    const bool needsDigest = layout == NfeLayout::V310 || data.tpEmis == 9;
    if (needsDigest && data.digestValue.trimmed().isEmpty())
        return fail(QStringLiteral("O QR Code desta NFC-e exige o valor de resumo (DigestValue) da assinatura."));
    NfeSupplement result;
    result.qrCode = text(layout, data, baseUrl);
    if (layout == NfeLayout::V400)
        result.urlChave = NfeQrCodeAddresses::keyLookupUrl(uf, data.environment);
    return result;
}

QString NfeQrCode::hash(const QString& parameters, const QString& csc)
{
    const QByteArray digest = QCryptographicHash::hash((parameters + csc).toUtf8(), QCryptographicHash::Sha1);
    return QString::fromLatin1(digest.toHex()).toUpper();
}

} // namespace pdv
