#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <QByteArray>
#include <QString>

namespace pdv {

// What came back inside a SOAP answer: the authority's answer element
// (retConsStatServ, retEnviNFe, ...) as standalone XML, or why there is
// none.
struct SoapAnswer {
    QByteArray xml;    // the answer element; empty when not found
    QString fault;     // the SOAP fault's reason, when the server sent one
    QString error;     // English: why no answer could be read

    bool ok() const { return !xml.isEmpty(); }
};

// The SOAP 1.2 wrapping of the NF-e web services, per service and layout.
//
// Layout 3.10 carries the state and the data version in a header element
// nfeCabecMsg (cUF, versaoDados); 4.00 has no header. Both put the
// message inside nfeDadosMsg in the service's WSDL namespace:
//   3.10  http://www.portalfiscal.inf.br/nfe/wsdl/NfeStatusServico2
//   4.00  http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4
class SoapEnvelope {
public:
    static QString wsdlNamespace(NfeService service, NfeLayout layout);
    // The operation of the WSDL: "nfeStatusServicoNF2" (3.10),
    // "nfeStatusServicoNF" (4.00).
    static QString operation(NfeService service, NfeLayout layout);
    // The SOAP action: namespace + "/" + operation.
    static QString action(NfeService service, NfeLayout layout);
    // `application/soap+xml; charset=utf-8; action="..."`.
    static QByteArray contentType(NfeService service, NfeLayout layout);
    // versaoDados of the header: the layout's version, "1.00" for events.
    static QString dataVersion(NfeService service, NfeLayout layout);

    // The envelope around `message` (consStatServ, enviNFe, ... in the
    // portal's namespace). The message goes in byte for byte, past an XML
    // declaration, so a signature inside it stays valid. `stateCode` is the
    // IBGE code of the state ("33"), used by the 3.10 header.
    static QByteArray build(NfeService service, NfeLayout layout, const QString& stateCode,
                            const QByteArray& message);

    // `xml` without its XML declaration and byte order mark, so that it can
    // go inside another element; the element itself is left byte for byte.
    static QByteArray bareElement(const QByteArray& xml);

    // Finds the element named `answerElement` in the portal's namespace
    // inside the body of `response` (some authorities send it escaped as
    // text; that is read too). A SOAP fault gives its reason.
    static SoapAnswer answer(const QByteArray& response, const QString& answerElement);
};

} // namespace pdv
