#include "fiscal/NfceIssue.h"

#include "fiscal/NfceContingency.h"
#include "fiscal/NfceNoteBuilder.h"
#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceSaleMapping.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/nfe/CertificateStore.h"
#include "platform/nfe/DanfceEscPos.h"
#include "platform/nfe/DanfceLayout.h"
#include "platform/print/DevicePrinter.h"
#include "platform/text/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceIssue, "pdv.fiscal.nfce")

namespace {

// An offline note has no protocol or receipt yet: those columns stay null.
bool setOrClear(Field& field, const QString& value)
{
    return value.isEmpty() ? field.clear() : field.setString(value);
}

} // namespace

NfceIssue::NfceIssue(DataModules& modules, NfceIssueSettings& settings)
    : m_modules(modules)
    , m_settings(settings)
{
}

bool NfceIssue::loadCertificate(NfceIssueResult& result)
{
    if (m_settings.webService.https.clientCertificate)
        return true;
    const CertificateLoad load = CertificateStore(m_settings.note.certificateFolder)
                                     .find(m_settings.note.certificateSerial, m_settings.note.certificatePassword);
    if (!load.ok()) {
        result.message = load.error.message;
        result.detail = load.error.detail;
        return false;
    }
    m_settings.webService.https.clientCertificate = load.certificate;
    return true;
}

NfeWebServiceResult NfceIssue::withCertificate(
    const std::function<NfeWebServiceResult(const NfeWebService&)>& call)
{
    NfceIssueResult certificate;
    if (!loadCertificate(certificate)) {
        NfeWebServiceResult result;
        result.failure = NfeWebServiceFailure::TlsFailure;
        result.message = certificate.message;
        result.detail = certificate.detail;
        return result;
    }
    return call(NfeWebService(m_settings.webService));
}

NfeWebServiceResult NfceIssue::checkStatus()
{
    return withCertificate([](const NfeWebService& service) { return service.status(); });
}

NfeWebServiceResult NfceIssue::consult(const QString& accessKey)
{
    return withCertificate([&accessKey](const NfeWebService& service) { return service.consult(accessKey); });
}

NfceIssueResult NfceIssue::issue(bool scanMenu)
{
    NfceIssueResult result;
    if (!loadCertificate(result))
        return result;
    const NfceEmissionMode mode = emissionMode(NfeWebService(m_settings.webService).status(), scanMenu);
    const NfceNote note = buildNote(mode, scanMenu);
    if (!note.ok()) {
        result.message = note.message;
        result.detail = note.detail;
        return result;
    }
    if (mode == NfceEmissionMode::OfflineContingency)
        return issueOffline(note);
    return finishAuthorisation(note, authorise(m_settings.webService, note.xml));
}

NfceEmissionMode NfceIssue::emissionMode(const NfeWebServiceResult& status, bool scanMenu)
{
    // The sale is finished even when the authority cannot be reached: the
    // note is then issued offline and sent later.
    if (!status.accepted) {
        qCInfo(lcNfceIssue).noquote() << "authority not in operation, issuing offline:" << status.detail;
        return NfceEmissionMode::OfflineContingency;
    }
    return scanMenu ? NfceEmissionMode::Scan : NfceEmissionMode::Normal;
}

NfceNote NfceIssue::buildNote(NfceEmissionMode mode, bool scanMenu)
{
    return NfceNoteBuilder(m_settings.note).build(m_modules, mode, scanMenu);
}

NfeWebServiceResult NfceIssue::authorise(const NfeWebServiceSettings& webService, const QByteArray& signedNote)
{
    return NfeWebService(webService).authorise(signedNote, QStringLiteral("0"));
}

NfceIssueResult NfceIssue::finishAuthorisation(const NfceNote& note, const NfeWebServiceResult& sent)
{
    NfceIssueResult result;
    result.answerXml = sent.answerXml;
    result.receipt = sent.nRec.trimmed();
    if (!sent.accepted) {
        result.message = sent.message;
        result.detail = QStringLiteral("authorisation of %1 (receipt %2): %3")
                            .arg(note.accessKey, result.receipt, sent.detail);
        return result;
    }
    result.authorised = true;
    result.protocol = sent.nProt;
    result.accessKey = sent.chNFe.isEmpty() ? note.accessKey : sent.chNFe;

    keepNote(note.xml, sent.protocolXml, result);
    if (!markSaleIssued(result))
        return result;
    DanfceStatus danfceStatus;
    danfceStatus.protocol = sent.nProt;
    danfceStatus.authorisedAt = QDateTime::fromString(sent.dhRecbto, Qt::ISODate);
    printReceipt(note.document, danfceStatus, result);
    return result;
}

