#include "platform/nfe/HttpsClient.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>
#include <openssl/ssl.h>

#include <memory>
#include <mutex>

namespace pdv {

HttpsClient::HttpsClient(HttpsClientOptions options)
    : m_options(std::move(options))
{
}

// curl_global_init is not thread-safe and must run before any handle.
void HttpsClient::initialiseLibrary()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

namespace {

struct CurlHandleDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct CurlListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

size_t appendToBody(char* data, size_t size, size_t count, void* target)
{
    static_cast<QByteArray*>(target)->append(data, static_cast<qsizetype>(size * count));
    return size * count;
}

void setBlob(CURL* handle, CURLoption option, const QByteArray& bytes)
{
    curl_blob blob{const_cast<char*>(bytes.constData()), static_cast<size_t>(bytes.size()),
                   CURL_BLOB_COPY};
    curl_easy_setopt(handle, option, &blob);
}

// Setting CAINFO_BLOB replaces curl's default bundle, so the extra chain is
// appended to that bundle rather than given alone: the system's authorities
// stay trusted.
bool readTrustedAuthorities(const QString& extraCaFile, QByteArray* authorities)
{
    QFile extra(extraCaFile);
    if (!extra.open(QIODevice::ReadOnly))
        return false;
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (info && info->cainfo) {
        QFile system(QString::fromLocal8Bit(info->cainfo));
        if (system.open(QIODevice::ReadOnly))
            *authorities = system.readAll() + '\n';
    }
    authorities->append(extra.readAll());
    return true;
}

// What the TLS layer saw of the handshake. With TLS 1.3 the server judges
// the client's certificate after the client considers the handshake done:
// its refusal arrives as an alert on the first read, or, when the server
// closes at once, only as a dropped connection. Knowing that the server
// asked for a certificate, or sent an alert, tells such a drop from a
// network fault.
struct TlsObservation {
    const Certificate* certificate = nullptr;
    bool certificateRequested = false;
    int alertReceived = -1; // TLS alert description, -1 for none
};

void observeMessage(int written, int, int contentType, const void* bytes, size_t length, SSL*,
                    void* target)
{
    auto* observation = static_cast<TlsObservation*>(target);
    const auto* data = static_cast<const unsigned char*>(bytes);
    if (written || length == 0)
        return;
    if (contentType == SSL3_RT_HANDSHAKE && data[0] == SSL3_MT_CERTIFICATE_REQUEST)
        observation->certificateRequested = true;
    // Fatal alerts only: a close_notify is how a server says goodbye.
    if (contentType == SSL3_RT_ALERT && length >= 2 && data[0] == SSL3_AL_FATAL)
        observation->alertReceived = data[1];
}

// The key never leaves the Certificate, so it is handed to OpenSSL as the
// handle it already is rather than as a file or blob for curl to parse.
CURLcode prepareTls(CURL*, void* sslContext, void* target)
{
    auto* context = static_cast<SSL_CTX*>(sslContext);
    auto* observation = static_cast<TlsObservation*>(target);
    SSL_CTX_set_msg_callback(context, observeMessage);
    SSL_CTX_set_msg_callback_arg(context, observation);
    if (!observation->certificate)
        return CURLE_OK;
    if (SSL_CTX_use_certificate(context, observation->certificate->x509()) != 1
        || SSL_CTX_use_PrivateKey(context, observation->certificate->privateKey()) != 1)
        return CURLE_SSL_CERTPROBLEM;
    return CURLE_OK;
}

bool isTlsError(CURLcode code, const TlsObservation& observation)
{
    switch (code) {
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
        return true;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
        return observation.alertReceived >= 0
            || (observation.certificateRequested && !observation.certificate);
    default:
        return false;
    }
}

HttpsResult failure(HttpsFailure kind, const QString& message, const QString& detail)
{
    HttpsResult result;
    result.failure = kind;
    result.message = message;
    result.detail = detail;
    return result;
}

HttpsResult transferFailure(CURLcode code, const char* errorBuffer, const QString& host,
                            int timeoutSeconds, const TlsObservation& observation)
{
    QString detail = QString::fromUtf8(errorBuffer);
    if (detail.isEmpty())
        detail = QString::fromUtf8(curl_easy_strerror(code));
    detail = QStringLiteral("curl error %1: %2").arg(int(code)).arg(detail);

    if (code == CURLE_OPERATION_TIMEDOUT)
        return failure(HttpsFailure::TimedOut,
                       QStringLiteral("O servidor %1 não respondeu em %2 segundos.")
                           .arg(host)
                           .arg(timeoutSeconds),
                       detail);
    if (observation.alertReceived >= 0)
        detail += QStringLiteral(" (TLS alert %1 from the server)").arg(observation.alertReceived);
    if (isTlsError(code, observation) && observation.certificateRequested
        && !observation.certificate)
        return failure(HttpsFailure::TlsFailure,
                       QStringLiteral("O servidor %1 exige o certificado digital do emitente, "
                                      "que não foi informado.")
                           .arg(host),
                       detail + QStringLiteral(" (no client certificate for a server that asks for one)"));
    if (isTlsError(code, observation))
        return failure(HttpsFailure::TlsFailure,
                       QStringLiteral("Falha na conexão segura com o servidor %1: certificado "
                                      "recusado ou não reconhecido.")
                           .arg(host),
                       detail);
    if (code == CURLE_GOT_NOTHING || code == CURLE_RECV_ERROR || code == CURLE_SEND_ERROR
        || code == CURLE_PARTIAL_FILE)
        return failure(HttpsFailure::CouldNotConnect,
                       QStringLiteral("A conexão com o servidor %1 foi interrompida.").arg(host),
                       detail);
    return failure(HttpsFailure::CouldNotConnect,
                   QStringLiteral("Não foi possível conectar ao servidor %1.").arg(host), detail);
}

} // namespace

HttpsResult HttpsClient::post(const QString& url, const QByteArray& body,
                              const QByteArray& contentType) const
{
    initialiseLibrary();
    const QString host = QUrl(url).host().isEmpty() ? url : QUrl(url).host();

    std::unique_ptr<CURL, CurlHandleDeleter> handle(curl_easy_init());
    if (!handle)
        return failure(HttpsFailure::CouldNotConnect,
                       QStringLiteral("Não foi possível conectar ao servidor %1.").arg(host),
                       QStringLiteral("curl_easy_init failed"));
    CURL* curl = handle.get();

    QByteArray authorities;
    if (!m_options.extraCaFile.isEmpty()) {
        if (!readTrustedAuthorities(m_options.extraCaFile, &authorities))
            return failure(HttpsFailure::TlsFailure,
                           QStringLiteral("Não foi possível ler o arquivo de certificados "
                                          "confiáveis %1.")
                               .arg(m_options.extraCaFile),
                           QStringLiteral("cannot read CA file %1").arg(m_options.extraCaFile));
        setBlob(curl, CURLOPT_CAINFO_BLOB, authorities);
    }

    const QByteArray urlBytes = url.toUtf8();
    const QByteArray contentTypeHeader = "Content-Type: " + contentType;
    std::unique_ptr<curl_slist, CurlListDeleter> headers(
        curl_slist_append(nullptr, contentTypeHeader.constData()));
    // The authorities' servers do not all honour "100-continue"; waiting
    // for it would only add a second's delay to large lots.
    headers.reset(curl_slist_append(headers.release(), "Expect:"));

    char errorBuffer[CURL_ERROR_SIZE] = {};
    QByteArray answer;

    curl_easy_setopt(curl, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, body.constData());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(qMax(1, m_options.connectTimeoutSeconds)) * 1000L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(qMax(1, m_options.timeoutSeconds)) * 1000L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, appendToBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    TlsObservation observation;
    observation.certificate = m_options.clientCertificate ? &*m_options.clientCertificate : nullptr;
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_FUNCTION, prepareTls);
    curl_easy_setopt(curl, CURLOPT_SSL_CTX_DATA, &observation);

    const CURLcode code = curl_easy_perform(curl);
    if (code != CURLE_OK) {
        // A connect that gave up at the connection limit is a timeout too.
        const bool connectTimedOut = code == CURLE_COULDNT_CONNECT
            && QByteArray(errorBuffer).contains("imeout");
        return transferFailure(connectTimedOut ? CURLE_OPERATION_TIMEDOUT : code, errorBuffer,
                               host,
                               connectTimedOut ? m_options.connectTimeoutSeconds
                                               : m_options.timeoutSeconds,
                               observation);
    }

    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    HttpsResult result;
    result.httpStatus = static_cast<int>(status);
    result.body = answer;
    if (status < 200 || status > 299) {
        result.failure = HttpsFailure::HttpStatus;
        result.message =
            QStringLiteral("O servidor %1 respondeu com o erro HTTP %2.").arg(host).arg(status);
        result.detail = QStringLiteral("HTTP status %1").arg(status);
    }
    return result;
}

} // namespace pdv
