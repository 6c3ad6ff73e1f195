#pragma once

#include "platform/nfe/NfeWebServiceTypes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace pdv {

// Where a note sent to the authority is kept, with every answer the
// authority gave about it: the working folder "NFe/<yyyymm>" of the program
// folder, the month being the key's own (its AAMM digits), so the key alone
// finds the folder again after a restart.
//   "<key>-nfe.xml"          the signed NFe exactly as sent (and sent again)
//   "<key>-<nnn>-rec.xml"     the lot's receipt (retEnviNFe)
//   "<key>-<nnn>-pro-rec.xml" a receipt query's answer (retConsReciNFe)
//   "<key>-<nnn>-sit.xml"     a consultation's answer (retConsSitNFe)
// <nnn> counts the note's answers from 001 in the order they arrived. These
// names are part of what the workstation keeps: never rename them.
//
// The signed note is written before it leaves the counter and never
// removed: a note whose answer went missing is sent again from it, with the
// same key and number, never built anew. Safe on any thread (files only).
class NfceSentNote {
public:
    // `programFolder` ends with "/".
    static QString folder(const QString& programFolder, const QString& accessKey);
    static QString notePath(const QString& programFolder, const QString& accessKey);

    // Writes the signed note durably (renamed into place once on disk).
    // False with the reason (English, for the log) in `error`.
    static bool keepNote(const QString& programFolder, const QString& accessKey, const QByteArray& signedNote,
                         QString* error);
    // The signed note kept for `accessKey`; empty with `error` set when
    // there is none or it cannot be read.
    static QByteArray readNote(const QString& programFolder, const QString& accessKey, QString* error);

    // Keeps one answer about the note under the next free number; answers
    // of other services (the status) are not about a note and are ignored.
    // False when it could not be written (logged).
    static bool keepAnswer(const QString& programFolder, const QString& accessKey, NfeService service,
                           const QByteArray& answerXml);
    // The lot's receipt (nRec) from the latest kept retEnviNFe; empty when
    // none was kept. A note found authorised by a consultation still gets
    // the receipt of the send that carried it.
    static QString receipt(const QString& programFolder, const QString& accessKey);
    // The names of the answers kept for `accessKey`, oldest first.
    static QStringList answers(const QString& programFolder, const QString& accessKey);
};

} // namespace pdv
