/*
 * Issues the note of the current sale, through the authority or offline, and carries the outcome
 * back to the sale, the disk and the printer. issue() first resumes a note whose key is on the
 * sale but undecided; otherwise it queries the status, builds a signed note, and either stores it
 * offline or records, delivers and finishes it. The tblVendas row is the memory between attempts:
 * the key written before sending and cleared on rejection decides which path the next call takes.
 * Failures up to writing the sale come back as message and detail, while trouble with keeping an
 * authorised note or printing only adds warnings.
 */
#include "fiscal/NfceIssue.h"

#include "fiscal/NfceContingency.h"
#include "fiscal/NfceNoteBuilder.h"
#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceSaleMapping.h"
#include "fiscal/NfceSentNote.h"
#include "fiscal/NfceStoredNote.h"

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

// Codes of the national standard that decide what became of a note.
constexpr int kLotReceived = 103;
// Like 103, it means that no verdict exists yet, so outcomeOfSending() answers Unknown and the
// sale keeps its key.
constexpr int kLotInProcess = 105;
// Expected as the answer to a send: deliver() follows it with a consultation of the same key
// instead of treating it as a refusal.
constexpr int kDuplicateOfThisKey = 204;
// The one consultation answer after which deliver() sends a kept note again.
constexpr int kUnknownToAuthority = 217;

// What an answer of the authorisation (the lot, then its receipt) says.
NfceDelivery::Outcome outcomeOfSending(const NfeWebServiceResult& sent)
{
    // Acceptance is tested first, so the status codes below matter only for answers that were not
    // accepted.
    if (sent.accepted)
        return NfceDelivery::Outcome::Authorised;
    // A missing answer may mean that only the reply was lost, so it cannot count as a refusal. For
    // example, cStat 105 gives Unknown, while an answered refusal with an empty nRec falls through
    // to Rejected.
    if (!sent.answered() || sent.cStat == kLotReceived || sent.cStat == kLotInProcess)
        return NfceDelivery::Outcome::Unknown;
    // The note's own protocol refused it, or the lot was refused before a
    // receipt was given: nothing of this key was authorised.
    if (!sent.protocolXml.isEmpty() || sent.nRec.isEmpty())
        return NfceDelivery::Outcome::Rejected;
    // A receipt query refused (lot not found, ...): the note itself may
    // still have been judged.
    return NfceDelivery::Outcome::Unknown;
}

// An offline note has no protocol or receipt yet: those columns stay null.
bool setOrClear(Field& field, const QString& value)
{
    // Either call reports its success, which lets markSaleIssued() chain this with the other field
    // writes and stop at the first failure.
    return value.isEmpty() ? field.clear() : field.setString(value);
}

} // namespace

// Both arguments are held by reference and must outlive this object. The settings are also written
// to: loadCertificate() puts the certificate into the caller's object.
NfceIssue::NfceIssue(DataModules& modules, NfceIssueSettings& settings)
    : m_modules(modules)
    , m_settings(settings)
{
}

bool NfceIssue::loadCertificate(NfceIssueResult& result)
{
    // A certificate already set is reused without looking at the store, so a changed serial or
    // folder has no effect on the web service until this field is emptied. A failed search leaves
    // it unset, and the next call tries again.
    if (m_settings.webService.https.clientCertificate)
        return true;
    const CertificateLoad load = CertificateStore(m_settings.note.certificateFolder)
                                     .find(m_settings.note.certificateSerial, m_settings.note.certificatePassword);
    if (!load.ok()) {
        result.message = load.error.message;
        result.detail = load.error.detail;
        return false;
    }
    // Kept inside the web service settings, so this must run before an NfeWebService is built from
    // them.
    m_settings.webService.https.clientCertificate = load.certificate;
    return true;
}

// Gives a failed load the shape of a failed call, so that checkStatus() and consult() return one
// type whatever went wrong.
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
    // The service is a temporary that lives only until the callback returns, so the callback must
    // not keep a reference to it.
    return call(NfeWebService(m_settings.webService));
}

