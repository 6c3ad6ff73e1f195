/*
 * Drives the issue of a note as a chain of short steps that alternate between the service's thread
 * and a single worker. startIssue queues the status query, statusAnswered builds and records the
 * note, deliverLater sends it, and deliveryAnswered passes the outcome to finishIssue, which
 * closes the issue. Each step makes its own short-lived NfceIssue over m_modules and m_settings,
 * so what must last between steps lives in m_issuing, m_issueScan and m_note. Worker tasks take
 * copies and post their results back as queued calls. Queries, signed requests and the settling of
 * earlier notes share the same worker and so wait their turn behind an exchange already queued.
 */
#include "fiscal/NfceService.h"

#include "fiscal/NfceNoteBuilder.h"
#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceSaleValidation.h"
#include "fiscal/NfceStatus.h"

#include "data/DataModules.h"
#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "platform/nfe/CertificateInfo.h"
#include "platform/nfe/NfeMotivoScanner.h"
#include "platform/nfe/XmlSignature.h"
#include "platform/settings/IniFile.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramInfo.h"
#include "platform/settings/ProgramSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

namespace pdv {

Q_LOGGING_CATEGORY(lcNfceService, "pdv.fiscal.service")

NfceService::NfceService(DataModules& modules, QObject* parent)
    : QObject(parent)
    , m_modules(modules)
{
    // The worker must never be the first to set up the transfer library or
    // the XML parser.
    NfeWebService::initialiseLibraries();
    m_worker.setMaxThreadCount(1);
    // Kept for the whole run: no thread start at each issue.
    m_worker.setExpiryTimeout(-1);
    readSettings();
}

NfceService::~NfceService()
{
    // The answers posted back to this object are dropped with it.
    m_worker.waitForDone();
}

void NfceService::readSettings()
{
    // Copied before the reset below, which also drops the loaded client certificate. Only the
    // values taken from this copy further down survive a reload.
    const NfeWebServiceSettings former = m_settings.webService;
    m_settings = NfceIssueSettings{};
    m_settingsError.clear();

    const QString folder = Paths::ExeDir();
    const ProgramSettings program = ProgramSettings::read(IniFile(Paths::ProgramIniPath()), QStringLiteral("RJ"));
    const dtmSistema& sistema = *m_modules.sistema;
    // On a refusal the note settings stay at their defaults and the reading goes on, so the rest
    // is still filled in. startIssue then fails for as long as m_settingsError holds a text.
    if (const std::optional<NfceNoteSettings> note = NfceNoteSettings::fromWorkstation(
            program, sistema.installation(), folder, sistema.ProgramVersion, &m_settingsError))
        m_settings.note = *note;
    else
        qCWarning(lcNfceService) << "NFC-e layout setting refused:" << program.nfceLayoutVersion;

    NfeWebServiceSettings& ws = m_settings.webService;
    ws.state = program.certificate.state;
    // The environment and layout are copied from the note settings, so that the note and the
    // service that receives it agree. They must be read after the note settings are filled.
    ws.environment = m_settings.note.environment;
    ws.layout = m_settings.note.layout;
    ws.synchronous = program.nfceSynchronous;
    ws.receiptAttempts = 20;
    // Where the authority is reached comes from "sistema.ini" at the first
    // reading; what the program set since (or read then) is kept across
    // reloads, and wins for the services it names.
    ws.addressOverrides = program.nfceServiceAddresses;
    // insert replaces an existing key. If the file names services A and B and the former settings
    // name B, the result has A from the file and B from the former settings.
    for (auto it = former.addressOverrides.cbegin(); it != former.addressOverrides.cend(); ++it)
        ws.addressOverrides.insert(it.key(), it.value());
    // The file's value counts only while no other has been set.
    ws.https.extraCaFile =
        former.https.extraCaFile.isEmpty() ? program.nfceTrustedAuthorities : former.https.extraCaFile;
    ws.https.connectTimeoutSeconds = former.https.connectTimeoutSeconds;
    ws.https.timeoutSeconds = former.https.timeoutSeconds;
    ws.receiptInterval = former.receiptInterval;

    const NfcePrinterSettings& printer = program.nfcePrinter;
    DanfceSettings& receipt = m_settings.receipt;
    receipt.marginLeftCm = printer.leftMargin;
    receipt.marginRightCm = printer.rightMargin;
    receipt.marginTopCm = printer.topMargin;
    receipt.marginBottomCm = printer.bottomMargin;
    receipt.addressFontSize = printer.addressFontSize;
    receipt.fontSize = printer.otherFieldsFontSize;
    receipt.preview = printer.printing == QLatin1String("P");
    const QString logo = folder + QStringLiteral("logo.bmp");
    // Left empty when there is no logo file, so the receipt settings never name a file that was
    // absent at this reading.
    receipt.logoFile = QFile::exists(logo) ? logo : QString();
    receipt.softwareHouse = ProgramInfo::CompanyName();
    m_settings.printerName = printer.name;
    m_settings.programFolder = folder;

    // The pending-notes folder of the offline issue.
    if (!folder.isEmpty() && !QDir().mkpath(NfceContingency::pendingFolder(folder)))
        qCWarning(lcNfceService) << "could not create the pending-notes folder under" << folder;
}

void NfceService::reloadSettings()
{
    readSettings();
    qCInfo(lcNfceService).noquote() << "workstation settings read again: state" << m_settings.webService.state
                                    << "environment" << static_cast<int>(m_settings.note.environment);
    emit settingsChanged();
}

// Overrides part of what readSettings filled in. A later reloadSettings puts the workstation's
// values back, so this has to be called again for the store's values to apply.
void NfceService::applyStoreConfiguration()
{
    const Dataset& configuration = m_modules.store->tblConfiguracao;
    const QString serial = configuration.field(QStringLiteral("TX_NFE_CERTIFICADO")).asString().trimmed();
    // Compared before the new serial is stored, as the old one is needed here. An unchanged serial
    // keeps the certificate already loaded.
    if (!CertificateInfo::sameSerialNumber(serial, m_settings.note.certificateSerial))
        m_settings.webService.https.clientCertificate = {};  // loaded again, by the new serial, at the next call
    m_settings.note.certificateSerial = serial;
    m_settings.webService.state = configuration.field(QStringLiteral("TX_NFE_ESTADO")).asString().trimmed();
    m_settings.note.state = m_settings.webService.state;
    // The CSC read from the workstation stays: only the environment changes here.
    const bool production = configuration.field(QStringLiteral("TP_NFE_AMBIENTE")).asString() == QLatin1String("P");
    // Only "P" selects production; another value, or an empty field, gives homologation.
    m_settings.note.environment = production ? NfeEnvironment::Production : NfeEnvironment::Homologation;
    // State and environment are each held twice, for the note and for the web service, and both
    // copies must change together.
    m_settings.webService.environment = m_settings.note.environment;
    emit settingsChanged();
}

void NfceService::setScan(bool scan)
{
    if (m_scan == scan)
        return;
    m_scan = scan;
    emit settingsChanged();
}

QString NfceService::validationRefusal()
{
    return NfceSaleValidation(m_modules).firstRefusal();
}

// Returning true means only that issueFinished will follow, not that a note was issued. Failures
// found here go through finishLater, so the caller has returned before it hears of them.
bool NfceService::startIssue()
{
    if (m_issuing)
        return false;
    // Set before issueStarted is emitted, so a listener that calls startIssue from its slot gets
    // false.
    m_issuing = true;
    // Fixed for the whole issue: a change of the menu while the status query is out affects the
    // next issue only.
    m_issueScan = m_scan;
    emit issueStarted();

    NfceIssueResult failure;
    if (!m_settingsError.isEmpty()) {
        failure.message = m_settingsError;
        failure.detail = QStringLiteral("layout setting");
        finishLater(failure);
        return true;
    }
    NfceIssue issue(m_modules, m_settings);
    // Done before the first exchange is queued, because the settings copied for the worker must
    // already carry the certificate.
    if (!issue.loadCertificate(failure)) {
        finishLater(failure);
        return true;
    }
    // A sale with an unanswered note skips the status query and the building of a note. Delivery
    // starts with a consultation of the stored one, which avoids a second note for the same sale.
    if (const QString key = issue.awaitingKey(); !key.isEmpty()) {
        // Sent before with no answer: asked about, never built again.
        NfceNote note = issue.awaitingNote(key);
        if (!note.ok()) {
            failure.message = note.message;
            failure.detail = note.detail;
            finishLater(failure);
            return true;
        }
        qCInfo(lcNfceService) << "sale's note" << key << "awaits an answer: consulting it first";
        deliverLater(std::move(note), true);
        return true;
    }
    // The settings are copied here, on this thread, when the task is created. The worker therefore
    // never reads m_settings, which a reload may change in the meantime.
    runExchange([settings = exchangeSettings()] { return NfeWebService(settings).status(); },
                &NfceService::statusAnswered);
    return true;
}

NfeWebServiceSettings NfceService::exchangeSettings()
{
    NfeWebServiceSettings copy = m_settings.webService;
    // The worker only posts: the text reaches the listeners on this thread,
    // and is dropped with this object when the service is gone.
    copy.beforeCall = [this](NfeService service) {
        const QString text = NfceStatusText(NfceStatusOf(service));
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                // Tested when the posted call runs, not when it is posted, so a progress text that
                // arrives after the issue has ended is not shown.
                if (m_issuing)
                    emit issueProgress(text);
            },
            Qt::QueuedConnection);
    };
    return copy;
}

