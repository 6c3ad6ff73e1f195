/*
 * Works through a POP3 mailbox in one session: each message is fetched, its attachments are
 * written to a freshly emptied folder, the data archive is extracted there and the folder is
 * handed to the import callback. The message is removed on the server only after that. Progress
 * goes to the log callback and the connection state to the status callback, while m_error holds
 * the text behind a MailboxError.
 */
#include "MailImport.h"

#include "ExchangeMail.h"

#include "platform/archive/ZipArchive.h"
#include "platform/mail/MailReader.h"
#include "platform/text/FileRoutines.h"

#include <QDir>
#include <QLoggingCategory>
#include <QSaveFile>

namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcMailImport, "pdv.exchange")

} // namespace

const QString MailImport::ArchiveName = QStringLiteral("dados_store.zip");

MailImport::MailImport(MailAccount account, QString temporaryFolder, ImportFolder importFolder, Log log, Status status,
                       Pop3Options options)
    : m_client(std::move(account), options), m_folder(std::move(temporaryFolder)),
      m_importFolder(std::move(importFolder)), m_log(std::move(log)), m_status(std::move(status))
{
}

// Called once per message, so that files left from message 1 aren't imported again with message 2.
// mkpath also succeeds when the folder already exists.
bool MailImport::prepareFolder()
{
    DeleteFolder(m_folder);
    return QDir().mkpath(m_folder);
}

MailImport::Outcome MailImport::run()
{
    // Drops any session left from before, so the count and message numbers belong to a new one.
    m_client.disconnect();
    const MailStatus connected = m_client.connect();
    if (!connected.ok()) {
        qCWarning(lcMailImport) << "mailbox not reached:" << connected.detail();
        m_status(QStringLiteral("Não foi possível conectar ao servidor de e-mails"));
        return Outcome::NotConnected;
    }
    m_log(QStringLiteral("Conectado ao servidor."));
    m_log(QString());
    const int count = m_client.messageCount();
    if (count == 0) {
        m_log(QStringLiteral("Não existem arquivos de dados no servidor."));
        m_log(QString());
        m_client.disconnect();
        return Outcome::Empty;
    }
    m_log(QStringLiteral("Arquivos no servidor: %1").arg(count));
    m_log(QString());

    // Returns the outcome, so a caller can record the error, disconnect and leave in a single
    // return statement.
    const auto mailboxError = [&](const MailStatus& status) {
        m_error = QStringLiteral("Erro ao ler os e-mails: ") + ExchangeMail::failureText(status);
        qCWarning(lcMailImport) << status.detail();
        m_client.disconnect();
        return Outcome::MailboxError;
    };
    // POP3 numbers messages from 1 and keeps the numbers fixed during a session: after message 1
    // is removed, message 2 is still number 2.
    for (int number = 1; number <= count; ++number) {
        if (!prepareFolder()) {
            m_error = QStringLiteral("Não foi possível criar a pasta ") + QDir::toNativeSeparators(m_folder);
            m_client.disconnect();
            return Outcome::MailboxError;
        }
        QByteArray message;
        const MailStatus fetched = m_client.retrieve(number, &message);
        if (!fetched.ok())
            return mailboxError(fetched);
        for (const MailAttachment& attachment : MailReader::attachments(message)) {
            const QString name = SafeAttachmentName(attachment.fileName);
            // With an empty name the path below would be the folder itself.
            if (name.isEmpty()) {
                m_log(QStringLiteral("Anexo com nome inválido ignorado: \"%1\"").arg(attachment.fileName));
                continue;
            }
            // QSaveFile writes to a temporary file and renames it on commit, so a half-written
            // attachment doesn't appear under its final name.
            QSaveFile file(m_folder + name);
            if (!file.open(QIODevice::WriteOnly) || file.write(attachment.data) != attachment.data.size()
                || !file.commit()) {
                m_log(QStringLiteral("Não foi possível gravar o anexo %1: %2").arg(name, file.errorString()));
                continue;
            }
            if (name.compare(ArchiveName, Qt::CaseInsensitive) != 0)
                continue;
            const FileStatus extracted = ZipArchive::extract(m_folder + name, m_folder);
            if (!extracted) {
                m_log(extracted.message());
                m_log(QStringLiteral("Ocorreu um erro ao descompactar o arquivo de dados."));
                m_log(QString());
                m_client.disconnect();
                return Outcome::ArchiveFailed;
            }
            m_importFolder(m_folder);
        }
        // Comes after the import, so a run that breaks off earlier finds this message again next
        // time.
        const MailStatus removed = m_client.remove(number);
        if (!removed.ok())
            return mailboxError(removed);
    }
    m_client.disconnect();
    m_status(QStringLiteral("Desconectado"));
    return Outcome::Imported;
}

} // namespace pdv
