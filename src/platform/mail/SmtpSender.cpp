/*
 * Sends one message through an SMTP server with a libcurl handle made for that call. The account,
 * recipients and addresses are checked before anything touches the network; then the whole message
 * is built in memory and curl pulls it out piece by piece. The read and progress callbacks share
 * one upload record, which holds the bytes, the position reached and the caller's handler. Curl's
 * result and the last server reply are finally turned into a status and a log line.
 */
#include "SmtpSender.h"

#include "CurlMail.h"
#include "MimeWriter.h"

#include "platform/text/Clock.h"

#include <QLoggingCategory>
#include <QSysInfo>
#include <QUuid>

#include <curl/curl.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace pdv {
namespace {

Q_LOGGING_CATEGORY(lcMail, "pdv.mail")

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
    // Borrowed from the caller of send(), which blocks until the transfer is over.
    const SmtpSender::Progress* progress = nullptr;
};

// Hands out the next piece and moves the offset. With 40000 bytes and room for 16384 the pieces
// are 16384, 16384 and 7232; a further call gets 0, which tells curl that the data has ended.
size_t readChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* upload = static_cast<Upload*>(user);
    const auto room = static_cast<qsizetype>(size * count);
    const qsizetype length = std::min(room, upload->data.size() - upload->offset);
    memcpy(buffer, upload->data.constData() + upload->offset, static_cast<size_t>(length));
    upload->offset += length;
    return static_cast<size_t>(length);
}

// A result other than 0 makes curl abort the transfer, so a handler that returns false stops the
// sending. Curl also calls this when nothing has moved, so the same numbers can come repeatedly.
// They count bytes handed to curl: the total can be reached before the server has accepted the
// message.
int reportProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* upload = static_cast<Upload*>(user);
    if (!upload->progress || !*upload->progress)
        return 0;
    // curl's own upload counter counts the dot-stuffed stream; what the
    // caller wants is how much of the message has gone.
    return (*upload->progress)(upload->offset, upload->data.size()) ? 0 : 1;
}

// The name we give in EHLO: the machine's, when it is a host name.
QByteArray ehloName()
{
    const QByteArray name = QSysInfo::machineHostName().toLatin1();
    // One character outside letters, digits, "-" and "." rejects the whole name: "office_pc"
    // becomes "localhost". The cast is needed because isalnum is undefined for negative values.
    for (const char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.'))
            return QByteArrayLiteral("localhost");
    return name.isEmpty() ? QByteArrayLiteral("localhost") : name;
}

QByteArray serverUrl(const MailAccount& account, MailAccount::Security security)
{
    QByteArray host = account.host.trimmed().toLatin1();
    if (host.contains(':') && !host.startsWith('['))
        host = "[" + host + "]";
    const QByteArray scheme = security == MailAccount::Security::ImplicitTls ? "smtps" : "smtp";
    return scheme + "://" + host + ":" + QByteArray::number(account.port) + "/" + ehloName();
}

MailStatus::Code codeFor(CURLcode result, long response)
{
    if (const auto common = CommonMailCode(result))
        return *common;
    // Replies from 400 up are the server's temporary and permanent refusals. Without any reply the
    // value is 0 and the result is Failed.
    return response >= 400 ? MailStatus::Code::Refused : MailStatus::Code::Failed;
}

// With these deleters each early return in send() releases the handle and the list.
struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
// Frees every entry from the head on, so the pointer held must be the head.
struct SlistDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

} // namespace

SmtpSender::SmtpSender(MailAccount account, SmtpOptions options)
    : m_account(std::move(account)), m_options(options)
{
}