// Runs call on the worker and hands its result to the member function answered on this object's
// thread. Failed calls take the same route, so answered must inspect the result itself.
void NfceService::runExchange(std::function<NfeWebServiceResult()> call,
                              void (NfceService::*answered)(const NfeWebServiceResult&))
{
    m_worker.start([this, call = std::move(call), answered] {
        const NfeWebServiceResult answer = call();
        QMetaObject::invokeMethod(this, [this, answer, answered] { (this->*answered)(answer); },
                                  Qt::QueuedConnection);
    });
}

// Second step of an issue. A failed status query arrives here too, since emissionMode chooses the
// mode from whatever status came back. The offline mode ends the issue at once with no further
// exchange; otherwise the note is recorded and then delivered.
void NfceService::statusAnswered(const NfeWebServiceResult& status)
{
    NfceIssue issue(m_modules, m_settings);
    issue.previewBeforePrinting = previewReceipt;
    const NfceEmissionMode mode = NfceIssue::emissionMode(status, m_issueScan);
    NfceNote note = issue.buildNote(mode, m_issueScan);
    if (!note.ok()) {
        NfceIssueResult failure;
        failure.message = note.message;
        failure.detail = note.detail;
        finishIssue(failure);
        return;
    }
    if (mode == NfceEmissionMode::OfflineContingency) {
        finishIssue(issue.issueOffline(note));
        return;
    }
    NfceIssueResult failure;
    // The record must come before the sending. If the program stops while the answer is out, the
    // next attempt can find the note through awaitingKey instead of building another.
    if (!issue.recordBeforeSending(note, failure)) {
        finishIssue(failure);
        return;
    }
    deliverLater(std::move(note), false);
}

