#pragma once

#include "MailAccount.h"
#include "MailStatus.h"

#include <QByteArray>
#include <memory>

namespace pdv {

// Limits of one mailbox session.
struct Pop3Options {
    int connectTimeoutSeconds = 15;
    int timeoutSeconds = 120;  // one command (a whole message retrieval)
    int stallSeconds = 30;
    qint64 maxMessageBytes = 64ll * 1024 * 1024; // a bigger message is refused, not read
};

// A POP3 mailbox (libcurl) through one account's incoming server: the
// account's host, port, user and password. The connection's protection:
// port 995 TLS from the first byte; towards this machine STLS when the
// server offers it; anywhere else STLS is required, so the password never
// crosses the network readable. The server's certificate is checked.
//
// One connection serves the whole session: messages marked for deletion
// are deleted by the server when the session ends with QUIT (disconnect()
// or the destructor); a session cut before that deletes nothing.
//
// Logs (category pdv.mail) name the server and the outcome, never the
// password nor the messages. Blocks the calling thread.
class Pop3Client {
public:
    explicit Pop3Client(MailAccount account, Pop3Options options = {});
    ~Pop3Client();
    Pop3Client(const Pop3Client&) = delete;
    Pop3Client& operator=(const Pop3Client&) = delete;

    // Logs in and lists the mailbox.
    MailStatus connect();
    bool isConnected() const;
    // Messages in the mailbox when connected (numbered from 1).
    int messageCount() const { return m_count; }
    // The whole message `number` as the server holds it.
    MailStatus retrieve(int number, QByteArray* message);
    // Marks message `number` for deletion at the end of the session.
    MailStatus remove(int number);
    // Ends the session with QUIT.
    void disconnect();

    const MailAccount& account() const { return m_account; }

private:
    struct Session;
    MailStatus perform(const QByteArray& path, const char* command, QByteArray* body);

    MailAccount m_account;
    Pop3Options m_options;
    std::unique_ptr<Session> m_session;
    int m_count = 0;
};

} // namespace pdv
