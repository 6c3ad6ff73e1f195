#pragma once

#include "platform/nfe/Certificate.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace pdv {

struct HttpsClientOptions {
    // The certificate the client proves its identity with (mutual TLS): the
    // taxpayer's, from the certificate store. None: no client certificate.
    std::optional<Certificate> clientCertificate;
    // A PEM file of CA certificates trusted besides the system's trust
    // store, for an authority whose chain the system does not carry (the
    // Brazilian ICP root on some systems) or a test server. Empty: only the
    // system store.
    QString extraCaFile;
    // Seconds to establish the connection (TCP and TLS), and for the whole
    // request from start to the last byte of the answer. The request never
    // blocks longer than `timeoutSeconds`.
    int connectTimeoutSeconds = 10;
    int timeoutSeconds = 30;
};

enum class HttpsFailure {
    None,
    CouldNotConnect, // no route, refused, name not resolved
    TimedOut,        // no connection or no complete answer within the limit
    TlsFailure,      // handshake, certificate (ours or theirs) refused
    HttpStatus,      // the server answered with a status other than 2xx
};

// The outcome of one request. On HttpStatus the body holds what the server
// sent (a SOAP fault, usually).
struct HttpsResult {
    HttpsFailure failure = HttpsFailure::None;
    int httpStatus = 0;
    QByteArray body;
    QString message; // for the user, Portuguese; empty when ok
    QString detail;  // for the log, English: the library's words

    bool ok() const { return failure == HttpsFailure::None; }
};

// Posts a body to an HTTPS address with the client certificate, checking the
// server's certificate and name. One request at a time per call; the object
// keeps no connection between calls and may be used from any thread.
class HttpsClient {
public:
    explicit HttpsClient(HttpsClientOptions options);

    // Sets up the transfer library for the whole process. Its global set-up
    // is not thread-safe: the program calls this on the main thread before
    // any request may run on another one. Calling it again does nothing;
    // post() calls it too, for programs that never leave one thread.
    static void initialiseLibrary();

    // POST `body` with the given Content-Type. Blocks until the answer, a
    // failure, or the total timeout.
    HttpsResult post(const QString& url, const QByteArray& body,
                     const QByteArray& contentType) const;

    const HttpsClientOptions& options() const { return m_options; }

private:
    HttpsClientOptions m_options;
};

} // namespace pdv
