#include "platform/nfe/SoapEnvelope.h"

#include "platform/nfe/NfeWebServiceXml.h"

#include <array>

namespace pdv {

namespace {

const QString kPortalNamespace = QStringLiteral("http://www.portalfiscal.inf.br/nfe");
const QString kWsdlBase = QStringLiteral("http://www.portalfiscal.inf.br/nfe/wsdl/");

struct Contract {
    NfeService service;
    const char* namespace310;
    const char* operation310;
    const char* namespace400;
    const char* operation400;
};

// The WSDL names of the national standard. Part of the wire format: the
// authorities route by them.
constexpr std::array<Contract, 6> kContracts{{
    {NfeService::StatusServico, "NfeStatusServico2", "nfeStatusServicoNF2", "NFeStatusServico4",
     "nfeStatusServicoNF"},
    {NfeService::Autorizacao, "NfeAutorizacao", "nfeAutorizacaoLote", "NFeAutorizacao4",
     "nfeAutorizacaoLote"},
    {NfeService::RetAutorizacao, "NfeRetAutorizacao", "nfeRetAutorizacaoLote",
     "NFeRetAutorizacao4", "nfeRetAutorizacaoLote"},
    {NfeService::ConsultaProtocolo, "NfeConsulta2", "nfeConsultaNF2", "NFeConsultaProtocolo4",
     "nfeConsultaNF"},
    {NfeService::Inutilizacao, "NfeInutilizacao2", "nfeInutilizacaoNF2", "NFeInutilizacao4",
     "nfeInutilizacaoNF"},
    {NfeService::RecepcaoEvento, "RecepcaoEvento", "nfeRecepcaoEvento", "NFeRecepcaoEvento4",
     "nfeRecepcaoEvento"},
}};

const Contract& contractOf(NfeService service)
{
    for (const Contract& contract : kContracts) {
        if (contract.service == service)
            return contract;
    }
    return kContracts.front();
}

QString faultReason(const NfeWebServiceXml::Element& fault)
{
    QString reason = fault.text(QStringLiteral("Reason/Text"));
    if (reason.isEmpty())
        reason = fault.text(QStringLiteral("faultstring"));
    if (reason.isEmpty())
        reason = fault.text();
    return reason;
}

SoapAnswer escapedAnswer(const NfeWebServiceXml::Element& wrapper, const QString& answerElement)
{
    SoapAnswer result;
    const QString text = wrapper.text();
    if (!text.contains(QLatin1Char('<')))
        return result;
    const NfeWebServiceXml inner(text.toUtf8());
    if (!inner.isValid())
        return result;
    const NfeWebServiceXml::Element root = inner.root();
    if (root.localName() == answerElement && root.namespaceUri() == kPortalNamespace)
        result.xml = root.toXml();
    else
        result.xml = root.find(answerElement, kPortalNamespace).toXml();
    return result;
}

} // namespace

QString SoapEnvelope::wsdlNamespace(NfeService service, NfeLayout layout)
{
    const Contract& contract = contractOf(service);
    return kWsdlBase
        + QLatin1String(layout == NfeLayout::V400 ? contract.namespace400 : contract.namespace310);
}

QString SoapEnvelope::operation(NfeService service, NfeLayout layout)
{
    const Contract& contract = contractOf(service);
    return QLatin1String(layout == NfeLayout::V400 ? contract.operation400
                                                   : contract.operation310);
}

QString SoapEnvelope::action(NfeService service, NfeLayout layout)
{
    return wsdlNamespace(service, layout) + QLatin1Char('/') + operation(service, layout);
}

QByteArray SoapEnvelope::contentType(NfeService service, NfeLayout layout)
{
    return "application/soap+xml; charset=utf-8; action=\"" + action(service, layout).toUtf8()
        + '"';
}

QString SoapEnvelope::dataVersion(NfeService service, NfeLayout layout)
{
    return service == NfeService::RecepcaoEvento ? QStringLiteral("1.00")
                                                 : nfeLayoutVersion(layout);
}

QByteArray SoapEnvelope::build(NfeService service, NfeLayout layout, const QString& stateCode,
                               const QByteArray& message)
{
    const QByteArray ns = wsdlNamespace(service, layout).toUtf8();
    QByteArray envelope =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
        " xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\">";
    if (layout == NfeLayout::V310) {
        envelope += "<soap12:Header><nfeCabecMsg xmlns=\"" + ns + "\"><cUF>"
            + stateCode.toUtf8() + "</cUF><versaoDados>"
            + dataVersion(service, layout).toUtf8() + "</versaoDados></nfeCabecMsg></soap12:Header>";
    }
    envelope += "<soap12:Body><nfeDadosMsg xmlns=\"" + ns + "\">" + bareElement(message)
        + "</nfeDadosMsg></soap12:Body></soap12:Envelope>";
    return envelope;
}

// The message must go in untouched, but an XML declaration (and a byte
// order mark) cannot stand inside the body.
QByteArray SoapEnvelope::bareElement(const QByteArray& xml)
{
    QByteArray text = xml;
    if (text.startsWith("\xEF\xBB\xBF"))
        text.remove(0, 3);
    text = text.trimmed();
    if (text.startsWith("<?xml")) {
        const qsizetype end = text.indexOf("?>");
        if (end >= 0)
            text = text.mid(end + 2).trimmed();
    }
    return text;
}

SoapAnswer SoapEnvelope::answer(const QByteArray& response, const QString& answerElement)
{
    SoapAnswer result;
    const NfeWebServiceXml document(response);
    if (!document.isValid()) {
        result.error = QStringLiteral("the answer is not well-formed XML: %1")
                           .arg(document.errorText());
        return result;
    }
    const NfeWebServiceXml::Element root = document.root();
    const NfeWebServiceXml::Element body = root.child(QStringLiteral("Body"));
    if (root.localName() != QLatin1String("Envelope") || body.isNull()) {
        result.error = QStringLiteral("the answer is not a SOAP envelope (root element %1)")
                           .arg(root.localName());
        return result;
    }
    const NfeWebServiceXml::Element fault = body.child(QStringLiteral("Fault"));
    if (!fault.isNull()) {
        result.fault = faultReason(fault);
        result.error = QStringLiteral("SOAP fault: %1").arg(result.fault);
        return result;
    }
    result.xml = body.find(answerElement, kPortalNamespace).toXml();
    if (result.xml.isEmpty())
        result.xml = escapedAnswer(body.firstChild(), answerElement).xml;
    if (result.xml.isEmpty())
        result.error = QStringLiteral("the answer has no %1 element").arg(answerElement);
    return result;
}

} // namespace pdv