void NfceService::deliverLater(NfceNote note, bool askFirst)
{
    // The note is stored first, as the captures below read from it. The worker gets copies of the
    // XML and the key, while m_note stays on this thread for deliveryAnswered.
    m_note = std::make_unique<NfceNote>(std::move(note));
    m_worker.start([this, settings = exchangeSettings(), folder = m_settings.programFolder, xml = m_note->xml,
                    key = m_note->accessKey, askFirst] {
        const NfceDelivery delivery = NfceIssue::deliver(settings, folder, xml, key, askFirst);
        QMetaObject::invokeMethod(this, [this, delivery] { deliveryAnswered(delivery); }, Qt::QueuedConnection);
    });
}

void NfceService::deliveryAnswered(const NfceDelivery& delivery)
{
    // Moved to a local, so m_note is already empty when finishIssue emits its signals. A listener
    // may start the next issue from there, and that issue stores its own note.
    const std::unique_ptr<NfceNote> note = std::move(m_note);
    NfceIssue issue(m_modules, m_settings);
    issue.previewBeforePrinting = previewReceipt;
    finishIssue(issue.finishAuthorisation(*note, delivery));
}

// Queues finishIssue instead of calling it, which keeps the promise that issueFinished comes after
// startIssue has returned. m_issuing stays true until then, so no second issue can slip in
// between.
void NfceService::finishLater(const NfceIssueResult& result)
{
    QMetaObject::invokeMethod(this, [this, result] { finishIssue(result); }, Qt::QueuedConnection);
}

