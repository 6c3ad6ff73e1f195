#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <pwd.h>
#include <grp.h>
#include <unistd.h>

namespace pdv::test {

// A real POP3 server (Debian's dovecot-pop3d) on 127.0.0.1 at a free port,
// for as long as the object lives: its own configuration, one user with a
// password from a passwd-file and a maildir in a temporary folder. Tests
// put messages into the mailbox with deliver() and see what the client
// left with messages().
//
// Started by root (a build container) its login and mail processes run as
// Debian's "dovenull" and "dovecot" users, which dovecot requires; started
// by anyone else they run as that user.
class LocalPop3Server {
public:
    LocalPop3Server(const QString& user, const QString& password) : m_user(user)
    {
        if (!QFile::exists(QStringLiteral("/usr/sbin/dovecot"))) {
            m_error = QStringLiteral("dovecot (package dovecot-pop3d) is not installed");
            return;
        }
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        m_port = probe.serverPort();
        probe.close();

        const QString root = m_dir.path();
        QDir().mkpath(root + QStringLiteral("/run/state"));
        QDir().mkpath(maildir() + QStringLiteral("/new"));
        QDir().mkpath(maildir() + QStringLiteral("/cur"));
        QDir().mkpath(maildir() + QStringLiteral("/tmp"));
        QFile users(root + QStringLiteral("/users"));
        users.open(QIODevice::WriteOnly);
        users.write((user + QStringLiteral(":{PLAIN}") + password + QStringLiteral("\n")).toUtf8());
        users.close();

        const bool asRoot = ::geteuid() == 0;
        QString internalUser, internalGroup, loginUser;
        uid_t mailUid = ::geteuid();
        gid_t mailGid = ::getegid();
        if (asRoot) {
            internalUser = internalGroup = QStringLiteral("dovecot");
            loginUser = QStringLiteral("dovenull");
            if (const passwd* p = ::getpwnam("dovecot")) {
                mailUid = p->pw_uid;
                mailGid = p->pw_gid;
            }
            // The mail processes run as "dovecot": they must reach the
            // temporary folder and the maildir the test fills.
            QFile::setPermissions(root, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadOther | QFileDevice::ExeOther | QFileDevice::ReadGroup
                                            | QFileDevice::ExeGroup);
            QFile::setPermissions(root + QStringLiteral("/users"), QFileDevice::ReadOwner | QFileDevice::ReadOther);
        } else {
            const passwd* p = ::getpwuid(::geteuid());
            const group* g = ::getgrgid(::getegid());
            internalUser = loginUser = QString::fromLocal8Bit(p ? p->pw_name : "nobody");
            internalGroup = QString::fromLocal8Bit(g ? g->gr_name : "nogroup");
        }
        QFile config(root + QStringLiteral("/dovecot.conf"));
        config.open(QIODevice::WriteOnly);
        config.write(QStringLiteral(
                         "base_dir = %1/run\nstate_dir = %1/run/state\ninstance_name = pdv-test-%2\n"
                         "protocols = pop3\nlisten = 127.0.0.1\nssl = no\ndisable_plaintext_auth = no\n"
                         "auth_mechanisms = plain\nlog_path = %1/run/dovecot.log\n"
                         "default_internal_user = %3\ndefault_internal_group = %4\ndefault_login_user = %5\n"
                         "first_valid_uid = 1\n"
                         "passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u %1/users\n}\n"
                         "userdb {\n  driver = static\n  args = uid=%6 gid=%7 home=%1/home/%u\n}\n"
                         "mail_location = maildir:%1/home/%u/Maildir\n"
                         "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    port = %2\n  }\n"
                         "  inet_listener pop3s {\n    port = 0\n  }\n}\n"
                         "service anvil {\n  chroot =\n}\n")
                         .arg(root)
                         .arg(m_port)
                         .arg(internalUser, internalGroup, loginUser)
                         .arg(mailUid)
                         .arg(mailGid)
                         .toUtf8());
        config.close();
        if (asRoot)
            openUp(root + QStringLiteral("/home"));

        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral("/usr/sbin/dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), config.fileName()});
        if (!m_process.waitForStarted(10000)) {
            m_error = QStringLiteral("dovecot did not start: ") + m_process.errorString();
            m_port = 0;
            return;
        }
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(m_port));
            if (socket.waitForConnected(100) && socket.waitForReadyRead(2000) && socket.readAll().startsWith("+OK"))
                return;
            if (m_process.state() != QProcess::Running)
                break;
            QThread::msleep(50);
        }
        m_error = QStringLiteral("dovecot did not answer: ") + QString::fromLocal8Bit(m_process.readAll()) + log();
        m_port = 0;
    }
    ~LocalPop3Server()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            if (!m_process.waitForFinished(5000)) {
                m_process.kill();
                m_process.waitForFinished(5000);
            }
        }
    }
    LocalPop3Server(const LocalPop3Server&) = delete;
    LocalPop3Server& operator=(const LocalPop3Server&) = delete;

    bool isRunning() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    int port() const { return m_port; }
    const QString& error() const { return m_error; }

    // Puts a message (its raw bytes, CRLF lines) into the mailbox; messages
    // are numbered in the order they were delivered.
    void deliver(const QByteArray& message)
    {
        const QString name = QStringLiteral("%1/new/%2.M%3P1.pdvtest").arg(maildir()).arg(1700000000 + ++m_delivered).arg(m_delivered);
        QFile file(name);
        file.open(QIODevice::WriteOnly);
        file.write(message);
        file.close();
        openUp(m_dir.path() + QStringLiteral("/home"));
    }

    // Messages still in the mailbox.
    int messages() const
    {
        return static_cast<int>(QDir(maildir() + QStringLiteral("/new")).entryList(QDir::Files).size()
                                + QDir(maildir() + QStringLiteral("/cur")).entryList(QDir::Files).size());
    }

    QString log() const
    {
        QFile file(m_dir.path() + QStringLiteral("/run/dovecot.log"));
        file.open(QIODevice::ReadOnly);
        return QString::fromLocal8Bit(file.readAll());
    }

private:
    QString maildir() const { return m_dir.path() + QStringLiteral("/home/") + m_user + QStringLiteral("/Maildir"); }

    // Under root the mail processes run as another user: the mailbox must
    // be theirs to read and to delete from.
    static void openUp(const QString& path)
    {
        if (::geteuid() != 0)
            return;
        QProcess::execute(QStringLiteral("chmod"), {QStringLiteral("-R"), QStringLiteral("a+rwX"), path});
    }

    QTemporaryDir m_dir;
    QString m_user;
    QProcess m_process;
    QString m_error;
    int m_port = 0;
    int m_delivered = 0;
};

} // namespace pdv::test