NfeWebServiceResult NfceIssue::checkStatus()
{
    return withCertificate([](const NfeWebService& service) { return service.status(); });
}

NfeWebServiceResult NfceIssue::consult(const QString& accessKey)
{
    // Capturing the key by reference is enough because withCertificate() runs the callback before
    // it returns.
    return withCertificate([&accessKey](const NfeWebService& service) { return service.consult(accessKey); });
}

NfceIssueResult NfceIssue::issue(bool scanMenu)
{
    NfceIssueResult result;
    if (!loadCertificate(result))
        return result;
    // Tested before the status query and before anything is built, because a sale with an
    // undecided note must not get a second one. The kept note is delivered with askFirst set, so
    // the authority is asked about the key before any send.
    if (const QString key = awaitingKey(); !key.isEmpty()) {
        const NfceNote note = awaitingNote(key);
        // Stops here when the kept note cannot be read: going on would build another note while
        // the first may already be authorised.
        if (!note.ok()) {
            result.message = note.message;
            result.detail = note.detail;
            return result;
        }
        return finishAuthorisation(
            note, deliver(m_settings.webService, m_settings.programFolder, note.xml, note.accessKey, true));
    }
    // The mode must be settled before building, since buildNote() maps the sale by it and the
    // result is then signed. A note built for online issue cannot simply be switched to offline
    // afterwards.
    const NfceEmissionMode mode = emissionMode(NfeWebService(m_settings.webService).status(), scanMenu);
    const NfceNote note = buildNote(mode, scanMenu);
    if (!note.ok()) {
        result.message = note.message;
        result.detail = note.detail;
        return result;
    }
    // The offline path goes through neither recordBeforeSending() nor deliver(): the sale gets its
    // key and its "E" in a single write.
    if (mode == NfceEmissionMode::OfflineContingency)
        return issueOffline(note);
    // Must come before deliver(): if the program stops during the exchange, the kept file and the
    // key on the sale are what the next issue() resumes from.
    if (!recordBeforeSending(note, result))
        return result;
    return finishAuthorisation(
        note, deliver(m_settings.webService, m_settings.programFolder, note.xml, note.accessKey, false));
}

NfceEmissionMode NfceIssue::emissionMode(const NfeWebServiceResult& status, bool scanMenu)
{
    // The sale is finished even when the authority cannot be reached: the
    // note is then issued offline and sent later.
    if (!status.accepted) {
        qCInfo(lcNfceIssue).noquote() << "authority not in operation, issuing offline:" << status.detail;
        return NfceEmissionMode::OfflineContingency;
    }
    // Reached only with the service in operation. With scanMenu true and a refused status the
    // result is OfflineContingency, not Scan.
    return scanMenu ? NfceEmissionMode::Scan : NfceEmissionMode::Normal;
}

NfceNote NfceIssue::buildNote(NfceEmissionMode mode, bool scanMenu)
{
    // scanMenu is passed beside the mode because an offline mode no longer tells whether the scan
    // menu was asked for.
    return NfceNoteBuilder(m_settings.note).build(m_modules, mode, scanMenu);
}

QString NfceIssue::awaitingKey() const
{
    const Dataset& sale = m_modules.store->tblVendas;
    const QString key = sale.field(QStringLiteral("CD_NFE_CHAVE")).asString().trimmed();
    // An offline note has a key and a null protocol too, and only its situation "E" keeps it from
    // being delivered here. A key with situation "A" and no protocol is returned; the same key
    // with a protocol is not.
    if (key.isEmpty() || sale.field(QStringLiteral("TP_SITUACAO")).asString() == QLatin1String("E")
        || !sale.field(QStringLiteral("CD_NFE_PROTOCOLO")).asString().isEmpty())
        return {};
    return key;
}

