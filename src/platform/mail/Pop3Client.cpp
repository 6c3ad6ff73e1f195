/*
 * Reads and deletes messages in a POP3 mailbox over one libcurl handle that lives as long as the
 * session. connect() fills in the options that stay the same and runs a first listing, which opens
 * the connection, logs in and gives the message count. Retrieval and deletion then go through the
 * same perform() step, which changes only the URL, the command and the receiver, so curl can reuse
 * the open connection. Dropping the session object cleans up the handle and thereby ends the
 * session.
 */
#include "Pop3Client.h"

#include "CurlMail.h"

#include <QLoggingCategory>

#include <curl/curl.h>


namespace pdv {

namespace {

Q_LOGGING_CATEGORY(lcPop3, "pdv.mail")

struct Download {
    // Null means that the reply's bytes are discarded.
    QByteArray* data = nullptr;
    qint64 limit = 0;
    bool tooBig = false;
};

// Curl takes a return value other than the offered length as a write error and stops the transfer;
// returning 0 is how an oversized message is cut off. The size is checked before appending, so the
// buffer does not grow past the limit, and a message of exactly the limit is accepted.
size_t takeChunk(char* buffer, size_t size, size_t count, void* user)
{
    auto* download = static_cast<Download*>(user);
    const auto length = static_cast<qint64>(size * count);
    if (!download->data)
        return size * count;
    if (download->data->size() + length > download->limit) {
        download->tooBig = true;
        return 0;
    }
    download->data->append(buffer, static_cast<qsizetype>(length));
    return size * count;
}

// An explicit setting wins. For Auto the port is tested before the host, so port 995 on this
// machine still means TLS from the first byte.
MailAccount::Security securityFor(const MailAccount& account)
{
    if (account.security != MailAccount::Security::Auto)
        return account.security;
    if (account.port == 995)
        return MailAccount::Security::ImplicitTls;
    if (MailAccount::isLoopbackHost(account.host))
        return MailAccount::Security::StartTlsIfOffered;
    return MailAccount::Security::StartTls;
}

MailStatus::Code codeFor(CURLcode result)
{
    // The mapping shared with sending goes first; the POP3 choice below applies to the results it
    // leaves open.
    if (const auto common = CommonMailCode(result))
        return *common;
    // The server broke off or answered -ERR to a command.
    return result == CURLE_RECV_ERROR || result == CURLE_WEIRD_SERVER_REPLY ? MailStatus::Code::Refused
                                                                            : MailStatus::Code::Failed;
}

} // namespace

// Curl keeps the address of the error buffer, so the buffer lives here beside the handle, and on
// the heap, where moving the unique_ptr does not change its address. The destructor's body runs
// before the members are destroyed, so the buffer still exists during the cleanup.
struct Pop3Client::Session {
    CURL* handle = nullptr;
    QByteArray base;
    QByteArray user;
    QByteArray password;
    char error[CURL_ERROR_SIZE] = {};
    ~Session()
    {
        if (handle)
            curl_easy_cleanup(handle); // sends QUIT on the open connection
    }
};

Pop3Client::Pop3Client(MailAccount account, Pop3Options options)
    : m_account(std::move(account)), m_options(options)
{
}

// Defined here because the unique_ptr needs the complete Session type to delete it. An open
// session ends with it.
Pop3Client::~Pop3Client() = default;

bool Pop3Client::isConnected() const
{
    // Tells whether a session is held, without asking the server. A failed retrieve() or remove()
    // leaves it true.
    return m_session != nullptr;
}

MailStatus Pop3Client::connect()
{
    using Code = MailStatus::Code;
    // A second connect() first ends the earlier session, including the deletions marked in it, and
    // sets the count to zero.
    disconnect();
    if (m_account.host.trimmed().isEmpty())
        return MailStatus::failure(Code::NotConfigured, QStringLiteral("no POP3 server"));
    InitCurlOnce();
    auto session = std::make_unique<Session>();
    session->handle = curl_easy_init();
    if (!session->handle)
        return MailStatus::failure(Code::Failed, QStringLiteral("curl_easy_init failed"));
    const MailAccount::Security security = securityFor(m_account);
    QByteArray host = m_account.host.trimmed().toLatin1();
    if (host.contains(':') && !host.startsWith('['))
        host = "[" + host + "]";
    // Ends in a slash so that perform() can append a message number or, for the listing, nothing.
    session->base = (security == MailAccount::Security::ImplicitTls ? "pop3s://" : "pop3://") + host + ":"
                    + QByteArray::number(m_account.port) + "/";
    session->user = m_account.user.toUtf8();
    session->password = m_account.password.toUtf8();
    CURL* h = session->handle;
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, session->error);
    // Keeps curl from using signals for its timeouts, which matters in a program with several
    // threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT, static_cast<long>(m_options.connectTimeoutSeconds));
    // Curl applies this limit to each perform call, so it covers one command and not the whole
    // session.
    curl_easy_setopt(h, CURLOPT_TIMEOUT, static_cast<long>(m_options.timeoutSeconds));
    // Together with the next option: less than one byte per second for stallSeconds ends the
    // transfer, long before the total limit if need be.
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_options.stallSeconds));
    // TRY goes on without TLS when the server does not offer it; ALL fails instead, before the
    // password is sent.
    curl_easy_setopt(h, CURLOPT_USE_SSL, static_cast<long>(security == MailAccount::Security::StartTlsIfOffered
                                                               ? CURLUSESSL_TRY
                                                               : CURLUSESSL_ALL));
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_USERNAME, session->user.constData());
    curl_easy_setopt(h, CURLOPT_PASSWORD, session->password.constData());
    // perform() works on m_session, so the session is stored before the first command and dropped
    // again if that fails.
    m_session = std::move(session);

    QByteArray listing;
    const MailStatus status = perform({}, nullptr, &listing);
    if (!status.ok()) {
        m_session.reset();
        return status;
    }
    // One line per message: "number size".
    m_count = 0;
    // Splitting leaves an empty piece after the last line end: "1 1200\r\n2 850\r\n" gives three
    // pieces and a count of 2.
    for (const QByteArray& line : listing.split('\n'))
        if (!line.trimmed().isEmpty())
            ++m_count;
    qCInfo(lcPop3) << "POP3" << m_account.host << m_account.port << "connected," << m_count << "messages";
    return status;
}