void NfceService::finishIssue(const NfceIssueResult& result)
{
    // Cleared before the signals, so a slot connected to issueFinished can start another issue
    // directly.
    m_issuing = false;
    if (!result.answerXml.isEmpty())
        keepAnswer(result.answerXml);
    if (!result.issued()) {
        qCWarning(lcNfceService).noquote() << "NFC-e not issued:" << result.detail;
        if (const FileStatus logged = m_modules.store->LogSaleAction(QStringLiteral("Falha NFCe")); !logged)
            qCWarning(lcNfceService).noquote() << logged.message();
    }
    // An unanswered note also changes what is pending, not only one issued offline.
    if (result.offline || result.awaitingAnswer)
        emit pendingNotesChanged();
    emit issueFinished(result);
}

void NfceService::startStatusQuery(QObject* receiver, Answered answered)
{
    startQuery([](const NfeWebService& service) { return service.status(); }, receiver, std::move(answered));
}

void NfceService::startConsultation(const QString& accessKey, QObject* receiver, Answered answered)
{
    startQuery([accessKey](const NfeWebService& service) { return service.consult(accessKey); }, receiver,
               std::move(answered));
}

// Common path of the unsigned queries and the signed requests. It does not touch m_issuing and
// uses the plain settings without beforeCall, so a query runs alongside the issue state and
// reports no progress.
void NfceService::startQuery(std::function<NfeWebServiceResult(const NfeWebService&)> call, QObject* receiver,
                             Answered answered)
{
    // Looked at on this thread only, when the answer is delivered.
    const QPointer<QObject> alive(receiver);
    // Two guards apply. The posted call is bound to this service and is dropped with it, and the
    // receiver is checked just before its callback, since it may have been destroyed during the
    // exchange.
    const auto deliver = [alive, answered = std::move(answered)](const NfeWebServiceResult& answer) {
        if (alive)
            answered(answer);
    };
    NfceIssueResult certificate;
    if (!NfceIssue(m_modules, m_settings).loadCertificate(certificate)) {
        NfeWebServiceResult failure;
        failure.failure = NfeWebServiceFailure::TlsFailure;
        failure.message = certificate.message;
        failure.detail = certificate.detail;
        // Posted like a real answer, so callers can rely on answered never running inside their
        // own call.
        QMetaObject::invokeMethod(this, [deliver, failure] { deliver(failure); }, Qt::QueuedConnection);
        return;
    }
    // The settings are copied after the certificate was loaded; a copy taken earlier could lack
    // it.
    m_worker.start([this, settings = m_settings.webService, call = std::move(call), deliver] {
        const NfeWebServiceResult answer = call(NfeWebService(settings));
        QMetaObject::invokeMethod(this, [deliver, answer] { deliver(answer); }, Qt::QueuedConnection);
    });
}

