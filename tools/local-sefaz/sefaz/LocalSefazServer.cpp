/*
 * Runs an HTTPS server on the loopback address that takes each POST through one handler and
 * answers it as a tax authority's web service. For each request, handle() takes a reply plan (a
 * queued one first, then a standing one), applies any wait or cut, checks address, envelope and
 * schema in that order, and lets the authority object decide the answer. Handlers run on the
 * server's worker threads, so the script, the standing replies, the request log and the stop flag
 * are guarded by m_mutex. start() and stop() bracket the listening thread, and stop() has to wake
 * waiting handlers before it can join anything.
 */
#include "sefaz/LocalSefazServer.h"

#include "sefaz/SefazSoap.h"

#include "platform/nfe/NfeSchemaValidator.h"

#include <QDir>

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

namespace pdv::test {

// The outcome is not sent as it stands: handle() passes it to the authority, which builds its
// usual answer around it.
SefazReply SefazReply::reject(int cStat, const QString& xMotivo)
{
    SefazReply reply;
    reply.kind = Kind::Reject;
    reply.outcome = {cStat, xMotivo};
    return reply;
}

SefazReply SefazReply::delayed(std::chrono::milliseconds delay)
{
    SefazReply reply;
    reply.kind = Kind::Delay;
    reply.delay = delay;
    return reply;
}

SefazReply SefazReply::hang()
{
    SefazReply reply;
    reply.kind = Kind::Hang;
    return reply;
}

SefazReply SefazReply::lost()
{
    SefazReply reply;
    reply.kind = Kind::Lost;
    return reply;
}

SefazReply SefazReply::answerLost()
{
    SefazReply reply;
    reply.kind = Kind::AnswerLost;
    return reply;
}

namespace {

// Also announced for the replies that are cut off, so the client sees ordinary headers before the
// transfer breaks.
const char* kSoapContentType = "application/soap+xml; charset=utf-8";

// Client certificates are required: a client without one, or with one our
// CA did not issue, fails the handshake.
bool configureTls(SSL_CTX& context, const LocalSefazServerOptions& options, QString* error)
{
    const QByteArray certificate = QFile::encodeName(options.certificateFile);
    const QByteArray key = QFile::encodeName(options.privateKeyFile);
    const QByteArray clientCa = QFile::encodeName(options.clientCaFile);
    // The last check catches a certificate and a key that each load but do not belong together.
    if (SSL_CTX_use_certificate_chain_file(&context, certificate.constData()) != 1
        || SSL_CTX_use_PrivateKey_file(&context, key.constData(), SSL_FILETYPE_PEM) != 1
        || SSL_CTX_check_private_key(&context) != 1) {
        *error = QStringLiteral("server certificate or key did not load");
        return false;
    }
    if (SSL_CTX_load_verify_locations(&context, clientCa.constData(), nullptr) != 1) {
        *error = QStringLiteral("client CA file did not load");
        return false;
    }
    // This only sends the accepted authorities' names in the handshake, which helps a client
    // choose a certificate. The trust itself comes from the verify locations loaded above.
    SSL_CTX_set_client_CA_list(&context, SSL_load_client_CA_file(clientCa.constData()));
    // SSL_VERIFY_PEER alone would let a client that presents no certificate through; the second
    // flag turns that into a failed handshake.
    SSL_CTX_set_verify(&context, SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, nullptr);
    return true;
}

} // namespace

// The argument is moved into m_options first, so the other members must read m_options and not the
// emptied argument. This relies on m_options being declared before them.
LocalSefazServer::LocalSefazServer(LocalSefazServerOptions options)
    : m_options(std::move(options))
    , m_authority(m_options.answerSigner)
    , m_port(m_options.port)
{
}

LocalSefazServer::~LocalSefazServer()
{
    // Destroying a std::thread that is still joinable ends the process, so the listener must be
    // joined here.
    stop();
}

bool LocalSefazServer::start()
{
    if (m_server)
        return true;
    m_error.clear();
    QString tlsError;
    // The callback runs while the SSLServer is being constructed, so capturing the local tlsError
    // by reference is enough, and its text is ready for the is_valid() check.
    auto server = std::make_unique<httplib::SSLServer>(
        [this, &tlsError](SSL_CTX& context) { return configureTls(context, m_options, &tlsError); });
    if (!server->is_valid()) {
        m_error = tlsError.isEmpty() ? QStringLiteral("TLS context failed") : tlsError;
        return false;
    }
    // One pattern takes all POST paths, so a request to an unknown address also reaches handle(),
    // where it is logged and gets a SOAP fault.
    server->Post(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request, response);
    });
    // The port found here stays in m_port, so a start() after stop() takes the other branch and
    // binds the same number. A failed search puts 0 back, and the next start() searches again.
    if (m_port == 0) {
        m_port = server->bind_to_any_port("127.0.0.1");
        if (m_port <= 0) {
            m_port = 0;
            m_error = QStringLiteral("no free port on 127.0.0.1");
            return false;
        }
    } else if (!server->bind_to_port("127.0.0.1", m_port)) {
        m_error = QStringLiteral("port %1 of 127.0.0.1 could not be bound").arg(m_port);
        return false;
    }
    {
        // An earlier stop() leaves the flag set; without this reset, hanging and delayed replies
        // would return at once after a restart.
        std::lock_guard lock(m_mutex);
        m_stopRequested = false;
    }
    m_server = std::move(server);
    // The thread holds a raw pointer to the server, which stays valid because stop() joins the
    // thread before it resets m_server.
    m_thread = std::thread([server = m_server.get()] { server->listen_after_bind(); });
    // stop() is a no-op on a server not yet listening, which would then
    // listen forever: start() returns only once it listens.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!m_server->is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_server->is_running()) {
        m_error = QStringLiteral("the server did not start listening");
        // stop() leaves m_error alone, so the message set above survives for the caller.
        stop();
        return false;
    }
    return true;
}