// `message` must not be null. Chunks are appended as they arrive, so after a failure it can hold
// the beginning of the message: check the status before using it.
MailStatus Pop3Client::retrieve(int number, QByteArray* message)
{
    message->clear();
    return perform(QByteArray::number(number), nullptr, message);
}

// The number travels in the URL and curl adds it to the command, as in "DELE 3". m_count keeps its
// value, as the numbers of the other messages do not shift during the session.
MailStatus Pop3Client::remove(int number)
{
    return perform(QByteArray::number(number), "DELE", nullptr);
}

void Pop3Client::disconnect()
{
    // May be called without a session; nothing is logged then.
    if (m_session)
        qCInfo(lcPop3) << "POP3" << m_account.host << m_account.port << "disconnected";
    m_session.reset();
    m_count = 0;
}

MailStatus Pop3Client::perform(const QByteArray& path, const char* command, QByteArray* body)
{
    using Code = MailStatus::Code;
    if (!m_session)
        return MailStatus::failure(Code::CouldNotConnect, QStringLiteral("not connected"));
    CURL* h = m_session->handle;
    const QByteArray url = m_session->base + path;
    Download download{body, m_options.maxMessageBytes, false};
    // Options stay on the handle from one call to the next, so everything that varies is set each
    // time. A null command brings back curl's own choice, listing or retrieval, after a DELE.
    curl_easy_setopt(h, CURLOPT_URL, url.constData());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, command);
    // DELE answers with one line: no body to wait for.
    curl_easy_setopt(h, CURLOPT_NOBODY, command ? 1L : 0L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, takeChunk);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &download);
    // Emptied so that a text from an earlier command cannot be reported for this one; if it stays
    // empty, curl's general text for the result is used below.
    m_session->error[0] = 0;
    const CURLcode result = curl_easy_perform(h);
    if (result == CURLE_OK)
        return MailStatus::success();
    // Tested before the result is mapped, because curl itself would report just a write error.
    if (download.tooBig)
        return MailStatus::failure(Code::Refused, QStringLiteral("message %1 larger than %2 bytes")
                                                      .arg(QString::fromLatin1(path))
                                                      .arg(m_options.maxMessageBytes));
    const QString detail = QStringLiteral("POP3 %1:%2 %3%4: %5")
                               .arg(m_account.host)
                               .arg(m_account.port)
                               .arg(command ? QString::fromLatin1(command) + QLatin1Char(' ') : QString())
                               .arg(QString::fromLatin1(path))
                               .arg(m_session->error[0] ? QString::fromLocal8Bit(m_session->error)
                                                        : QString::fromLatin1(curl_easy_strerror(result)));
    qCWarning(lcPop3) << detail;
    return MailStatus::failure(codeFor(result), detail);
}

} // namespace pdv
