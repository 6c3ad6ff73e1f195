#pragma once

#include "fiscal/NfceIssue.h"

#include "platform/mail/MailStatus.h"

#include <QString>
#include <QStringList>

namespace pdv {

struct DataModules;

// The outcome of mailing a note.
struct NfceNoteMailResult {
    bool sent = false;
    // For the user (Portuguese) when not sent.
    QString message;
    // For the log (English); never a secret.
    QString detail;
};

// E-mails the NFC-e of the sale current in the store data module: its
// receipt as a PDF (written to the "Pdf" folder of the program folder) and
// its kept XML (NFe/Emitidas/<yyyymm of DT_VENDA>/<key>-nfe.xml, or where
// the supervision windows filed it since: KeptNoteFinder), through
// the point of sale's mail account, with a copy to the user's
// TX_EMAIL_COPIA when set.
class NfceNoteMail {
public:
    NfceNoteMail(DataModules& modules, const NfceIssueSettings& settings);

    // Why the note cannot be mailed before anything is asked: the current
    // user has no TX_EMAIL_CONTA or the sale's customer no TX_EMAIL. Empty
    // when both are there.
    QString accountRefusal();
    // The sale's customer's TX_EMAIL (the address offered to the user).
    QString customerAddress();
    // Whether the sale has an access key (only an issued note is mailed).
    bool hasNote() const;

    NfceNoteMailResult send(const QString& address);

private:
    QVariant userValue(const char* column);

    DataModules& m_modules;
    const NfceIssueSettings& m_settings;
};

} // namespace pdv
