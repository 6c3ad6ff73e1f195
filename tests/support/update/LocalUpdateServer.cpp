/*
 * Serves canned HTTP answers from a background thread and can cut a body short or stall it on
 * purpose. The constructor binds the port before it starts the listening thread; each GET then
 * goes through handle(), which records the request and looks up what publish() stored. One mutex
 * guards the resources, the request record and the stop flag, because the test and the server's
 * threads share them.
 */
#include "update/LocalUpdateServer.h"

#include <httplib.h>

#include <algorithm>

namespace pdv::test {

LocalUpdateServer::LocalUpdateServer() : m_server(std::make_unique<httplib::Server>())
{
    m_server->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        handle(request.path, &request, &response);
    });
    m_port = m_server->bind_to_any_port("127.0.0.1");
    if (m_port <= 0)
        return;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop() before the loop runs would be lost and the loop never end.
    for (int i = 0; i < 5000 && !m_server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LocalUpdateServer::~LocalUpdateServer()
{
    {
        // The flag must be set and the waiters woken before the join: a stalled answer would
        // otherwise hold its server thread, and the join would wait for it forever.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_stopping.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString LocalUpdateServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void LocalUpdateServer::publish(const QString& path, Resource resource)
{
    std::lock_guard lock(m_mutex);
    m_resources.insert(path, std::move(resource));
}

QList<LocalUpdateServer::Request> LocalUpdateServer::requests() const
{
    std::lock_guard lock(m_mutex);
    return m_requests;
}

QStringList LocalUpdateServer::requestedPaths() const
{
    // requests() takes m_mutex itself and returns a copy, so this must not hold the lock, which is
    // not recursive.
    QStringList paths;
    for (const Request& r : requests())
        paths << r.path;
    return paths;
}

void LocalUpdateServer::handle(const std::string& path, const void* requestPointer, void* responsePointer)
{
    const auto& request = *static_cast<const httplib::Request*>(requestPointer);
    auto& response = *static_cast<httplib::Response*>(responsePointer);

    Request seen;
    seen.path = QString::fromStdString(path);
    for (const auto& [name, value] : request.headers)
        seen.headers.insert(QString::fromStdString(name).toLower(), QString::fromStdString(value));
    Resource resource;
    bool found = false;
    {
        std::lock_guard lock(m_mutex);
        // Recorded before the lookup, so paths answered with 404 are listed too.
        m_requests << seen;
        found = m_resources.contains(seen.path);
        if (found)
            resource = m_resources.value(seen.path);
    }
    if (!found) {
        response.status = 404;
        response.set_content("nao encontrado", "text/plain");
        return;
    }
    response.status = resource.status;
    // The provider runs after handle() has returned, so it shares ownership of the bytes.
    const auto body = std::make_shared<QByteArray>(resource.body);
    const size_t announced =
        resource.announcedLength >= 0 ? size_t(resource.announcedLength) : size_t(resource.body.size());
    if (resource.cutAt < 0 && resource.stallAt < 0 && announced == size_t(body->size())) {
        response.set_content(body->constData(), size_t(body->size()), resource.contentType.toStdString());
        return;
    }
    const qint64 cutAt = resource.cutAt;
    const qint64 stallAt = resource.stallAt;
    response.set_content_provider(
        announced, resource.contentType.toStdString(),
        [this, body, cutAt, stallAt](size_t offset, size_t length, httplib::DataSink& sink) {
            // With both set, cutAt decides where the body ends and stallAt only adds the wait.
            const qint64 stopAt = cutAt >= 0 ? cutAt : (stallAt >= 0 ? stallAt : body->size());
            if (qint64(offset) >= stopAt) {
                if (stallAt >= 0) {
                    // Silent until the test ends: the client must give up.
                    std::unique_lock lock(m_mutex);
                    // Waiting releases m_mutex, so other requests are still answered meanwhile.
                    m_stopping.wait(lock, [this] { return m_stop; });
                }
                return false; // closes the connection short of the announced length
            }
            // A body of 100000 bytes with cutAt 70000 goes out as 65536 and then 4464 bytes; the
            // next call, at offset 70000, ends it.
            const size_t chunk =
                std::min({length, size_t(64 * 1024), size_t(stopAt - qint64(offset)), size_t(body->size()) - offset});
            return sink.write(body->constData() + offset, chunk);
        });
}

} // namespace pdv::test