// Gives early refusals the same timing and the same receiver check as an answer from the worker.
void NfceService::answerLater(const NfeWebServiceResult& failure, QObject* receiver, Answered answered)
{
    const QPointer<QObject> alive(receiver);
    QMetaObject::invokeMethod(
        this,
        [alive, answered = std::move(answered), failure] {
            if (alive)
                answered(failure);
        },
        Qt::QueuedConnection);
}

// Checks the cheap conditions first, then loads the certificate, signs and queues the sending.
// Each refusal returns through answerLater, and nothing has been sent by then.
void NfceService::startSignedRequest(const NfeUnsignedXml& document, NfeService service, QObject* receiver,
                                     Answered answered, const QString& lotId)
{
    NfeWebServiceResult refused;
    // The default kind of failure for a bad document, a wrong service or a failed signature. Only
    // the certificate branch changes it, to TlsFailure.
    refused.failure = NfeWebServiceFailure::InvalidAnswer;
    if (!document.ok()) {
        refused.message = document.error;
        refused.detail = QStringLiteral("request not built: ") + document.error;
        answerLater(refused, receiver, std::move(answered));
        return;
    }
    if (service != NfeService::RecepcaoEvento && service != NfeService::Inutilizacao) {
        refused.message = QStringLiteral("Serviço não assinado por esta operação.");
        refused.detail = QStringLiteral("signed requests go to events or voiding only, not ") + nfeServiceName(service);
        answerLater(refused, receiver, std::move(answered));
        return;
    }
    NfceIssueResult certificate;
    if (!NfceIssue(m_modules, m_settings).loadCertificate(certificate)) {
        refused.failure = NfeWebServiceFailure::TlsFailure;
        refused.message = certificate.message;
        refused.detail = certificate.detail;
        answerLater(refused, receiver, std::move(answered));
        return;
    }
    // The dereference relies on the successful loadCertificate above. The document's id tells the
    // signature which element it covers.
    const XmlSignatureResult signature =
        XmlSignature(*m_settings.webService.https.clientCertificate).sign(QString::fromUtf8(document.xml), document.id);
    if (!signature) {
        refused.message = signature.message;
        refused.detail = signature.detail;
        answerLater(refused, receiver, std::move(answered));
        return;
    }
    qCInfo(lcNfceService).noquote() << "sending signed" << nfeServiceName(service) << document.id;
    // Made into bytes once: the same bytes are sent and, for an accepted event, stored, so the
    // kept file matches what was signed.
    const QByteArray signedXml = signature.text.toUtf8();
    if (service == NfeService::RecepcaoEvento) {
        // The proof of a registered event is kept before anyone hears of it.
        auto keep = [this, signedXml, id = document.id, answered = std::move(answered)](
                        const NfeWebServiceResult& answer) {
            if (answer.accepted)
                keepEvent(signedXml, answer.protocolXml, id);
            answered(answer);
        };
        startQuery([signedXml, lotId](const NfeWebService& ws) { return ws.sendEvent(signedXml, lotId); }, receiver,
                   std::move(keep));
    }
    else
        startQuery([signedXml](const NfeWebService& ws) { return ws.voidNumbers(signedXml); }, receiver,
                   std::move(answered));
}

// Stores the signed event and the authority's answer as one document. A failed write is only
// logged, because the event is already registered and the answer still has to reach its caller.
void NfceService::keepEvent(const QByteArray& signedEvent, const QByteArray& retEvento, const QString& id) const
{
    // Id = "ID" + tpEvento(6) + chNFe(44) + nSeqEvento(2)
    const QString path = NfceEventPath(m_settings.programFolder, id.mid(8, 44), id.mid(2, 6).toInt(), id.mid(52, 2).toInt());
    QSaveFile file(path);
    const QByteArray xml = NfceProcessedEvent(signedEvent, retEvento);
    // The chain stops at the first step that fails. Without commit() QSaveFile discards what was
    // written, so a half-written event never appears under the final name.
    if (QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(xml) == xml.size()
        && file.commit())
        return;
    qCCritical(lcNfceService).noquote() << "registered event" << id << "not kept in" << path << ":"
                                        << file.errorString();
}

