#pragma once

#include "sefaz/SefazAuthority.h"

#include "platform/nfe/Certificate.h"
#include "platform/nfe/NfeWebServiceTypes.h"
#include "platform/nfe/WebServiceAddresses.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class SSLServer;
struct Request;
struct Response;
} // namespace httplib

namespace pdv::test {

struct SefazSoapRequest;

// What the server does with one request, scripted by a test.
struct SefazReply {
    enum class Kind {
        Answer, // check and answer as the authority would
        Reject, // answer, but with this outcome for the request's decision
        Delay,  // answer normally after `delay`
        Hang,   // accept the request and never answer
        // The connection is cut after the answer's headers, as a network
        // failure cuts it: with Lost the authority never saw the request;
        // with AnswerLost it did all the request asked (a lot received and
        // judged, a note authorised) and only its answer went missing.
        Lost,
        AnswerLost,
    };
    Kind kind = Kind::Answer;
    SefazOutcome outcome;
    std::chrono::milliseconds delay{0};

    static SefazReply reject(int cStat, const QString& xMotivo);
    static SefazReply delayed(std::chrono::milliseconds delay);
    static SefazReply hang();
    static SefazReply lost();
    static SefazReply answerLost();
};

struct LocalSefazServerOptions {
    QString certificateFile; // PEM chain of the server, leaf first
    QString privateKeyFile;  // PEM key of the server
    QString clientCaFile;    // PEM: the authorities whose client certificates are accepted
    // Folder holding the schema packages PL_008i2 (3.10) and PL_009_V4
    // (4.00). Empty: messages are not checked against schemas.
    QString schemaFolder;
    // Signs the protocols of the answers when set.
    std::optional<Certificate> answerSigner;
    // The port on 127.0.0.1; 0: a free one, chosen at the first start.
    int port = 0;
};

// One request as the server saw it.
struct SefazRequest {
    QString path;
    QByteArray contentType;
    QByteArray body;
    // Why the server refused it before the authority's rules (SOAP fault or
    // schema failure); empty when it reached them.
    QString refusal;
};

// A local stand-in for a state tax authority: HTTPS on 127.0.0.1 with a
// random free port, client certificates required, speaking the SOAP 1.2
// services of layouts 3.10 and 4.00 at "/" + service name
// ("/NfeAutorizacao"). It checks the envelope (namespace, action, the 3.10
// header), the message against its schema and the signatures of what it
// receives, and answers through SefazAuthority.
//
// Tests script the next requests with queue(): a rejection, a slow answer,
// or none at all. stop() closes the port (the authority is down); start()
// opens it again on the same port.
class LocalSefazServer {
public:
    explicit LocalSefazServer(LocalSefazServerOptions options);
    ~LocalSefazServer();
    LocalSefazServer(const LocalSefazServer&) = delete;
    LocalSefazServer& operator=(const LocalSefazServer&) = delete;

    // False, with error() telling why, when the certificates do not load or
    // no port could be bound.
    bool start();
    void stop();
    bool isRunning() const { return m_server != nullptr; }
    int port() const { return m_port; }
    QString error() const { return m_error; }

    QString address(NfeService service) const;
    // Every service pointed at this server, for NfeWebServiceSettings.
    WebServiceAddressOverrides addressOverrides() const;

    // Scripts the next request (in order of arrival); requests beyond the
    // queue are answered normally.
    void queue(const SefazReply& reply);
    // What every request for `service` (every service when nullopt) gets
    // while nothing is queued: the behaviour the program is switched to
    // (reject each note, answer late, drop the answer of each lot). A later
    // call for the same service replaces the earlier one.
    void setStandingReply(std::optional<NfeService> service, const SefazReply& reply);
    // Every answer from now on comes this late (a distant authority): a
    // standing reply for every service; a scripted reply replaces it.
    void setAnswerDelay(std::chrono::milliseconds delay);
    SefazAuthority& authority() { return m_authority; }
    QList<SefazRequest> requests() const;

private:
    void handle(const httplib::Request& request, httplib::Response& response);
    SefazReply nextReply(const QString& path);
    // Empty when the request's message is valid against its schema.
    QString schemaErrors(NfeService service, const SefazSoapRequest& request);
    // Waits `duration` (forever when nullopt) unless the server stops first.
    void waitUnlessStopping(std::optional<std::chrono::milliseconds> duration);

    LocalSefazServerOptions m_options;
    SefazAuthority m_authority;
    std::unique_ptr<httplib::SSLServer> m_server;
    std::thread m_thread;
    int m_port = 0;
    QString m_error;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stopRequested = false;
    std::deque<SefazReply> m_script;
    std::vector<std::pair<std::optional<NfeService>, SefazReply>> m_standing;
    QList<SefazRequest> m_requests;
};

} // namespace pdv::test