void LocalSefazServer::stop()
{
    if (!m_server)
        return;
    {
        // The flag changes under the mutex, so a handler that has just tested it and is about to
        // sleep cannot miss the notification.
        std::lock_guard lock(m_mutex);
        m_stopRequested = true;
    }
    // Hanging and delayed handlers return first, or the server's workers
    // could not be joined.
    m_stopping.notify_all();
    m_server->stop();
    // The join waits until listen_after_bind() has returned; only then may the server object be
    // destroyed.
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
}

QString LocalSefazServer::schemaErrors(NfeService service, const SefazSoapRequest& request)
{
    // The validator's schema cache is not shared safely between threads, and
    // the server's workers are threads: one validation at a time.
    static std::mutex validation;
    // The mutex is a function static, so it serialises validations across all servers of the
    // process, not just within this one.
    std::lock_guard lock(validation);
    const NfeSchemaValidator validator(SefazSoap::schemaPackageIn(m_options.schemaFolder, request.layout));
    const NfeValidation result =
        validator.validate(request.message, SefazSoap::schemaKind(service), request.layout);
    return result.valid ? QString() : result.messages.join(QStringLiteral("; "));
}

QString LocalSefazServer::address(NfeService service) const
{
    // With no port chosen in the options, m_port is 0 until the first successful start(), so
    // addresses are useful only after it.
    return QStringLiteral("https://127.0.0.1:%1%2").arg(m_port).arg(SefazSoap::pathOf(service));
}

WebServiceAddressOverrides LocalSefazServer::addressOverrides() const
{
    WebServiceAddressOverrides overrides;
    for (NfeService service :
         {NfeService::StatusServico, NfeService::Autorizacao, NfeService::RetAutorizacao,
          NfeService::ConsultaProtocolo, NfeService::Inutilizacao, NfeService::RecepcaoEvento})
        overrides.insert(nfeServiceName(service), address(service));
    return overrides;
}

void LocalSefazServer::queue(const SefazReply& reply)
{
    std::lock_guard lock(m_mutex);
    m_script.push_back(reply);
}

void LocalSefazServer::setAnswerDelay(std::chrono::milliseconds delay)
{
    setStandingReply(std::nullopt, SefazReply::delayed(delay));
}

QList<SefazRequest> LocalSefazServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

void LocalSefazServer::setStandingReply(std::optional<NfeService> service, const SefazReply& reply)
{
    std::lock_guard lock(m_mutex);
    // Two nullopt keys compare equal, so the entry for every service is also replaced in place. A
    // replaced entry keeps its position in the list.
    for (auto& standing : m_standing) {
        if (standing.first == service) {
            standing.second = reply;
            return;
        }
    }
    m_standing.emplace_back(service, reply);
}

SefazReply LocalSefazServer::nextReply(const QString& path)
{
    std::lock_guard lock(m_mutex);
    // The queue wins over standing replies, and a queued entry is used up by the next request
    // whatever its path. Standing entries are tried in the order they were first added and are not
    // used up.
    if (m_script.empty()) {
        const std::optional<NfeService> service = SefazSoap::serviceAt(path);
        for (const auto& standing : m_standing) {
            if (!standing.first || standing.first == service)
                return standing.second;
        }
        return {};
    }
    const SefazReply reply = m_script.front();
    m_script.pop_front();
    return reply;
}

