#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pdv {

// The documents the fiscal component sends, each validated by the root
// schema of its kind in the layout's package.
enum class NfeSchemaKind {
    Nfe,               // nfe_v<layout>.xsd: one signed NFe
    ProcNfe,           // procNFe_v<layout>.xsd: NFe with its protocol
    EnviNfe,           // enviNFe_v<layout>.xsd: a batch to authorise
    ConsReciNfe,       // consReciNFe_v<layout>.xsd
    ConsSitNfe,        // consSitNFe_v<layout>.xsd
    ConsStatServ,      // consStatServ_v<layout>.xsd
    InutNfe,           // inutNFe_v<layout>.xsd: voiding of numbers
    EnvEventoCancNfe,  // envEventoCancNFe_v1.00.xsd (both layouts)
};

// The outcome of one validation.
struct NfeValidation {
    bool valid = false;
    // The folder lacks the layout's package, or the package cannot be read:
    // nothing was validated and `messages` says why.
    bool schemaMissing = false;
    // One line per problem, in the validator's message format; empty when
    // valid.
    QStringList messages;
};

// Validates XML texts against the official schema package of a layout kept
// in a folder ("Schemas" under the program folder): the folder holds the
// package's files and the validator picks the root schema by document kind
// and layout. Parsed schemas are kept for the life of the process, per root
// file (so per folder and layout), and parsed again when the file changes.
//
// Each problem becomes one line of the message format, whose fields are:
//   %TAG%        the element's name ("vProd");
//   %TAGNIVEL%   its place in the document, from the root, with the
//                position among same-named siblings where there are several
//                ("NFe/infNFe/det[2]/prod/vProd"): the level of the tag;
//   %ID%         the Id attribute of the nearest enclosing element that has
//                one ("NFe3524..." of infNFe): which note of a batch;
//   %DESCRICAO%  the element's description from the schema's own
//                documentation ("Valor Total Bruto dos Produtos ou Serviços");
//   %MSG%        the validator's message, namespaces left out.
// A field without information is empty. A text that is not well-formed XML
// gives "XML mal formado (linha N): ..." lines instead.
//
// Usable from several threads: the cache is locked, and one parsed schema
// validates one document at a time.
class NfeSchemaValidator {
public:
    static inline const QString DefaultMessageFormat =
        QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");

    explicit NfeSchemaValidator(QString schemasFolder, QString messageFormat = DefaultMessageFormat);

    NfeValidation validate(const QByteArray& xml, NfeSchemaKind kind, NfeLayout layout) const;

    // "nfe_v4.00.xsd", "envEventoCancNFe_v1.00.xsd"...
    static QString rootFileName(NfeSchemaKind kind, NfeLayout layout);
    // The published package of a layout, as the authorities name it:
    // "PL_008i2" (3.10), "PL_009_V4" (4.00).
    static QString packageName(NfeLayout layout);

private:
    QString m_folder;
    QString m_format;
};

} // namespace pdv
