#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace httplib {
class Server;
}

namespace pdv::test {

// The maker's online and update services as the programs meet them: plain
// HTTP on 127.0.0.1 (a port of its own), answering GET for the paths a test
// publishes and 404 for any other. It runs on its own thread from
// construction to destruction and records every request with its headers.
class LocalUpdateServer {
public:
    // How a published path is delivered.
    struct Resource {
        QByteArray body;
        int status = 200;
        QByteArray contentType = "application/octet-stream";
        // The length announced in Content-Length; -1: the body's.
        qint64 announcedLength = -1;
        // After this many bytes the server closes the connection (`cut`) or
        // keeps it open without sending more until it stops (`stall`);
        // -1: the whole body is sent.
        qint64 cutAt = -1;
        qint64 stallAt = -1;
    };

    struct Request {
        QString path;
        QMap<QString, QString> headers; // names in lower case
    };

    LocalUpdateServer();
    ~LocalUpdateServer();
    LocalUpdateServer(const LocalUpdateServer&) = delete;
    LocalUpdateServer& operator=(const LocalUpdateServer&) = delete;

    bool isRunning() const { return m_port > 0; }
    int port() const { return m_port; }
    // "http://127.0.0.1:<port>", no trailing "/".
    QString address() const;

    // `path` starts with "/".
    void publish(const QString& path, Resource resource);
    void publish(const QString& path, const QByteArray& body) { publish(path, Resource{body}); }

    QList<Request> requests() const;
    QStringList requestedPaths() const;

private:
    void handle(const std::string& path, const void* request, void* response);

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::condition_variable m_stopping;
    bool m_stop = false;
    QMap<QString, Resource> m_resources;
    QList<Request> m_requests;
};

} // namespace pdv::test
