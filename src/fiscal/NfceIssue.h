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
    // What went wrong after the authorisation (keeping the file, printing):
    // the note is issued all the same, and the cashier must be told.
    QStringList warnings;

    // The sale is finished: its note was authorised or issued offline.
    bool issued() const { return authorised || offline; }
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
//   authorise                (any thread: lot "0", then the receipt queried)
//   finishAuthorisation      (user-interface thread): the nfeProc kept under
//                            NFe/Emitidas/<yyyymm>, the sale written "E" with
//                            protocol, receipt and key, "Emitiu Nota" logged,
//                            the receipt printed on the receipt printer
// issue() runs the whole chain on the calling thread.
//
// Until the last step nothing is written: a refusal or rejection leaves the
// sale as it was, CD_NFCE included, so the next try reuses the number.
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
    // Sends the signed note and waits for its outcome. Touches neither the
    // datasets nor the settings object: safe on a worker thread.
    static NfeWebServiceResult authorise(const NfeWebServiceSettings& webService, const QByteArray& signedNote);
    // What `sent` means for the sale: authorised, the note is kept, the sale
    // written and the receipt printed; otherwise the rejection as a result.
    NfceIssueResult finishAuthorisation(const NfceNote& note, const NfeWebServiceResult& sent);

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
    void keepNote(const QByteArray& noteXml, const QByteArray& protocolXml, NfceIssueResult& result);
    void printReceipt(const NfeDocument& document, const DanfceStatus& status, NfceIssueResult& result);

    DataModules& m_modules;
    NfceIssueSettings& m_settings;
};

} // namespace pdv