NfceNote NfceIssue::awaitingNote(const QString& accessKey) const
{
    NfceNote note;
    QString error;
    const QByteArray xml = NfceSentNote::readNote(m_settings.programFolder, accessKey, &error);
    std::optional<NfceStoredNote> stored;
    if (!xml.isEmpty())
        stored = NfceStoredNote::read(xml, &error);
    // The key inside the file is compared with the one on the sale, so that a file holding some
    // other note is not delivered under this key.
    if (!stored || stored->accessKey != accessKey) {
        note.message = QStringLiteral("A NFC-e de chave %1 foi enviada e aguarda resposta, mas o arquivo \"%2\" "
                                      "não pôde ser lido.")
                           .arg(accessKey, QDir::toNativeSeparators(
                                               NfceSentNote::notePath(m_settings.programFolder, accessKey)));
        note.detail = QStringLiteral("signed note awaiting an answer not readable: ") + error;
        return note;
    }
    // The bytes go on exactly as read, since writing the signed XML anew could invalidate its
    // signature. The document beside them serves the receipt.
    note.xml = xml;
    note.document = stored->document;
    note.accessKey = accessKey;
    return note;
}

bool NfceIssue::recordBeforeSending(const NfceNote& note, NfceIssueResult& result)
{
    QString error;
    // The file comes before the key: a key on the sale without its file would stop each later
    // issue() in awaitingNote(). A file left behind when the sale cannot be written does no such
    // harm, because awaitingKey() looks only at the sale.
    if (!NfceSentNote::keepNote(m_settings.programFolder, note.accessKey, note.xml, &error)) {
        result.message = QStringLiteral("A NFC-e não pôde ser gravada em \"%1\" antes do envio; nada foi enviado.")
                             .arg(QDir::toNativeSeparators(NfceSentNote::notePath(m_settings.programFolder,
                                                                                  note.accessKey)));
        result.detail = QStringLiteral("signed note not kept before sending: ") + error;
        return false;
    }
    // The key on the sale is what makes the next attempt ask before it
    // sends: without it a second note could be issued for this sale.
    Dataset& sale = m_modules.store->tblVendas;
    if (sale.edit() && sale.field(QStringLiteral("CD_NFE_CHAVE")).setString(note.accessKey) && sale.post())
        return true;
    // Drops an edit that was begun but not posted, so the dataset is not left in edit state with
    // the new key in its buffer.
    if (sale.state() != Dataset::State::Browse)
        sale.cancel();
    result.message = QStringLiteral("A venda não pôde ser gravada antes do envio da NFC-e; nada foi enviado.");
    result.detail = QStringLiteral("access key not written on the sale before sending");
    return false;
}

NfceDelivery NfceIssue::deliver(const NfeWebServiceSettings& webService, const QString& programFolder,
                                const QByteArray& signedNote, const QString& accessKey, bool askFirst)
{
    // A copy, so that the callback can be wrapped without changing the settings object of the
    // caller, which may be in use on another thread.
    NfeWebServiceSettings settings = webService;
    // The callback captures the folder, the key and the earlier callback by value and so depends
    // on no argument of this call. The answer is kept first, and then the earlier callback, if
    // there is one, is told.
    settings.afterAnswer = [programFolder, accessKey, told = webService.afterAnswer](NfeService service,
                                                                                    const QByteArray& answer) {
        NfceSentNote::keepAnswer(programFolder, accessKey, service, answer);
        if (told)
            told(service, answer);
    };
    const NfeWebService authority(settings);
    // A consultation can prove an authorisation but is not used to prove a refusal. Whatever is
    // not accepted stays Unknown, so the sale does not lose its key because of it.
    const auto consulted = [&authority, &accessKey] {
        NfceDelivery delivery;
        delivery.answer = authority.consult(accessKey);
        delivery.outcome = delivery.answer.accepted ? NfceDelivery::Outcome::Authorised
                                                    : NfceDelivery::Outcome::Unknown;
        return delivery;
    };

    if (askFirst) {
        NfceDelivery known = consulted();
        // Only an answered 217 goes on to the send. A timeout or any other code returns here with
        // nothing sent, and the note goes on waiting.
        if (known.outcome == NfceDelivery::Outcome::Authorised || !known.answer.answered()
            || known.answer.cStat != kUnknownToAuthority)
            return known;
        qCInfo(lcNfceIssue) << "note" << accessKey << "unknown to the authority: sending it again";
    }
    NfceDelivery sent;
    sent.answer = authority.authorise(signedNote, QStringLiteral("0"));
    // Must be tested before outcomeOfSending(), which could class a 204 as Rejected and so make
    // the sale forget a key that the authority already holds.
    if (sent.answer.answered() && sent.answer.cStat == kDuplicateOfThisKey) {
        // This very key is already there: an earlier send got through.
        qCInfo(lcNfceIssue) << "note" << accessKey << "already at the authority: taking its protocol";
        NfceDelivery known = consulted();
        // The consultation's answer replaces that of the send, so the receipt number of the send
        // is copied over for the sale.
        known.answer.nRec = sent.answer.nRec;
        return known;
    }
    sent.outcome = outcomeOfSending(sent.answer);
    return sent;
}