std::optional<DanfceModel> NfceService::draft(QString* error)
{
    // Uses m_scan, the present choice, and not m_issueScan, which belongs to an issue under way.
    return NfceIssue(m_modules, m_settings).draft(m_scan, error);
}

bool NfceService::ExisteContingencia()
{
    return NfceContingency(m_modules, m_settings).ExisteContingencia();
}

QList<NfceAwaitingNote> NfceService::awaitingNotes()
{
    return NfceContingency(m_modules, m_settings).awaitingNotes();
}

// Queues one task for each note, in list order, and returns without waiting. An issue may start
// meanwhile; its exchanges line up behind these on the worker.
void NfceService::startSettlingAwaitingNotes()
{
    const QList<NfceAwaitingNote> notes = awaitingNotes();
    if (notes.isEmpty())
        return;
    NfceIssueResult certificate;
    // Checked once for all the notes. Without a certificate none is asked about, and they stay
    // awaiting an answer.
    if (!NfceIssue(m_modules, m_settings).loadCertificate(certificate)) {
        qCWarning(lcNfceService).noquote() << "notes awaiting an answer not asked about:" << certificate.detail;
        return;
    }
    NfceContingency contingency(m_modules, m_settings);
    for (const NfceAwaitingNote& note : notes) {
        NfceTransmission unreadable;
        const QByteArray xml = contingency.readAwaiting(note, unreadable);
        // One unreadable note is skipped and stays as it is; the others are still asked about.
        if (xml.isEmpty()) {
            qCWarning(lcNfceService).noquote() << unreadable.detail;
            continue;
        }
        qCInfo(lcNfceService) << "asking the authority about note" << note.accessKey << "of an earlier run";
        m_worker.start([this, settings = m_settings.webService, folder = m_settings.programFolder, note, xml] {
            // The last argument asks for a consultation first, since an earlier run may have got
            // this note through without seeing the answer.
            const NfceDelivery delivery = NfceIssue::deliver(settings, folder, xml, note.accessKey, true);
            QMetaObject::invokeMethod(
                this, [this, note, xml, delivery] { settleAnswered(note, xml, delivery); }, Qt::QueuedConnection);
        });
    }
}

// Applies one answer on this thread, where the datasets may be written. The signal is emitted even
// when the note was not settled, so the views read the list again either way.
void NfceService::settleAnswered(const NfceAwaitingNote& note, const QByteArray& signedNote,
                                 const NfceDelivery& delivery)
{
    NfceTransmission outcome;
    if (!NfceContingency(m_modules, m_settings).apply(note, signedNote, delivery, outcome))
        qCWarning(lcNfceService).noquote() << "note of an earlier run not settled:" << outcome.detail;
    emit pendingNotesChanged();
}

// Runs wholly on the calling thread, outside the worker, and returns only when the transmission is
// over.
NfceTransmission NfceService::TransmitirContingencia()
{
    const NfceTransmission transmission = NfceContingency(m_modules, m_settings).TransmitirContingencia();
    if (!transmission.answerXml.isEmpty())
        keepAnswer(transmission.answerXml);
    emit pendingNotesChanged();
    return transmission;
}

// temp.xml holds only the latest answer, as each call replaces it. A failed write is logged, and
// the reasons are still returned because they are read from response and not from the file.
QStringList NfceService::keepAnswer(const QByteArray& response) const
{
    QSaveFile copy(Paths::ExeDir() + QStringLiteral("temp.xml"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(response) != response.size() || !copy.commit())
        qCWarning(lcNfceService) << "could not keep the answer in temp.xml:" << copy.errorString();
    return NfeMotivoScanner::motivos(response);
}

} // namespace pdv
