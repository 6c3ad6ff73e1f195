#pragma once

#include "fiscal/NfceIssue.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace pdv {

struct DataModules;

// The outcome of one pass over the pending notes.
struct NfceTransmission {
    bool connected = true;  // the authority's status answered "in operation"
    int sent = 0;           // notes authorised, kept and written to their sale
    // Why the pass stopped (Portuguese, for the error box); empty when every
    // pending file was sent.
    QString message;
    QString detail;         // for the log (English); never a secret
    // The authority's answer to the note that stopped the pass, for its motives.
    QByteArray answerXml;
    // Notes authorised with a follow-up problem the cashier must hear of.
    QStringList warnings;

    bool ok() const { return message.isEmpty(); }
};

// A note that left the counter and got no answer saying what became of it:
// its sale carries the key (CD_NFE_CHAVE) but is not "E" yet.
struct NfceAwaitingNote {
    QVariant saleId;
    QString number;     // CD_NFCE
    QString accessKey;
};

// The notes issued offline (emission type 9) while the authority could not
// be reached. Each waits as its signed XML, named "<key>-nfe.xml", in the
// folder "NFe/Contigencias" of the program folder; the file is the only mark
// that it waits. Sent later exactly as signed and printed: the consumer's
// receipt carries the note's digest in its QR code, so the note is neither
// changed nor signed again.
class NfceContingency {
public:
    NfceContingency(DataModules& modules, NfceIssueSettings& settings);

    static QString pendingFolder(const QString& programFolder);
    static QString pendingNotePath(const QString& programFolder, const QString& accessKey);

    // True when the folder holds anything at all (a sub-folder included):
    // the main window's panel stays until someone looks at it.
    bool ExisteContingencia() const;

    // The sales whose note awaits an answer, oldest first.
    QList<NfceAwaitingNote> awaitingNotes() const;

    // First settles the notes awaiting an answer, each by asking the
    // authority for its key before anything is sent (NfceIssue::deliver):
    // authorised, its nfeProc is kept and its sale written "E" with the
    // protocol; unknown to the authority, the same signed note goes again;
    // rejected, the sale forgets the key. Then sends every pending file in
    // name order. Each authorised note is kept
    // as its nfeProc under "NFe/Emitidas/<yyyymm of its issue>", its sale
    // (found by the access key written at the offline issue) gets protocol,
    // receipt and key, and only then is the pending file removed. The pass
    // stops at the first note that is not authorised or not kept: it and the
    // ones after it stay pending.
    NfceTransmission TransmitirContingencia();

    // The signed note of `note`; empty, with `outcome`'s message, when it
    // cannot be read.
    QByteArray readAwaiting(const NfceAwaitingNote& note, NfceTransmission& outcome) const;
    // Writes what `delivery` (NfceIssue::deliver with askFirst) says of
    // `note`: authorised, the nfeProc is kept and the sale, if still "A"
    // with that key, written "E" with protocol and receipt (true);
    // rejected, the sale forgets the key; unknown, nothing changes. False,
    // with `outcome`'s message, unless authorised and written.
    bool apply(const NfceAwaitingNote& note, const QByteArray& signedNote, const NfceDelivery& delivery,
               NfceTransmission& outcome);

private:
    bool transmit(const QString& path, NfceTransmission& outcome);
    bool settle(const NfceAwaitingNote& note, NfceTransmission& outcome);

    DataModules& m_modules;
    NfceIssueSettings& m_settings;
};

} // namespace pdv