NfceIssueResult NfceIssue::finishAuthorisation(const NfceNote& note, const NfceDelivery& delivery)
{
    const NfeWebServiceResult& sent = delivery.answer;
    NfceIssueResult result;
    result.answerXml = sent.answerXml;
    result.receipt = sent.nRec.trimmed();
    result.accessKey = note.accessKey;
    // Nothing is written to the sale on this path: the key put there by recordBeforeSending()
    // stays and leads the next issue() to the awaiting note.
    if (delivery.outcome == NfceDelivery::Outcome::Unknown) {
        result.awaitingAnswer = true;
        const QString number = m_modules.store->tblVendas.field(QStringLiteral("CD_NFCE")).asString();
        result.message = QStringLiteral("A NFC-e nº %1 foi enviada à SEFAZ, mas a resposta não chegou: a nota "
                                        "aguarda resposta. Tente novamente: ela será consultada antes de "
                                        "qualquer novo envio, e não será emitida duas vezes.")
                             .arg(number);
        if (!sent.message.isEmpty())
            result.message += QStringLiteral("\n") + sent.message;
        result.detail = QStringLiteral("no outcome for %1 (receipt %2): %3 %4")
                            .arg(note.accessKey, result.receipt, QString::number(sent.cStat), sent.detail);
        return result;
    }
    if (delivery.outcome == NfceDelivery::Outcome::Rejected) {
        // The result no longer offers the refused key, so the detail and forgetKey() take it from
        // the note.
        result.accessKey.clear();
        result.message = sent.message;
        result.detail = QStringLiteral("authorisation of %1 (receipt %2): %3")
                            .arg(note.accessKey, result.receipt, sent.detail);
        forgetKey(note.accessKey);
        return result;
    }
    result.authorised = true;
    result.protocol = sent.nProt;
    // An outcome learnt by consultation may come without a receipt number, so the one held by
    // NfceSentNote for this key is looked up.
    if (result.receipt.isEmpty())
        result.receipt = NfceSentNote::receipt(m_settings.programFolder, note.accessKey);

    // A failure to keep the file only adds a warning: the authorisation stands, and the sale must
    // still be marked.
    keepNote(note.xml, sent.protocolXml, result);
    // Without a written sale no receipt is printed, but the authorised note kept just above
    // remains on disk.
    if (!markSaleIssued(result))
        return result;
    DanfceStatus danfceStatus;
    danfceStatus.protocol = sent.nProt;
    // Text that is not an ISO date yields an invalid QDateTime, not an error.
    danfceStatus.authorisedAt = QDateTime::fromString(sent.dhRecbto, Qt::ISODate);
    printReceipt(note.document, danfceStatus, result);
    return result;
}

void NfceIssue::forgetKey(const QString& accessKey)
{
    // Refused, this key will never be authorised: the next try builds the
    // note anew (same number), as before it was first sent.
    Dataset& sale = m_modules.store->tblVendas;
    // A sale that now carries a different key is left alone, so the refusal of one note cannot
    // erase the key of another.
    if (sale.field(QStringLiteral("CD_NFE_CHAVE")).asString().trimmed() != accessKey)
        return;
    if (sale.edit() && sale.field(QStringLiteral("CD_NFE_CHAVE")).clear() && sale.post())
        return;
    if (sale.state() != Dataset::State::Browse)
        sale.cancel();
    // Only logged, because the rejection is already in the result. With the key still on the sale,
    // the next issue() takes the note as awaiting and asks the authority first.
    qCWarning(lcNfceIssue) << "rejected key" << accessKey << "not cleared from the sale";
}

