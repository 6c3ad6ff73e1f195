#include "platform/nfe/NfeVoidingXml.h"

#include "platform/nfe/NfeFieldFormat.h"
#include "platform/nfe/NfeXmlWriter.h"

#include <QXmlStreamWriter>

namespace pdv {

namespace F = NfeFieldFormat;

namespace {

// The justification as written: one line, no control characters.
QString justificationText(const QString& value)
{
    return F::text(value, QStringLiteral(" "));
}

QString refusal(const NfeVoidingRequest& r)
{
    if (r.cUF < 11 || r.cUF > 53)
        return QStringLiteral("Inutilização: código da UF inválido (%1).").arg(r.cUF);
    if (r.year < 2000 || r.year > 2099)
        return QStringLiteral("Inutilização: ano inválido (%1).").arg(r.year);
    if (F::cnpj(r.CNPJ).size() != 14)
        return QStringLiteral("Inutilização: o CNPJ do emitente deve ter 14 caracteres.");
    if (r.mod != 55 && r.mod != 65)
        return QStringLiteral("Inutilização: modelo inválido (%1).").arg(r.mod);
    if (r.serie < 0 || r.serie > 999)
        return QStringLiteral("Inutilização: série inválida (%1).").arg(r.serie);
    if (r.first < 1 || r.last > 999999999 || r.first > r.last)
        return QStringLiteral("Inutilização: faixa de numeração inválida (%1 a %2).").arg(r.first).arg(r.last);
    const qsizetype length = justificationText(r.justification).size();
    if (length < 15 || length > 255)
        return QStringLiteral("Inutilização: a justificativa deve ter de 15 a 255 caracteres.");
    return {};
}

} // namespace

QString NfeVoidingXml::id(const NfeVoidingRequest& r)
{
    const QString cnpj = F::cnpj(r.CNPJ);
    if (r.cUF < 0 || r.cUF > 99 || r.year < 0 || cnpj.size() != 14 || r.mod < 0 || r.mod > 99 || r.serie < 0
        || r.serie > 999 || r.first < 0 || r.last < 0)
        return {};
    return QStringLiteral("ID") + F::padded(r.cUF, 2) + F::padded(r.year % 100, 2) + cnpj + F::padded(r.mod, 2)
        + F::padded(r.serie, 3) + F::padded(r.first, 9) + F::padded(r.last, 9);
}

NfeUnsignedXml NfeVoidingXml::write(const NfeVoidingRequest& r, NfeLayout layout)
{
    NfeUnsignedXml result;
    result.error = refusal(r);
    if (!result.ok())
        return result;
    result.id = id(r);

    QXmlStreamWriter xml(&result.xml);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QLatin1String(NfeXmlWriter::Namespace));
    xml.writeStartElement(QStringLiteral("inutNFe"));
    xml.writeAttribute(QStringLiteral("versao"), nfeLayoutVersion(layout));
    xml.writeStartElement(QStringLiteral("infInut"));
    xml.writeAttribute(QStringLiteral("Id"), result.id);
    xml.writeTextElement(QStringLiteral("tpAmb"), QString::number(static_cast<int>(r.environment)));
    xml.writeTextElement(QStringLiteral("xServ"), QStringLiteral("INUTILIZAR"));
    xml.writeTextElement(QStringLiteral("cUF"), QString::number(r.cUF));
    xml.writeTextElement(QStringLiteral("ano"), F::padded(r.year % 100, 2));
    xml.writeTextElement(QStringLiteral("CNPJ"), F::cnpj(r.CNPJ));
    xml.writeTextElement(QStringLiteral("mod"), QString::number(r.mod));
    xml.writeTextElement(QStringLiteral("serie"), QString::number(r.serie));
    xml.writeTextElement(QStringLiteral("nNFIni"), QString::number(r.first));
    xml.writeTextElement(QStringLiteral("nNFFin"), QString::number(r.last));
    xml.writeTextElement(QStringLiteral("xJust"), justificationText(r.justification));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return result;
}

} // namespace pdv
