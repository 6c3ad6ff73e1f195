#pragma once

#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/NfeWebServiceTypes.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pdv::test {

// A request envelope as the authority reads it.
struct SefazSoapRequest {
    NfeService service = NfeService::StatusServico;
    NfeLayout layout = NfeLayout::V310;
    QString stateCode;  // cUF of the 3.10 header; empty in 4.00
    QByteArray message; // the element inside nfeDadosMsg, standalone
    QString fault;      // why the envelope is refused; empty when read

    bool ok() const { return fault.isEmpty(); }
};

// The authority's side of the SOAP 1.2 contract, written from the WSDLs of
// the national standard on its own, so that the client's envelope is
// checked against an independent statement of it rather than against
// itself.
class SefazSoap {
public:
    // The service served at a path ("/NfeAutorizacao").
    static std::optional<NfeService> serviceAt(const QString& path);
    static QString pathOf(NfeService service);

    // Reads and checks a request: SOAP 1.2 envelope, content type
    // application/soap+xml with the service's action, nfeDadosMsg in the
    // WSDL namespace of 3.10 or 4.00 (which decides the layout), the 3.10
    // header with cUF and versaoDados, and the expected message element.
    static SefazSoapRequest read(NfeService service, const QByteArray& contentType,
                                 const QByteArray& body);

    // The answer envelope around an answer element.
    static QByteArray answer(const SefazSoapRequest& request, const QByteArray& answerElement);
    static QByteArray fault(const QString& reason);

    // The schema of the service's message.
    static NfeSchemaKind schemaKind(NfeService service);
    // The folder of the layout's schema package inside the folder of all
    // packages: "PL_008i2" (3.10) or "PL_009_V4" (4.00).
    static QString schemaPackage(NfeLayout layout);
    // The package folder the authority validates a layout with inside
    // `schemaFolder`: PL_010_V1.30 for 4.00 where that package is present
    // (the tax reform's notes), the package above otherwise.
    static QString schemaPackageIn(const QString& schemaFolder, NfeLayout layout);
};

} // namespace pdv::test
