#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <vector>

namespace pdv::test {

// A real SMTP server (aiosmtpd, Debian's python3-aiosmtpd) on 127.0.0.1 at a
// free port, for as long as the object lives. Messages land in a maildir of
// its own and are read back through Python's email package, so a test
// checks what a mail program would see, not what our writer meant.
class LocalSmtpServer {
public:
    struct File {
        QString name;
        QString type;
        QByteArray data;
    };
    struct Received {
        QString subject, from, to, cc, mailFrom, rcptTo, contentType, body;
        std::vector<File> attachments;
        std::vector<File> uuencoded;
    };

    // `login` "user:password": the server requires that login.
    explicit LocalSmtpServer(const QString& login = {})
    {
        QStringList arguments{script("smtp_server.py"), maildir()};
        if (!login.isEmpty())
            arguments << QStringLiteral("--login") << login;
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(15000))
            m_port = m_process.readLine().trimmed().toInt();
        if (m_port == 0)
            m_error = QString::fromUtf8(m_process.readAllStandardError());
    }
    ~LocalSmtpServer() { stop(); }

    LocalSmtpServer(const LocalSmtpServer&) = delete;
    LocalSmtpServer& operator=(const LocalSmtpServer&) = delete;

    bool isRunning() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    int port() const { return m_port; }
    // What the server printed when it did not start.
    const QString& error() const { return m_error; }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // Every message stored so far, oldest first.
    std::vector<Received> received() const
    {
        QProcess reader;
        reader.start(QStringLiteral("/usr/bin/python3"), {script("read_maildir.py"), maildir()});
        reader.waitForFinished(30000);
        std::vector<Received> messages;
        for (const QJsonValue& item : QJsonDocument::fromJson(reader.readAllStandardOutput()).array()) {
            const QJsonObject m = item.toObject();
            Received r{m[QStringLiteral("subject")].toString(), m[QStringLiteral("from")].toString(),
                       m[QStringLiteral("to")].toString(),      m[QStringLiteral("cc")].toString(),
                       m[QStringLiteral("mailFrom")].toString(), m[QStringLiteral("rcptTo")].toString(),
                       m[QStringLiteral("contentType")].toString(), m[QStringLiteral("body")].toString(),
                       files(m[QStringLiteral("attachments")].toArray()), files(m[QStringLiteral("uuencoded")].toArray())};
            messages.push_back(std::move(r));
        }
        return messages;
    }

private:
    // A folder the server creates, with the maildir's sub-folders.
    QString maildir() const { return m_folder.filePath(QStringLiteral("maildir")); }

    static QString script(const char* name)
    {
        return QStringLiteral(PDV_SOURCE_DIR "/tests/support/mail/") + QLatin1String(name);
    }

    static std::vector<File> files(const QJsonArray& array)
    {
        std::vector<File> out;
        for (const QJsonValue& value : array) {
            const QJsonObject f = value.toObject();
            out.push_back({f[QStringLiteral("name")].toString(), f[QStringLiteral("type")].toString(),
                           QByteArray::fromBase64(f[QStringLiteral("data")].toString().toLatin1())});
        }
        return out;
    }

    QTemporaryDir m_folder;
    QProcess m_process;
    int m_port = 0;
    QString m_error;
};

} // namespace pdv::test
