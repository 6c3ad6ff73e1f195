#pragma once

#include "MailAccount.h"
#include "MailMessage.h"
#include "MailStatus.h"

#include <QtGlobal>
#include <functional>

namespace pdv {

// Limits of one sending. The call never blocks longer than
// `timeoutSeconds`; a server that stops answering in the middle is given
// up after `stallSeconds` without progress.
struct SmtpOptions {
    int connectTimeoutSeconds = 15; // TCP and TLS
    int timeoutSeconds = 120;       // the whole conversation
    int stallSeconds = 30;
};

// Sends messages over SMTP (libcurl) through one account: connect, TLS as
// the account's security says, login when the account has a user, MAIL
// FROM the account's sender address, RCPT TO each recipient, DATA, QUIT.
// The message's From is the account's sender unless the message has its
// own. Nothing is kept between calls and nothing is retried; a call blocks
// the calling thread until the outcome.
//
// Logs (category pdv.mail) name the server, the port and the outcome, never
// the password or the message.
class SmtpSender {
public:
    // Called as the message goes out with the bytes sent and the total;
    // returning false stops the sending (Code::Cancelled).
    using Progress = std::function<bool(qint64 sent, qint64 total)>;

    explicit SmtpSender(MailAccount account, SmtpOptions options = {});

    // Fails before connecting when the account is not configured, an
    // address is not valid or there is no recipient.
    MailStatus send(const MailMessage& message, const Progress& progress = {}) const;

    const MailAccount& account() const { return m_account; }

private:
    MailAccount m_account;
    SmtpOptions m_options;
};

} // namespace pdv