void LocalSefazServer::waitUnlessStopping(std::optional<std::chrono::milliseconds> duration)
{
    // The wait releases m_mutex while it sleeps, so other requests, queue() and stop() can go on.
    // The predicate covers spurious wake-ups and a stop requested before the wait began.
    std::unique_lock lock(m_mutex);
    if (duration)
        m_stopping.wait_for(lock, *duration, [this] { return m_stopRequested; });
    else
        m_stopping.wait(lock, [this] { return m_stopRequested; });
}

void LocalSefazServer::handle(const httplib::Request& httpRequest, httplib::Response& response)
{
    SefazRequest record;
    record.path = QString::fromStdString(httpRequest.path);
    record.contentType = QByteArray::fromStdString(httpRequest.get_header_value("Content-Type"));
    record.body = QByteArray::fromStdString(httpRequest.body);

    // The plan is taken before anything is checked, so even a request that is later refused
    // consumes its queued reply.
    const SefazReply reply = nextReply(record.path);
    if (reply.kind == SefazReply::Kind::Hang)
        waitUnlessStopping(std::nullopt);
    else if (reply.kind == SefazReply::Kind::Delay)
        waitUnlessStopping(reply.delay);
    const std::optional<SefazOutcome> forced =
        reply.kind == SefazReply::Kind::Reject ? std::optional(reply.outcome) : std::nullopt;

    // Fills in the response and logs the request last. It captures record by reference, so a
    // refusal must be set before the call to appear in the log.
    auto finish = [&](int status, const QByteArray& body) {
        response.status = status;
        if (reply.kind == SefazReply::Kind::AnswerLost) {
            // The length is announced, then the connection closes: the
            // client reads a cut transfer, not an answer.
            response.set_content_provider(
                std::size_t(body.size()), kSoapContentType,
                [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        } else {
            response.set_content(body.toStdString(), kSoapContentType);
        }
        std::lock_guard lock(m_mutex);
        m_requests.append(record);
    };
    // The request ends here without reaching the authority, so no state changes there. One byte is
    // announced and none is sent, which cuts the transfer.
    if (reply.kind == SefazReply::Kind::Lost) {
        record.refusal = QStringLiteral("lost on the way");
        response.status = 200;
        response.set_content_provider(std::size_t(1), kSoapContentType,
                                      [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
        std::lock_guard lock(m_mutex);
        m_requests.append(record);
        return;
    }

    const std::optional<NfeService> service = SefazSoap::serviceAt(record.path);
    if (!service) {
        record.refusal = QStringLiteral("no service at %1").arg(record.path);
        finish(404, SefazSoap::fault(record.refusal));
        return;
    }
    const SefazSoapRequest request = SefazSoap::read(*service, record.contentType, record.body);
    // A bad envelope is a SOAP fault with status 500, while a schema failure below is an ordinary
    // answer with status 200 carrying a rejection code.
    if (!request.ok()) {
        record.refusal = request.fault;
        finish(500, SefazSoap::fault(request.fault));
        return;
    }
    if (!m_options.schemaFolder.isEmpty()) {
        const QString schemaError = schemaErrors(*service, request);
        if (!schemaError.isEmpty()) {
            record.refusal = QStringLiteral("schema: ") + schemaError;
            finish(200, SefazSoap::answer(
                            request, m_authority.schemaRejection(*service, request.layout)));
            return;
        }
    }

    QByteArray answer;
    // No server lock is held here, as the authority has its own. For AnswerLost the authority
    // still does its full work, and only finish() drops the result.
    switch (*service) {
    case NfeService::StatusServico:
        answer = m_authority.status(request.layout, request.message, forced);
        break;
    case NfeService::Autorizacao:
        answer = m_authority.receiveLot(request.layout, request.message, forced);
        break;
    case NfeService::RetAutorizacao:
        answer = m_authority.lotResult(request.layout, request.message, forced);
        break;
    case NfeService::ConsultaProtocolo:
        answer = m_authority.situation(request.layout, request.message, forced);
        break;
    case NfeService::Inutilizacao:
        answer = m_authority.voidNumbers(request.layout, request.message, forced);
        break;
    case NfeService::RecepcaoEvento:
        answer = m_authority.receiveEvents(request.layout, request.message, forced);
        break;
    }
    finish(200, SefazSoap::answer(request, answer));
}

} // namespace pdv::test