NfceIssueResult NfceIssue::issueOffline(const NfceNote& note)
{
    NfceIssueResult result;
    result.accessKey = note.accessKey;
    const QString path = NfceContingency::pendingNotePath(m_settings.programFolder, note.accessKey);
    QSaveFile file(path);
    // The tests run left to right: the folder must exist before open(), and a short write prevents
    // commit(). QSaveFile puts the file in place only at commit(), so an interrupted write leaves
    // no truncated note at this path.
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
    // The protocol and receipt are empty here, so markSaleIssued() sets both columns to null.
    if (!markSaleIssued(result)) {
        // A pending file without its sale would later be sent for a sale
        // that is still open.
        QFile::remove(path);
        result.offline = false;
        result.notePath.clear();
        // Replaces the text from markSaleIssued(), which speaks of an authorisation that an
        // offline note does not have.
        result.message = QStringLiteral("A venda não pôde ser gravada como emitida em contingência.");
        return result;
    }
    qCInfo(lcNfceIssue) << "NFC-e issued offline, key" << note.accessKey << "pending at" << path;
    printReceipt(note.document, DanfceStatus{}, result);
    return result;
}

void NfceIssue::keepNote(const QByteArray& noteXml, const QByteArray& protocolXml, NfceIssueResult& result)
{
    // The path is made from today's date and the result's key, so accessKey must be set before
    // this call.
    const QString path = NfceIssuedNotePath(m_settings.programFolder, Clock::instance().today(), result.accessKey);
    const QByteArray processed = NfceProcessedNote(noteXml, protocolXml, nfeLayoutVersion(m_settings.note.layout));
    QSaveFile file(path);
    if (QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
        && file.write(processed) == processed.size() && file.commit()) {
        // Set only after the commit, so a path in the result names a completely written file.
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
    // post() is reached only when each field before it was set, so the situation, protocol,
    // receipt and key reach the sale together or not at all.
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
    // The sale is already posted at this point, so a failed log entry becomes a warning and the
    // issue still counts.
    if (const FileStatus logged = store.LogSaleAction(QStringLiteral("Emitiu Nota")); !logged)
        result.warnings << logged.message();
    return true;
}

// Returns nothing because the sale is already written when it runs: a receipt that cannot be built
// or printed ends as a warning.
void NfceIssue::printReceipt(const NfeDocument& document, const DanfceStatus& status, NfceIssueResult& result)
{
    QString error;
    const std::optional<DanfceModel> model = DanfceModel::build(document, status, &error);
    if (!model) {
        result.warnings << QStringLiteral("O DANFCe não pôde ser impresso: ") + error;
        return;
    }
    // The callback is tested as well as the setting, since calling an empty std::function throws.
    // Printing follows when it returns, whatever the user did there.
    if (m_settings.receipt.preview && previewBeforePrinting)
        previewBeforePrinting(*model);
    const QByteArray bytes = DanfceEscPos::render(DanfceLayout::blocks(*model, m_settings.receipt), m_settings.receipt);
    if (const FileStatus printed = DevicePrinter(m_settings.printerName).Write(bytes); !printed)
        result.warnings << printed.message();
}

// Maps the sale as for an online issue, without asking for the status, and goes straight to the
// receipt model, skipping the XML and the signature. The error pointer must not be null.
std::optional<DanfceModel> NfceIssue::draft(bool scanMenu, QString* error)
{
    NfceMappingOptions options =
        NfceMappingOptions::from(m_settings.note, scanMenu ? NfceEmissionMode::Scan : NfceEmissionMode::Normal);
    options.scanMenu = scanMenu;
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
