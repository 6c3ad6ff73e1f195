#pragma once

#include "update/LocalUpdateServer.h"
#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace pdv::test {

// A program folder as installed (the program "pdv", the maker's public key
// "updater.pem", "updater.ini" naming the local update service) and the
// maker's side: a key pair made and files signed with the release signing
// tool (tools/release-signing/sign-release.sh), as the maker does.
class ReleaseFolder : public ::testing::Test {
protected:
    // The program as installed: a script that says "original".
    static QByteArray originalProgram() { return "#!/bin/sh\necho original\n"; }

    // A new program of `size` bytes: a script that leaves "nova-iniciada.txt"
    // in its folder when it runs, padded with comment lines.
    static QByteArray newProgram(qint64 size)
    {
        QByteArray bytes = "#!/bin/sh\necho nova > \"$(dirname \"$0\")/nova-iniciada.txt\"\nexit 0\n";
        while (bytes.size() < size) {
            const qint64 line = std::min<qint64>(80, size - bytes.size());
            bytes += QByteArray(line - 1, '#') + '\n';
        }
        return bytes.left(size);
    }

    void SetUp() override
    {
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(),
                         "the openssl command is missing (Debian package openssl): releases cannot be signed");
        ASSERT_TRUE(server.isRunning()) << "the local update service did not start";
        ASSERT_TRUE(program.isValid() && maker.isValid());
        ASSERT_TRUE(runTool({QStringLiteral("new-key"), makerFile("maker.pem"), folderFile("updater.pem")}));
        writeFile(folderFile("pdv"), originalProgram(), true);
        writeIni(QStringLiteral("Url=%1/\nTempoLimite=2\n").arg(server.address()));
    }

    QString folder() const { return program.path() + QLatin1Char('/'); }
    QString folderFile(const char* name) const { return program.filePath(QLatin1String(name)); }
    QString makerFile(const char* name) const { return maker.filePath(QLatin1String(name)); }

    void writeIni(const QString& atualizador)
    {
        writeFile(folderFile("updater.ini"), "[Atualizador]\n" + atualizador.toUtf8(), false);
    }

    static void writeFile(const QString& path, const QByteArray& bytes, bool executable)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        ASSERT_EQ(file.write(bytes), bytes.size());
        file.close();
        if (executable)
            file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The detached signature of `bytes` served as `name`, made by `key`
    // (the maker's by default).
    QByteArray sign(const QByteArray& bytes, const QString& name, const QString& key = {})
    {
        QDir(maker.path()).mkpath(QStringLiteral("assinar"));
        const QString file = maker.filePath(QStringLiteral("assinar/") + name);
        writeFile(file, bytes, false);
        EXPECT_TRUE(runTool({QStringLiteral("sign"), key.isEmpty() ? makerFile("maker.pem") : key, file}));
        return readFile(file + QStringLiteral(".sig"));
    }

    // Publishes `bytes` as "/pdv" with its signature as "/pdv.sig".
    void publishSigned(const QByteArray& bytes)
    {
        server.publish(QStringLiteral("/pdv"), bytes);
        server.publish(QStringLiteral("/pdv.sig"), sign(bytes, QStringLiteral("pdv")));
    }

    bool runTool(const QStringList& arguments)
    {
        QProcess tool;
        tool.start(QStringLiteral("bash"), QStringList{QStringLiteral(PDV_SIGN_RELEASE)} + arguments);
        const bool ok = tool.waitForFinished(30000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
        if (!ok)
            ADD_FAILURE() << "sign-release.sh " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                          << tool.readAllStandardError().toStdString();
        return ok;
    }

    // What the program file prints when started; empty when it cannot run.
    QByteArray runProgram() const
    {
        QProcess p;
        p.start(folderFile("pdv"), {});
        if (!p.waitForFinished(10000))
            return {};
        return p.readAllStandardOutput();
    }

    // The folder's names, without the test's fixed files.
    QStringList folderEntries() const
    {
        return QDir(program.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    LocalUpdateServer server;
    QTemporaryDir program;
    QTemporaryDir maker;
};

} // namespace pdv::test
