/*
 * Detects another running copy through a local socket whose name is built from the window class
 * and the user. The first copy calls listen() and holds the name; a later one uses isRunning() to
 * probe it and activateRunning() to send a short message, which the first copy turns into
 * activationRequested().
 */
#include "shell/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace pdv {

namespace {

// Applies to each wait separately, so activateRunning() can block for about two seconds: one to
// connect, one to write.
constexpr int kTimeoutMs = 1000;
const QByteArray kActivate = QByteArrayLiteral("activate\n");

QString userKey()
{
#ifdef Q_OS_UNIX
    return QString::number(::getuid());
#else
    return qEnvironmentVariable("USERNAME");
#endif
}

} // namespace

// Class "Main" and user ID 1000 give "pdv-Main-1000", so different users do not meet each other's
// copies.
SingleInstance::SingleInstance(const QString& windowClass, QObject* parent)
    : QObject(parent)
    , m_name(QStringLiteral("pdv-%1-%2").arg(windowClass, userKey()))
{
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    const bool connected = socket.waitForConnected(kTimeoutMs);
    // Connecting is the whole test; no data is sent, so a probe does not raise
    // activationRequested() in the other copy.
    socket.abort();
    return connected;
}

bool SingleInstance::activateRunning() const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(kTimeoutMs))
        return false;
    socket.write(kActivate);
    const bool sent = socket.waitForBytesWritten(kTimeoutMs);
    socket.disconnectFromServer();
    // True means the message was written, not that the other window came forward.
    return sent;
}

bool SingleInstance::listen()
{
    if (m_server)
        return true;
    // Must come before removeServer(), which on Unix would delete the socket file of a live copy
    // too.
    if (isRunning())
        return false;
    // A name left behind by a copy that crashed would refuse the listen.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    // Access options take effect only when set before listen().
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        delete m_server;
        m_server = nullptr;
        return false;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Drains the queue, as several connections may be waiting by the time the slot runs.
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->readAll().contains(kActivate.trimmed()))
                    emit activationRequested();
            });
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace pdv