// Blocks until curl has finished. The checks run from the account to the single addresses, and the
// first that fails decides the code.
MailStatus SmtpSender::send(const MailMessage& original, const Progress& progress) const
{
    using Code = MailStatus::Code;
    if (!m_account.isConfigured())
        return MailStatus::failure(Code::NotConfigured, QStringLiteral("no SMTP server or sender address"));

    // A copy, since the sender may have to be filled in and the caller's message is const.
    MailMessage message = original;
    // The address decides: without one, the account's address and name replace the sender
    // together, even if the message carried a name.
    if (message.from.address.trimmed().isEmpty())
        message.from = {m_account.senderAddress.trimmed(), m_account.senderName};
    if (message.recipients().isEmpty())
        return MailStatus::failure(Code::NoRecipient, QStringLiteral("the message has no recipient"));
    // The sender joins the list so that it passes the same validity check as the recipients.
    const QStringList addresses = message.recipients() << message.from.address;
    for (const QString& address : addresses) {
        if (!MailAddress::isValid(address.trimmed()))
            return MailStatus::failure(Code::InvalidAddress, QStringLiteral("invalid address: %1").arg(address));
    }

    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return MailStatus::failure(Code::Failed, QStringLiteral("curl_easy_init failed"));

    const MailAccount::Security security = m_account.effectiveSecurity();
    const QByteArray url = serverUrl(m_account, security);
    // The part after the first "@" of the sender becomes the right side of the Message-ID; the
    // random UUID on the left makes it unique.
    const QByteArray domain = message.from.address.section(QLatin1Char('@'), 1).trimmed().toLatin1();
    Upload upload;
    // The message is complete before the transfer starts, so its size is known both for curl and
    // as the total of the progress reports.
    upload.data = MimeWriter::write(message, Clock::instance().now(),
                                    QUuid::createUuid().toByteArray(QUuid::WithoutBraces) + "@" + domain);
    upload.progress = &progress;

    // Curl does not copy this list, so it has to live until the transfer has ended.
    std::unique_ptr<curl_slist, SlistDeleter> recipients;
    for (const QString& address : message.recipients()) {
        // Appending to a null list starts a new one. If it fails, the entries so far are still
        // owned by the unique_ptr and are freed on return.
        curl_slist* grown = curl_slist_append(recipients.get(), ("<" + address.trimmed().toLatin1() + ">").constData());
        if (!grown)
            return MailStatus::failure(Code::Failed, QStringLiteral("out of memory"));
        if (!recipients)
            recipients.reset(grown); // later appends return the same head
    }
    const QByteArray from = "<" + message.from.address.trimmed().toLatin1() + ">";
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();

    CURL* h = curl.get();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_options.connectTimeoutSeconds));
    // Covers the whole sending, connection included, so a big message on a slow line needs a value
    // to match; the stall limit below catches a dead connection sooner.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(m_options.timeoutSeconds));
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.stallSeconds));
    // Only StartTlsIfOffered may go on without TLS; for the other settings curl gives up if it
    // cannot be set up.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(security == MailAccount::Security::StartTlsIfOffered
                                                               ? CURLUSESSL_TRY
                                                               : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    // Without a user no credentials are set, for servers that accept mail without a login.
    if (!user.isEmpty()) {
        curl_easy_setopt(h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(h, CURLOPT_PASSWORD, password.constData());
    }
    // The envelope: the server delivers by these two values, not by the From, To and Cc headers
    // inside the message.
    curl_easy_setopt(h, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(h, CURLOPT_MAIL_RCPT, recipients.get());
    curl_easy_setopt(h, CURLOPT_UPLOAD, 1L);
    // curl_easy_setopt is variadic and converts nothing, so the value must have exactly the type
    // the option expects; the casts to long above have the same reason.
    curl_easy_setopt(h, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(upload.data.size()));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(h, CURLOPT_READDATA, &upload);
    // Curl leaves the progress function uncalled unless this is switched off.
    curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, reportProgress);
    curl_easy_setopt(h, CURLOPT_XFERINFODATA, &upload);

    const CURLcode result = curl_easy_perform(h);
    // Read after failures too, and set to 0 first for a connection that never got a reply.
    long response = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response);

    const QString where = QStringLiteral("%1:%2").arg(m_account.host.trimmed()).arg(m_account.port);
    if (result == CURLE_OK) {
        // Logs the number of recipients and the size, not the addresses or the subject.
        qCInfo(lcMail).noquote() << "message sent through" << where << "to" << message.recipients().size()
                                 << "recipient(s)," << upload.data.size() << "bytes";
        return MailStatus::success();
    }
    // The error buffer usually holds the more exact text; curl's general one stands in when it is
    // empty.
    const QString detail = QStringLiteral("%1: %2 (curl %3, last SMTP reply %4)")
                               .arg(where,
                                    QString::fromUtf8(errorText[0] ? errorText : curl_easy_strerror(result)))
                               .arg(static_cast<int>(result))
                               .arg(response);
    qCWarning(lcMail).noquote() << "sending failed:" << detail;
    return MailStatus::failure(codeFor(result, response), detail);
}

} // namespace pdv
