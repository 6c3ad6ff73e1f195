#pragma once

#include "fiscal/NfceEmissionMode.h"
#include "fiscal/NfceNoteSettings.h"

#include "platform/nfe/DanfceModel.h"
#include "platform/nfe/DanfceSettings.h"
#include "platform/nfe/NfeWebService.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace pdv {

struct DataModules;
struct NfceNote;

// What an issue needs besides the sale: the note's settings, the
// authority's services, the receipt and its printer, the program folder
// where authorised notes are kept.
struct NfceIssueSettings {
    NfceNoteSettings note;
    // The client certificate is taken from the store at the first issue
    // when not set here.
    NfeWebServiceSettings webService;
    DanfceSettings receipt;
    QString printerName = QStringLiteral("LPT1");  // "Nome" of "ImpressoraNFCe"
    QString programFolder;                          // ExeDir, ending with "/"
};

// The outcome of one issue.
struct NfceIssueResult {
    bool authorised = false;
    // Issued offline (emission type 9): printed and stored pending, with no
    // protocol or receipt until it is transmitted.
    bool offline = false;
    // Why not (Portuguese, for the error box); empty when authorised.
    QString message;
    // For the log (English); never a secret.
    QString detail;
    QString protocol;
    QString receipt;
    QString accessKey;
    QString notePath;     // where the authorised or pending note was kept
    // The authority's last answer, whose motives the window lists.
    QByteArray answerXml;
    // Sent, but no answer said what became of it (the connection dropped,
    // the lot still in process): the sale keeps the note's key, and the
    // next attempt asks the authority before sending the same note again.
    bool awaitingAnswer = false;
    // What went wrong after the authorisation (keeping the file, printing):
    // the note is issued all the same, and the cashier must be told.
    QStringList warnings;

    // The sale is finished: its note was authorised or issued offline.
    bool issued() const { return authorised || offline; }
};

// What became of a note handed to the authority by NfceIssue::deliver.
struct NfceDelivery {
    enum class Outcome {
        Authorised, // the answer carries the note's protocol (100, 150)
        Rejected,   // the authority refused this note or its lot: not authorised, ever
        Unknown,    // no answer says: the note may be authorised
    };
    Outcome outcome = Outcome::Unknown;
    // The answer that decided, or the failure that left it unknown.
    NfeWebServiceResult answer;
};

// Issues the NFC-e of the sale current in the store data module
// (tblVendas with its items and receivables open on it).
//
// The issue is a chain of steps, so that the exchanges with the authority
// can run off the user-interface thread while the steps that read the
// datasets, sign, write the sale and print stay on it:
//   loadCertificate          (user-interface thread)
//   status query             (any thread: NfeWebService with copied settings)
//   emissionMode, buildNote  (user-interface thread): a service that does not
//                            answer "in operation" turns this issue into an
//                            offline one (emission type 9)
//   offline: issueOffline    (user-interface thread) and done
//   recordBeforeSending      (user-interface thread): the signed note kept
//                            under NFe/<yyyymm> (NfceSentNote), its key on
//                            the sale, before anything is sent
//   deliver                  (any thread: lot "0", then the receipt queried;
//                            every answer kept beside the signed note)
//   finishAuthorisation      (user-interface thread): the nfeProc kept under
//                            NFe/Emitidas/<yyyymm>, the sale written "E" with
//                            protocol, receipt and key, "Emitiu Nota" logged,
//                            the receipt printed on the receipt printer
// issue() runs the whole chain on the calling thread.
//
// A sale whose note went out and got no answer (its key on the sale, not
// "E") is never built again: the next issue reads its signed note back and
// delivers it asking the authority first (consSitNFe): authorised, the
// protocol is taken and nothing is sent; unknown to the authority (217),
// the same note goes again, same key and number. A duplicate (204) of our
// own key is resolved the same way. So a sale has one authorised note.
//
// A rejection leaves the sale as it was, CD_NFCE included, and forgets the
// key, so the next try builds the note anew with the same number.
class NfceIssue {
public:
    NfceIssue(DataModules& modules, NfceIssueSettings& settings);

    // The whole chain, blocking the calling thread during the exchanges.
    NfceIssueResult issue(bool scanMenu);

    // ---- The steps of the chain ----
    // The client certificate from the store (only when the settings hold
    // none yet); false with `result`'s message and detail set when it
    // cannot be loaded.
    bool loadCertificate(NfceIssueResult& result);
    // How the note is issued after the status query answered `status`.
    static NfceEmissionMode emissionMode(const NfeWebServiceResult& status, bool scanMenu);
    // The signed, checked note (NfceNoteBuilder); see NfceNote::ok().
    NfceNote buildNote(NfceEmissionMode mode, bool scanMenu);
    // Stores the offline note as pending, writes the sale and prints the
    // receipt with the contingency notice (NfceContingency sends it later).
    NfceIssueResult issueOffline(const NfceNote& note);
    // The key of the current sale's note when it went out and no answer
    // decided it (key on the sale, not "E"); empty otherwise.
    QString awaitingKey() const;
    // That note as it was signed, read back from NfceSentNote; see
    // NfceNote::ok().
    NfceNote awaitingNote(const QString& accessKey) const;
    // Keeps the signed note on disk, then writes its key on the sale (which
    // stays "A"). False, with nothing sent, when either fails.
    bool recordBeforeSending(const NfceNote& note, NfceIssueResult& result);
    // Hands the signed note to the authority and waits for its outcome;
    // with `askFirst`, consults the key first and sends only when the
    // authority does not know it (217). Every answer about the note is kept
    // beside it as it arrives. Touches neither the datasets nor the settings
    // object: safe on a worker thread.
    static NfceDelivery deliver(const NfeWebServiceSettings& webService, const QString& programFolder,
                                const QByteArray& signedNote, const QString& accessKey, bool askFirst);
    // What the delivery means for the sale: authorised, the note is kept,
    // the sale written and the receipt printed; rejected, the sale forgets
    // the key; unknown, the sale keeps it and the result says it waits.
    NfceIssueResult finishAuthorisation(const NfceNote& note, const NfceDelivery& delivery);

    // Shown the receipt of an issued note before it is printed when the
    // workstation asks for a preview ("Impressao" "P" of "ImpressoraNFCe").
    std::function<void(const DanfceModel&)> previewBeforePrinting;

    // The authority's status service ("Verificar Conexão"); a certificate
    // that cannot be loaded comes back as a failure with its message.
    NfeWebServiceResult checkStatus();
    // The authority's situation of the note `accessKey` (consSitNFe), with
    // the certificate loaded as for the status query.
    NfeWebServiceResult consult(const QString& accessKey);

    // The receipt of the sale's note before it is signed (a preview): no
    // authority, no file, no database write. nullopt with `error` set when
    // the sale cannot be mapped.
    std::optional<DanfceModel> draft(bool scanMenu, QString* error);

private:
    // Runs `call` once the certificate is loaded; otherwise the load's
    // failure comes back as the call's.
    NfeWebServiceResult withCertificate(const std::function<NfeWebServiceResult(const NfeWebService&)>& call);
    bool markSaleIssued(NfceIssueResult& result);
    void forgetKey(const QString& accessKey);
    void keepNote(const QByteArray& noteXml, const QByteArray& protocolXml, NfceIssueResult& result);
    void printReceipt(const NfeDocument& document, const DanfceStatus& status, NfceIssueResult& result);

    DataModules& m_modules;
    NfceIssueSettings& m_settings;
};

} // namespace pdv
