/*
 * Builds the note of a sale in a fixed chain: map, write the XML, derive the key, sign, add the QR
 * code supplement, validate against the schema and verify the signature. Each step needs what
 * earlier ones produced; the QR code, for instance, takes the digest of the signature. The first
 * failure leaves through failed(), and the XML is handed over only at the end, so a note that
 * carries XML has passed the whole chain.
 */
#include "fiscal/NfceNoteBuilder.h"

#include "fiscal/NfceSaleMapping.h"

#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/NfeQrCode.h"
#include "platform/nfe/NfeQrCodeAddresses.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/nfe/NfeXmlWriter.h"
#include "platform/nfe/XmlSignature.h"

#include <QLoggingCategory>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcNfceNote, "pdv.fiscal.note")

// At most this many schema problems go to the cashier's message; the log
// gets them all.
constexpr int kShownSchemaProblems = 5;

// Takes the note by value and returns it without XML but with whatever document and key it already
// had. The text is also logged here, so callers need not log it again.
NfceNote failed(NfceNote note, const QString& message, const QString& detail = {})
{
    note.xml.clear();
    note.message = message;
    note.detail = detail;
    qCWarning(lcNfceNote).noquote() << "NFC-e not built:" << message << detail;
    return note;
}

QString schemaMessage(const NfeValidation& validation, NfeLayout layout, NfeSchemaPackage package)
{
    const QString packageName = NfeSchemaPackages::carriesTaxReform(package) ? NfeSchemaPackages::name(package)
                                                                              : NfeSchemaValidator::packageName(layout);
    // The user is told which published package to install, and how.
    if (validation.schemaMissing)
        return QStringLiteral("Não foi possível validar a NFC-e: %1\rInstale o pacote de schemas %2 (leiaute %3) "
                              "com o pdv-setup --schemas.")
            .arg(validation.messages.join(u' '), packageName, nfeLayoutVersion(layout));
    QStringList shown = validation.messages.mid(0, kShownSchemaProblems);
    // With 8 problems the first 5 are shown, followed by a line that counts the other 3.
    if (validation.messages.size() > kShownSchemaProblems)
        shown << QStringLiteral("(mais %1 problemas)").arg(validation.messages.size() - kShownSchemaProblems);
    return QStringLiteral("A NFC-e gerada não passou na validação do schema:\r") + shown.join(u'\r');
}

} // namespace

// The builder owns its copy of the settings, so later changes by the caller do not reach it.
NfceNoteBuilder::NfceNoteBuilder(NfceNoteSettings settings) : m_settings(std::move(settings)) {}

NfceNote NfceNoteBuilder::build(DataModules& modules, NfceEmissionMode mode, bool scanMenu) const
{
    NfceNote note;
    NfceMappingOptions options = NfceMappingOptions::from(m_settings, mode);
    options.scanMenu = scanMenu;
    const NfceMapping mapping = NfceSaleMapping(modules).map(options);
    if (!mapping.ok())
        return failed(note, mapping.error);
    note.document = *mapping.document;

    const NfeXmlWriter writer(m_settings.layout);
    const NfeXml unsignedXml = writer.write(note.document);
    if (!unsignedXml.ok())
        return failed(note, unsignedXml.error);
    const std::optional<NfeAccessKey> key = note.document.accessKey();
    if (!key)
        return failed(note, QStringLiteral("Não foi possível montar a chave de acesso da NFC-e."));
    note.accessKey = key->text();

    // The certificate is searched for here independently of the one that NfceIssue loads for the
    // web service, so a note can be signed without that step.
    const CertificateLoad certificate = CertificateStore(m_settings.certificateFolder)
                                            .find(m_settings.certificateSerial, m_settings.certificatePassword);
    if (!certificate.ok())
        return failed(note, certificate.error.message, certificate.error.detail);

    // The signature refers to the element identified by the key's document id, which is why the
    // key must exist before signing.
    const XmlSignatureResult signature =
        XmlSignature(*certificate.certificate).sign(QString::fromUtf8(unsignedXml.xml), key->documentId());
    if (!signature)
        return failed(note, signature.message, signature.detail);
    const XmlSignatureResult digest = XmlSignature::digestValue(signature.text);
    if (!digest)
        return failed(note, digest.message, digest.detail);

    QString qrCodeError;
    NfeQrCodeData qrCode = NfeQrCodeData::fromDocument(note.document, digest.text, m_settings.cscId, m_settings.csc);
    qrCode.version =
        NfeQrCodeAddresses::qrCodeVersion(m_settings.state, m_settings.environment, m_settings.qrCodeVersionOverride);
    qrCode.signer = *certificate.certificate;
    const std::optional<NfeSupplement> supplement =
        NfeQrCode::supplement(m_settings.layout, qrCode, m_settings.state, &qrCodeError);
    if (!supplement)
        return failed(note, qrCodeError);
    // The supplement goes into the XML that is already signed, so this insertion must leave the
    // signed part untouched.
    const NfeXml finished = writer.insertSupplement(signature.text.toUtf8(), *supplement);
    if (!finished.ok())
        return failed(note, finished.error);
    note.document.supplement = supplement;

    const NfeValidation validation =
        NfeSchemaValidator(m_settings.schemasFolder).validate(finished.xml, NfeSchemaKind::Nfe, m_settings.layout);
    // The message shows a few problems, while the detail carries the complete list.
    if (!validation.valid)
        return failed(note, schemaMessage(validation, m_settings.layout, m_settings.schemaPackage), validation.messages.join(u'\n'));

    // Checks the finished bytes and not the text that came from signing, so damage done by
    // inserting the supplement would be noticed before the note is handed over.
    const XmlSignatureResult verified = XmlSignature::verify(QString::fromUtf8(finished.xml));
    if (!verified)
        return failed(note, verified.message, verified.detail);

    note.xml = finished.xml;
    qCInfo(lcNfceNote).noquote() << "NFC-e built, layout" << nfeLayoutVersion(m_settings.layout) << "key"
                                 << note.accessKey;
    return note;
}

} // namespace pdv