NfceIssueResult NfceIssue::issueOffline(const NfceNote& note)
{
    NfceIssueResult result;
    result.accessKey = note.accessKey;
    const QString path = NfceContingency::pendingNotePath(m_settings.programFolder, note.accessKey);
    QSaveFile file(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()) || !file.open(QIODevice::WriteOnly)
        || file.write(note.xml) != note.xml.size() || !file.commit()) {
        // Nothing printed or sent yet: the sale stays open for a new try.
        result.message = QStringLiteral("A NFC-e em contingência não pôde ser gravada em \"%1\": %2")
                             .arg(QDir::toNativeSeparators(path), file.errorString());
        result.detail = QStringLiteral("pending note not stored at ") + path;
        return result;
    }
    result.offline = true;
    result.notePath = path;
    if (!markSaleIssued(result)) {
        // A pending file without its sale would later be sent for a sale
        // that is still open.
        QFile::remove(path);
        result.offline = false;
        result.notePath.clear();
        result.message = QStringLiteral("A venda não pôde ser gravada como emitida em contingência.");
        return result;
    }
    qCInfo(lcNfceIssue) << "NFC-e issued offline, key" << note.accessKey << "pending at" << path;
    printReceipt(note.document, DanfceStatus{}, result);
    return result;
}

void NfceIssue::keepNote(const QByteArray& noteXml, const QByteArray& protocolXml, NfceIssueResult& result)
{
    const QString path = NfceIssuedNotePath(m_settings.programFolder, Clock::instance().today(), result.accessKey);
    const QByteArray processed = NfceProcessedNote(noteXml, protocolXml, nfeLayoutVersion(m_settings.note.layout));
    QSaveFile file(path);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(processed) == processed.size() && file.commit()) {
        result.notePath = path;
        return;
    }
    qCWarning(lcNfceIssue) << "authorised note" << result.accessKey << "not kept at" << path << file.errorString();
    result.warnings << QStringLiteral("A NFC-e foi autorizada, mas o arquivo \"%1\" não pôde ser gravado: %2")
                           .arg(QDir::toNativeSeparators(path), file.errorString());
}

bool NfceIssue::markSaleIssued(NfceIssueResult& result)
{
    dtmStore& store = *m_modules.store;
    Dataset& sale = store.tblVendas;
    const bool written = sale.edit()
        && sale.field(QStringLiteral("TP_SITUACAO")).setString(QStringLiteral("E"))
        && setOrClear(sale.field(QStringLiteral("CD_NFE_PROTOCOLO")), result.protocol)
        && setOrClear(sale.field(QStringLiteral("CD_NFE_RECIBO")), result.receipt)
        && sale.field(QStringLiteral("CD_NFE_CHAVE")).setString(result.accessKey) && sale.post();
    if (!written) {
        if (sale.state() != Dataset::State::Browse)
            sale.cancel();
        // The authority holds the note: a new try would be refused as a
        // duplicate, so the cashier must know the values to write by hand.
        result.authorised = false;
        result.message = QStringLiteral("A NFC-e foi autorizada (chave %1, protocolo %2), mas a venda não pôde ser "
                                        "gravada como emitida.")
                             .arg(result.accessKey, result.protocol);
        result.detail = QStringLiteral("sale not written after authorisation");
        return false;
    }
    if (const FileStatus logged = store.LogSaleAction(QStringLiteral("Emitiu Nota")); !logged)
        result.warnings << logged.message();
    return true;
}

void NfceIssue::printReceipt(const NfeDocument& document, const DanfceStatus& status, NfceIssueResult& result)
{
    QString error;
    const std::optional<DanfceModel> model = DanfceModel::build(document, status, &error);
    if (!model) {
        result.warnings << QStringLiteral("O DANFCe não pôde ser impresso: ") + error;
        return;
    }
    if (m_settings.receipt.preview && previewBeforePrinting)
        previewBeforePrinting(*model);
    const QByteArray bytes = DanfceEscPos::render(DanfceLayout::blocks(*model, m_settings.receipt), m_settings.receipt);
    if (const FileStatus printed = DevicePrinter(m_settings.printerName).Write(bytes); !printed)
        result.warnings << printed.message();
}

std::optional<DanfceModel> NfceIssue::draft(bool scanMenu, QString* error)
{
    NfceMappingOptions options;
    options.mode = scanMenu ? NfceEmissionMode::Scan : NfceEmissionMode::Normal;
    options.scanMenu = scanMenu;
    options.environment = m_settings.note.environment;
    options.layout = m_settings.note.layout;
    options.approximateTaxPercent = m_settings.note.approximateTaxPercent;
    options.programVersion = m_settings.note.programVersion;
    const NfceMapping mapping = NfceSaleMapping(m_modules).map(options);
    if (!mapping.ok()) {
        *error = mapping.error;
        return std::nullopt;
    }
    DanfceStatus status;
    status.draft = true;
    return DanfceModel::build(*mapping.document, status, error);
}

} // namespace pdv
