#pragma once

#include "fiscal/NfceContingency.h"
#include "fiscal/NfceIssue.h"
#include "fiscal/NfceNoteBuilder.h"

#include "platform/nfe/NfeUnsignedXml.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

namespace pdv {

struct DataModules;
struct NfceNote;

// The NFC-e of this workstation: its settings, the issue of the current
// sale, the pending (offline) notes and the other exchanges with the
// authority. Created once at start-up and handed by reference to the
// windows that need it; they are views that listen to its signals. No
// widgets: whoever shows a message or a status window owns it.
//
// Threads: every member is called on the user-interface thread, and every
// signal is emitted there. Only the exchanges of an issue (the status
// query, then the authorisation with its receipt queries) run on the
// service's own worker thread, with copies of the web-service settings and
// of the signed note; the steps that read the datasets, sign, write the
// sale and print stay on the user-interface thread. One issue at a time.
//
// Settings: the workstation's (sections "Certificado", "ImpressoraNFCe",
// "Produto", "NFCe" of "sistema.ini") read when created and again on
// reloadSettings(); the store's NFC-e configuration (STR_CONFIGURACAO)
// applied on applyStoreConfiguration(). Where the authority is reached
// (address overrides, trusted CAs, timeouts, receipt-query pacing) is not a
// workstation setting: a reload keeps it.
class NfceService : public QObject {
    Q_OBJECT
public:
    // `modules.sistema` must exist; the store module must exist before the
    // first issue. `modules` must outlive the service.
    explicit NfceService(DataModules& modules, QObject* parent = nullptr);
    // Waits for an exchange still running; its result is dropped.
    ~NfceService() override;

    // ---- Settings ----
    // What the next issue uses; tests point the web services at a local
    // authority here.
    NfceIssueSettings& settings() { return m_settings; }
    // Why the settings could not be read (an unknown layout); empty when
    // fine. An issue started while it is set fails with it.
    const QString& settingsError() const { return m_settingsError; }
    // Reads the workstation's settings again (after "Configuração" saved
    // them); the client certificate is loaded again at the next exchange.
    void reloadSettings();
    // Takes certificate serial, state and environment from the store's NFC-e
    // configuration (STR_CONFIGURACAO) for the rest of the run; the CSC read
    // from the workstation stays.
    void applyStoreConfiguration();
    // The emission menu's "SCAN" (series 900); "Normal" at start. Lasts
    // until changed.
    bool scan() const { return m_scan; }
    void setScan(bool scan);

    // ---- Issue of the current sale ----
    // The checks before every issue (NfceSaleValidation): the first
    // refusal's text, empty when the sale may be issued.
    QString validationRefusal();
    bool isIssuing() const { return m_issuing; }
    // Starts the issue of the sale current in the store module; it must
    // stay current, with its items and receivables, until issueFinished.
    // False, with nothing started, while another issue is out. Otherwise
    // issueStarted is emitted now, issueProgress as each exchange starts,
    // and issueFinished once, later (never before this returns), after the
    // sale was written and the receipt printed, or with why not. A failure
    // is logged as "Falha NFCe"; an offline note also emits
    // pendingNotesChanged.
    bool startIssue();
    // Shown the receipt of an issued note before it is printed, when the
    // workstation asks for a preview; runs on the user-interface thread
    // inside the issue's last step. Nobody: printed without a preview.
    std::function<void(const DanfceModel&)> previewReceipt;

    // ---- Queries off this thread ----
    // What a query answers, called on this thread.
    using Answered = std::function<void(const NfeWebServiceResult&)>;
    // The authority's status service ("Verificar Conexão"), or the
    // situation of the note `accessKey` (consSitNFe), asked on the worker
    // after any issue already out. `answered` is called later, never before
    // this returns, and not at all once `receiver` is gone. A certificate
    // that cannot be loaded comes back as a failure with its message.
    void startStatusQuery(QObject* receiver, Answered answered);
    void startConsultation(const QString& accessKey, QObject* receiver, Answered answered);

    // ---- Events and number voiding ----
    // Signs `document` (NfeCancellationXml, NfeVoidingXml) with the
    // workstation's certificate on this thread and sends it on the worker,
    // after any exchange already out: an event (RecepcaoEvento) in a lot of
    // its own numbered `lotId`, a voiding (Inutilizacao) alone. `answered`
    // as for the queries above. What keeps the document from leaving comes
    // back as a failure with its message, no call made: a document that was
    // not built (its error), another service, a certificate that cannot be
    // loaded, a signature that fails.
    void startSignedRequest(const NfeUnsignedXml& document, NfeService service, QObject* receiver,
                            Answered answered, const QString& lotId = QStringLiteral("1"));
    // The series of the notes issued now: 900 under "SCAN", else 1.
    int emissionSeries() const { return m_scan ? 900 : 1; }

    // ---- Other exchanges (they block the calling thread) ----
    // The receipt of the current sale before it is signed ("Visualizar").
    std::optional<DanfceModel> draft(QString* error);
    bool ExisteContingencia();
    // The sales whose note was sent and awaits the authority's answer.
    QList<NfceAwaitingNote> awaitingNotes();
    // Asks the authority, on the worker, about each note awaiting an answer
    // (at the start of a run), sending the same note again when it does not
    // know it, and settles those it can; emits pendingNotesChanged as each
    // answer is written. What stays unknown waits for the panel.
    void startSettlingAwaitingNotes();
    // Settles the notes awaiting an answer, then sends the pending notes;
    // emits pendingNotesChanged afterwards.
    NfceTransmission TransmitirContingencia();

    // Keeps `response` in "temp.xml" in the program folder and returns the
    // text of each of its xMotivo elements.
    QStringList keepAnswer(const QByteArray& response) const;

signals:
    void settingsChanged();
    // Notes were stored offline or sent: ExisteContingencia may differ.
    void pendingNotesChanged();
    void issueStarted();
    // What the authority is being asked (the NfceStatusText texts).
    void issueProgress(const QString& text);
    void issueFinished(const pdv::NfceIssueResult& result);

private:
    void readSettings();
    // The web-service settings a worker gets: a copy that reports each
    // exchange as issue progress.
    NfeWebServiceSettings exchangeSettings();
    void runExchange(std::function<NfeWebServiceResult()> call,
                     void (NfceService::*answered)(const NfeWebServiceResult&));
    void startQuery(std::function<NfeWebServiceResult(const NfeWebService&)> call, QObject* receiver,
                    Answered answered);
    // The registered event with its retEvento under NfceEventPath.
    void keepEvent(const QByteArray& signedEvent, const QByteArray& retEvento, const QString& id) const;
    // `answered` with `failure`, later, on this thread.
    void answerLater(const NfeWebServiceResult& failure, QObject* receiver, Answered answered);
    void statusAnswered(const NfeWebServiceResult& status);
    // Hands the signed note to the worker (NfceIssue::deliver).
    void deliverLater(NfceNote note, bool askFirst);
    void deliveryAnswered(const NfceDelivery& delivery);
    void finishLater(const NfceIssueResult& result);
    void settleAnswered(const NfceAwaitingNote& note, const QByteArray& signedNote, const NfceDelivery& delivery);
    void finishIssue(const NfceIssueResult& result);

    DataModules& m_modules;
    NfceIssueSettings m_settings;
    QString m_settingsError;
    bool m_scan = false;

    bool m_issuing = false;
    bool m_issueScan = false;
    std::unique_ptr<NfceNote> m_note;  // signed, while its authorisation is out
    // One thread: one issue at a time, and the exchanges in their order.
    QThreadPool m_worker;
};

} // namespace pdv
