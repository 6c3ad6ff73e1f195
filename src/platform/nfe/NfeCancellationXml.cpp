#include "platform/nfe/NfeCancellationXml.h"

#include "platform/nfe/NfeAccessKey.h"
#include "platform/nfe/NfeFieldFormat.h"
#include "platform/nfe/NfeXmlWriter.h"

#include <QXmlStreamWriter>

#include <optional>

namespace pdv {

namespace F = NfeFieldFormat;

namespace {

const QString kEventVersion = QStringLiteral("1.00");

QString justificationText(const QString& value)
{
    return F::text(value, QStringLiteral(" "));
}

bool isDigits(const QString& text, qsizetype count)
{
    return text.size() == count && F::digits(text).size() == count;
}

} // namespace

QString NfeCancellationXml::id(const QString& accessKey, int sequence)
{
    if (!isDigits(accessKey, 44) || sequence < 1 || sequence > 99)
        return {};
    return QStringLiteral("ID") + QString::number(EventType) + accessKey + F::padded(sequence, 2);
}

NfeUnsignedXml NfeCancellationXml::write(const NfeCancellationRequest& r)
{
    NfeUnsignedXml result;
    const std::optional<NfeAccessKey> key = NfeAccessKey::parse(r.accessKey);
    const qsizetype justification = justificationText(r.justification).size();
    if (!key)
        result.error = QStringLiteral("Cancelamento: chave de acesso inválida.");
    else if (F::cnpj(r.CNPJ).size() != 14)
        result.error = QStringLiteral("Cancelamento: o CNPJ do emitente deve ter 14 caracteres.");
    else if (!isDigits(r.protocol.trimmed(), 15))
        result.error = QStringLiteral("Cancelamento: o protocolo de autorização deve ter 15 dígitos.");
    else if (!r.moment.isValid())
        result.error = QStringLiteral("Cancelamento: data e hora do evento inválidas.");
    else if (r.sequence < 1 || r.sequence > 20)
        result.error = QStringLiteral("Cancelamento: sequência do evento inválida (%1).").arg(r.sequence);
    else if (justification < 15 || justification > 255)
        result.error = QStringLiteral("Cancelamento: a justificativa deve ter de 15 a 255 caracteres.");
    if (!result.ok())
        return result;
    result.id = id(r.accessKey, r.sequence);

    QXmlStreamWriter xml(&result.xml);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QLatin1String(NfeXmlWriter::Namespace));
    xml.writeStartElement(QStringLiteral("evento"));
    xml.writeAttribute(QStringLiteral("versao"), kEventVersion);
    xml.writeStartElement(QStringLiteral("infEvento"));
    xml.writeAttribute(QStringLiteral("Id"), result.id);
    xml.writeTextElement(QStringLiteral("cOrgao"), QString::number(r.cOrgao != 0 ? r.cOrgao : key->fields().cUF));
    xml.writeTextElement(QStringLiteral("tpAmb"), QString::number(static_cast<int>(r.environment)));
    xml.writeTextElement(QStringLiteral("CNPJ"), F::cnpj(r.CNPJ));
    xml.writeTextElement(QStringLiteral("chNFe"), key->text());
    xml.writeTextElement(QStringLiteral("dhEvento"), F::dateTime(r.moment));
    xml.writeTextElement(QStringLiteral("tpEvento"), QString::number(EventType));
    xml.writeTextElement(QStringLiteral("nSeqEvento"), QString::number(r.sequence));
    xml.writeTextElement(QStringLiteral("verEvento"), kEventVersion);
    xml.writeStartElement(QStringLiteral("detEvento"));
    xml.writeAttribute(QStringLiteral("versao"), kEventVersion);
    xml.writeTextElement(QStringLiteral("descEvento"), QStringLiteral("Cancelamento"));
    xml.writeTextElement(QStringLiteral("nProt"), r.protocol.trimmed());
    xml.writeTextElement(QStringLiteral("xJust"), justificationText(r.justification));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return result;
}

} // namespace pdv
