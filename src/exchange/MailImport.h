#pragma once

#include "platform/mail/MailAccount.h"
#include "platform/mail/Pop3Client.h"

#include <QString>
#include <functional>

namespace pdv {

// The head office's e-mails fetched from the point of sale's mailbox and
// imported in message order. For each message: the temporary folder is
// emptied, every attachment saved into it under its own (last-component)
// name, "dados_store.zip" extracted there (ZipArchive: nothing outside the
// folder, nothing beyond the size limits) and the folder imported, then
// the message is deleted on the server, whether it carried data or not.
//
// An archive that cannot be extracted ends the whole import: its message
// stays on the server, the earlier ones are deleted. A mailbox error after
// the login (a message that cannot be read or deleted) ends it too, as an
// error for the window to show.
class MailImport {
public:
    using Log = std::function<void(const QString&)>;
    using Status = std::function<void(const QString&)>;
    using ImportFolder = std::function<void(const QString& folder)>;

    enum class Outcome {
        NotConnected, // status "Não foi possível conectar ao servidor de e-mails"
        Empty,        // no message
        Imported,     // every message done, "Desconectado"
        ArchiveFailed,// an archive could not be extracted
        MailboxError, // see error()
    };

    MailImport(MailAccount account, QString temporaryFolder, ImportFolder importFolder, Log log, Status status,
               Pop3Options options = {});

    Outcome run();
    // The cashier's text of a MailboxError.
    const QString& error() const { return m_error; }

    static const QString ArchiveName; // "dados_store.zip"

private:
    bool prepareFolder();

    Pop3Client m_client;
    QString m_folder;
    ImportFolder m_importFolder;
    Log m_log;
    Status m_status;
    QString m_error;
};

} // namespace pdv
