/*
 * Checks incoming SOAP 1.2 requests and builds the envelopes sent back, for both layouts, 3.10 and
 * 4.00. One constant table holds, for each service, its path, message element, namespaces and
 * actions. The path picks the service through serviceAt(); read() then checks the envelope against
 * that service's row and returns either the inner message or a reason in fault. The layout read()
 * finds travels in the request, and answer() uses it to choose the namespace, result element and
 * header of the reply. A refused request is answered with fault() instead.
 */
#include "sefaz/SefazSoap.h"

#include <QDir>
#include <QFileInfo>

#include "platform/nfe/NfeWebServiceXml.h"

#include <QRegularExpression>

#include <array>

namespace pdv::test {

namespace {

using Element = NfeWebServiceXml::Element;

// An envelope of SOAP 1.1 has another namespace and is refused by read(). The literals in answer()
// and fault() spell the same URI and must stay equal to this one.
const QString kSoap12 = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");

// What one service expects in each layout. There is no result element for 4.00 because answer()
// uses nfeResultMsg for every service of that layout.
struct Contract {
    NfeService service;
    const char* path;
    const char* message;
    const char* namespace310;
    const char* action310;
    const char* result310;
    const char* namespace400;
    const char* action400;
    NfeSchemaKind schema;
};

// One row for each service. The size is part of the type: a row too many does not compile, but a
// row too few leaves a zeroed entry with null strings, so change the number together with the
// rows. The first row is also the fallback of contractOf().
constexpr std::array<Contract, 6> kContracts{{
    {NfeService::StatusServico, "/NfeStatusServico", "consStatServ",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2/nfeStatusServicoNF2",
     "nfeStatusServicoNF2Result",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF",
     NfeSchemaKind::ConsStatServ},
    {NfeService::Autorizacao, "/NfeAutorizacao", "enviNFe",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeAutorizacao/nfeAutorizacaoLote",
     "nfeAutorizacaoLoteResult",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote",
     NfeSchemaKind::EnviNfe},
    {NfeService::RetAutorizacao, "/NfeRetAutorizacao", "consReciNFe",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeRetAutorizacao",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeRetAutorizacao/nfeRetAutorizacaoLote",
     "nfeRetAutorizacaoLoteResult",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4/nfeRetAutorizacaoLote",
     NfeSchemaKind::ConsReciNfe},
    {NfeService::ConsultaProtocolo, "/NfeConsultaProtocolo", "consSitNFe",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeConsulta2",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeConsulta2/nfeConsultaNF2",
     "nfeConsultaNF2Result",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeConsultaProtocolo4/nfeConsultaNF",
     NfeSchemaKind::ConsSitNfe},
    {NfeService::Inutilizacao, "/NfeInutilizacao", "inutNFe",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeInutilizacao2",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NfeInutilizacao2/nfeInutilizacaoNF2",
     "nfeInutilizacaoNF2Result",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeInutilizacao4/nfeInutilizacaoNF",
     NfeSchemaKind::InutNfe},
    {NfeService::RecepcaoEvento, "/RecepcaoEvento", "envEvento",
     "http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento",
     "http://www.portalfiscal.inf.br/nfe/wsdl/RecepcaoEvento/nfeRecepcaoEvento",
     "nfeRecepcaoEventoResult",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4",
     "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRecepcaoEvento4/nfeRecepcaoEvento",
     NfeSchemaKind::EnvEventoCancNfe},
}};

// The row of a service; one without a row gets the first, StatusServico, so a new service needs
// its row before it is used. The reference points into the constant table and stays valid.
const Contract& contractOf(NfeService service)
{
    for (const Contract& contract : kContracts) {
        if (contract.service == service)
            return contract;
    }
    return kContracts.front();
}

// Works on a copy, so what was read before the refusal, such as the layout, is kept beside the
// reason. The reason must not be empty, because ok() tests only that.
SefazSoapRequest refused(SefazSoapRequest request, const QString& reason)
{
    request.fault = reason;
    return request;
}

// application/soap+xml; charset=utf-8; action="..." (quotes optional).
QString actionOf(const QByteArray& contentType)
{
    // The capture ends at a quote or a semicolon, so action="a/b" and action=a/b; charset=utf-8
    // both give a/b. Without the parameter the result is empty, which read() then refuses as a
    // wrong action.
    static const QRegularExpression action(QStringLiteral("action\\s*=\\s*\"?([^\";]+)\"?"));
    const QRegularExpressionMatch match = action.match(QString::fromUtf8(contentType));
    return match.hasMatch() ? match.captured(1).trimmed() : QString();
}

} // namespace

// The comparison is exact and case-sensitive: "/NfeAutorizacao" is found, "/NfeAutorizacao/" gives
// nullopt.
std::optional<NfeService> SefazSoap::serviceAt(const QString& path)
{
    for (const Contract& contract : kContracts) {
        if (path == QLatin1String(contract.path))
            return contract.service;
    }
    return std::nullopt;
}

QString SefazSoap::pathOf(NfeService service)
{
    return QLatin1String(contractOf(service).path);
}

NfeSchemaKind SefazSoap::schemaKind(NfeService service)
{
    return contractOf(service).schema;
}

QString SefazSoap::schemaPackage(NfeLayout layout)
{
    return layout == NfeLayout::V400 ? QStringLiteral("PL_009_V4") : QStringLiteral("PL_008i2");
}

// Looks at the disk on each call, so a package folder added later is picked up by the next call.
// Only the reform folder is tested; the fallback path is returned whether it exists or not.
QString SefazSoap::schemaPackageIn(const QString& schemaFolder, NfeLayout layout)
{
    // Since the tax reform the authorities validate layout 4.00 with PL_010,
    // which accepts every note of PL_009 too.
    const QString reform = QStringLiteral("PL_010_V1.30");
    if (layout == NfeLayout::V400 && QFileInfo(QDir(schemaFolder).filePath(reform)).isDir())
        return QDir(schemaFolder).filePath(reform);
    return QDir(schemaFolder).filePath(schemaPackage(layout));
}

// Checks from the outside in and stops at the first failure: content type, XML, envelope, data
// element, action, header, message. The namespace of nfeDadosMsg has to be settled before the
// action and the header, since both depend on the layout it reveals.
SefazSoapRequest SefazSoap::read(NfeService service, const QByteArray& contentType,
                                 const QByteArray& body)
{
    const Contract& contract = contractOf(service);
    SefazSoapRequest request;
    request.service = service;

    // Only the media type is compared, in lower case, so parameters such as charset may follow it
    // in the header.
    if (!contentType.trimmed().toLower().startsWith("application/soap+xml"))
        return refused(request, QStringLiteral("content type %1 is not SOAP 1.2")
                                    .arg(QString::fromUtf8(contentType)));
    const NfeWebServiceXml document(body);
    if (!document.isValid())
        return refused(request, QStringLiteral("not well-formed: ") + document.errorText());
    const Element envelope = document.root();
    if (envelope.localName() != QLatin1String("Envelope") || envelope.namespaceUri() != kSoap12)
        return refused(request, QStringLiteral("root is not a SOAP 1.2 Envelope"));
    const Element data = envelope.child(QStringLiteral("Body/nfeDadosMsg"));
    if (data.isNull())
        return refused(request, QStringLiteral("no Body/nfeDadosMsg"));

    // Only the two namespaces of this service count. For StatusServico, one ending in
    // NfeStatusServico2 means 3.10 and one ending in NFeStatusServico4 means 4.00; data meant for
    // another service is refused here.
    if (data.namespaceUri() == QLatin1String(contract.namespace310))
        request.layout = NfeLayout::V310;
    else if (data.namespaceUri() == QLatin1String(contract.namespace400))
        request.layout = NfeLayout::V400;
    else
        return refused(request, QStringLiteral("nfeDadosMsg in namespace %1").arg(data.namespaceUri()));

    const QString expectedAction = QLatin1String(
        request.layout == NfeLayout::V400 ? contract.action400 : contract.action310);
    if (actionOf(contentType) != expectedAction)
        return refused(request, QStringLiteral("action %1, expected %2")
                                    .arg(actionOf(contentType), expectedAction));

    // Only 3.10 requires nfeCabecMsg. In 4.00 the block is skipped and stateCode stays empty.
    if (request.layout == NfeLayout::V310) {
        const Element header = envelope.child(QStringLiteral("Header/nfeCabecMsg"));
        if (header.isNull() || header.namespaceUri() != QLatin1String(contract.namespace310))
            return refused(request, QStringLiteral("no nfeCabecMsg header in the WSDL namespace"));
        request.stateCode = header.text(QStringLiteral("cUF"));
        // Events carry their own version, 1.00, even in layout 3.10. answer() makes the same
        // choice for the header it sends, so the two must change together.
        const QString expectedVersion = service == NfeService::RecepcaoEvento
            ? QStringLiteral("1.00")
            : QStringLiteral("3.10");
        // Tests the form of the code, not a list of states: "33" passes, while "3" and "60" are
        // refused.
        if (!QRegularExpression(QStringLiteral("^[1-5][0-9]$")).match(request.stateCode).hasMatch())
            return refused(request, QStringLiteral("header cUF '%1'").arg(request.stateCode));
        if (header.text(QStringLiteral("versaoDados")) != expectedVersion)
            return refused(request, QStringLiteral("header versaoDados '%1', expected %2")
                                        .arg(header.text(QStringLiteral("versaoDados")),
                                             expectedVersion));
    }

    // Only the first child is read and only its local name compared, for example enviNFe for
    // Autorizacao. The content is left to validation with the schema that schemaKind() names.
    const Element message = data.firstChild();
    if (message.localName() != QLatin1String(contract.message))
        return refused(request, QStringLiteral("message %1, expected %2")
                                    .arg(message.localName(), QLatin1String(contract.message)));
    request.message = message.toXml();
    return request;
}

// Expects a request that read() accepted, because service, layout and stateCode shape the
// envelope. The answer element is inserted as it is, so it must be well-formed and have no XML
// declaration, which is allowed only at the start of a document.
QByteArray SefazSoap::answer(const SefazSoapRequest& request, const QByteArray& answerElement)
{
    const Contract& contract = contractOf(request.service);
    const bool v310 = request.layout == NfeLayout::V310;
    const QByteArray ns = v310 ? contract.namespace310 : contract.namespace400;
    const QByteArray result = v310 ? contract.result310 : "nfeResultMsg";
    QByteArray envelope = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                          "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">";
    // The state code of the request is sent back unescaped; the pattern in read() lets no markup
    // character through.
    if (v310)
        envelope += "<soap:Header><nfeCabecMsg xmlns=\"" + ns + "\"><cUF>"
            + request.stateCode.toUtf8() + "</cUF><versaoDados>"
            + (request.service == NfeService::RecepcaoEvento ? "1.00" : "3.10")
            + "</versaoDados></nfeCabecMsg></soap:Header>";
    // The WSDL namespace becomes the default inside the result element. An answer element must
    // therefore declare its own xmlns, or it would inherit this one.
    envelope += "<soap:Body><" + result + " xmlns=\"" + ns + "\">" + answerElement + "</"
        + result + "></soap:Body></soap:Envelope>";
    return envelope;
}

// The code soap:Sender says that the request, not the service, caused the failure. The reason is
// escaped because the texts of read() quote what the client sent: a cUF of <a> goes out as
// &lt;a&gt; and the envelope stays well-formed.
QByteArray SefazSoap::fault(const QString& reason)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
           "<soap:Reason><soap:Text xml:lang=\"en\">"
        + reason.toHtmlEscaped().toUtf8()
        + "</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
}

} // namespace pdv::test
