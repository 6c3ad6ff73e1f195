#include "online/dtmRemoto.h"

#include "ScriptedDialogs.h"
#include "db/RecordingProgramExit.h"
#include "update/LocalUpdateServer.h"

#include "platform/settings/InstallationSettingsFile.h"
#include "platform/settings/Paths.h"
#include "platform/settings/ProgramInfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

namespace pdv::test {
namespace {

const QString kOutdated =
    QStringLiteral("Esta Versão do PDV está Desatualizada\r\rErros Gravíssimos Podem Ocorrer, Deseja Atualizar?");
const QString kOwnVersion = QStringLiteral("2.80.230.0");

// Everything the program logs while it lives.
class LogCapture {
public:
    LogCapture()
    {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            if (s_lines)
                *s_lines << text;
        });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_lines = nullptr;
    }
    QString all() const { return m_lines.join(QLatin1Char('\n')); }

private:
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// A program folder of the test's own with an "updater" that writes down how
// it was started, and this program at version 2.80.230.0.
class dtmRemotoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.isRunning());
        Paths::SetExeDir(programFolder.path() + QLatin1Char('/'));
        m_savedVersion = ProgramInfo::ProgramVersion();
        ProgramInfo::SetProgramVersion(kOwnVersion);
        QFile updater(dtmRemoto::UpdaterPath());
        ASSERT_TRUE(updater.open(QIODevice::WriteOnly));
        updater.write("#!/bin/sh\nprintf '%s\\n' \"$PWD\" \"$@\" > \"$(dirname \"$0\")/started.txt\"\n");
        updater.close();
        updater.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void TearDown() override
    {
        ProgramInfo::SetProgramVersion(m_savedVersion);
        Paths::SetExeDir(QString());
    }

    OnlineServiceSettings settings() const
    {
        OnlineServiceSettings s;
        s.baseUrl = server.address();
        return s;
    }

    void publishVersion(const QByteArray& json, int status = 200)
    {
        LocalUpdateServer::Resource answer{json, status, "application/json"};
        server.publish(QStringLiteral("/versao/PDV"), answer);
    }

    QString startedFile() const { return programFolder.filePath(QStringLiteral("started.txt")); }

    QTemporaryDir programFolder;
    LocalUpdateServer server;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;

private:
    QString m_savedVersion;
};

TEST_F(dtmRemotoTest, AsksForTheModulesVersionWithTheFixedHeaders)
{
    publishVersion(R"({"tx_versao": "2.80.231.0", "tx_descricao": "nova"})");
    dtmRemoto remoto(settings());

    EXPECT_EQ(remoto.CurrentModuleVersion(QStringLiteral("PDV")), QStringLiteral("2.80.231.0"));

    const QList<LocalUpdateServer::Request> requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path, QStringLiteral("/versao/PDV"));
    const QMap<QString, QString>& headers = requests[0].headers;
    EXPECT_EQ(headers.value(QStringLiteral("x-requested-with")), QStringLiteral("XMLHttpRequest"));
    EXPECT_EQ(headers.value(QStringLiteral("authtoken")), QStringLiteral("a3c9e07b5d41f826c0e9b7d3a5f14c28"));
    EXPECT_EQ(headers.value(QStringLiteral("accept")),
              QStringLiteral("text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    EXPECT_TRUE(headers.value(QStringLiteral("user-agent")).startsWith(QStringLiteral("Mozilla/5.0 (Windows NT 10.0; WOW64)")));
}

TEST_F(dtmRemotoTest, AnAnswerWithoutAVersionGivesTheProgramsOwn)
{
    const struct {
        const char* name;
        QByteArray body;
        int status;
    } cases[] = {
        {"not found", R"({"tx_versao": "9.0.0.0"})", 404},
        {"server error", R"({"tx_versao": "9.0.0.0"})", 500},
        {"redirect", R"({"tx_versao": "9.0.0.0"})", 302},
        {"not json", "versao 9.0.0.0", 200},
        {"json array", R"(["9.0.0.0"])", 200},
        {"no member", R"({"versao": "9.0.0.0"})", 200},
        {"number", R"({"tx_versao": 9})", 200},
        {"empty body", "", 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        publishVersion(c.body, c.status);
        dtmRemoto remoto(settings());
        EXPECT_EQ(remoto.CurrentModuleVersion(QStringLiteral("PDV")), kOwnVersion);
        remoto.CheckForUpdate(QStringLiteral("PDV"));
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(exit.requests, 0);
    }
}

TEST_F(dtmRemotoTest, ANewerVersionIsOfferedAndYesHandsOverToTheUpdater)
{
    publishVersion(R"({"tx_versao": "2.80.231.0"})");
    dtmRemoto remoto(settings());
    dialogs.answer(Dialogs::Answer::Yes);

    remoto.CheckForUpdate(QStringLiteral("PDV"));

    EXPECT_EQ(dialogs.texts(), QStringList{kOutdated});
    EXPECT_EQ(exit.requests, 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo(startedFile()).size() > 0; }, 10000))
        << "the updater was not started";
    QFile started(startedFile());
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    // Started in the program folder with this program's file name alone.
    const QStringList lines = QString::fromUtf8(started.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    EXPECT_EQ(lines, (QStringList{QFileInfo(programFolder.path()).canonicalFilePath(),
                                  QFileInfo(QCoreApplication::applicationFilePath()).fileName()}));
}

TEST_F(dtmRemotoTest, NoKeepsTheProgramRunningAndOlderOrEqualVersionsAskNothing)
{
    const struct {
        const char* published;
        bool asked;
    } cases[] = {{"2.80.231.0", true}, {"2.9.0.0", false}, {"2.80.230.0", false}, {"2.80.229.0", false},
                 {"2.80.231.0-rc1", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.published);
        dialogs.clear();
        publishVersion(QByteArray(R"({"tx_versao": ")") + c.published + "\"}");
        dtmRemoto remoto(settings());
        if (c.asked)
            dialogs.answer(Dialogs::Answer::No);

        remoto.CheckForUpdate(QStringLiteral("PDV"));

        EXPECT_EQ(dialogs.texts(), c.asked ? QStringList{kOutdated} : QStringList{});
        EXPECT_EQ(exit.requests, 0);
    }
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(startedFile()));
}

TEST_F(dtmRemotoTest, TheAddressAndTheTokenComeFromTheWorkstationAndTheTokenIsNeverLogged)
{
    QTemporaryDir systemRoot;
    const QByteArray savedRoot = qgetenv("PDV_SYSTEM_ROOT");
    qputenv("PDV_SYSTEM_ROOT", systemRoot.path().toUtf8());
    const QString token = QStringLiteral("0123456789abcdef0123456789abcdef");
    InstallationSettings installation;
    installation.onlineAccessToken = token;
    ASSERT_TRUE(InstallationSettingsFile().write(installation).ok());
    QFile ini(Paths::ProgramIniPath());
    ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    ini.write("[Remoto]\r\nApi=" + server.address().toUtf8() + "/\r\n"); // a trailing "/" is harmless
    ini.close();
    publishVersion(R"({"tx_versao": "2.80.231.0"})");

    LogCapture log;
    {
        dtmRemoto remoto(OnlineServiceSettings::fromWorkstation());
        dialogs.answer(Dialogs::Answer::No);
        remoto.CheckForUpdate(QStringLiteral("PDV"));
    }

    if (savedRoot.isNull())
        qunsetenv("PDV_SYSTEM_ROOT");
    else
        qputenv("PDV_SYSTEM_ROOT", savedRoot);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].path, QStringLiteral("/versao/PDV"));
    EXPECT_EQ(server.requests()[0].headers.value(QStringLiteral("authtoken")), token);
    EXPECT_FALSE(log.all().isEmpty()); // the check did log
    EXPECT_FALSE(log.all().contains(token)) << log.all().toStdString();
}

TEST_F(dtmRemotoTest, AServiceThatIsDownOrSilentOffersNothingAndGivesUpAtTheTimeout)
{
    // A port nobody listens on, and one that takes the connection and never
    // answers.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));

    for (const quint16 port : {closedPort, silent.serverPort()}) {
        SCOPED_TRACE(port);
        OnlineServiceSettings s;
        s.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(port);
        dtmRemoto remoto(s);
        QElapsedTimer clock;
        clock.start();

        remoto.CheckForUpdate(QStringLiteral("PDV"));

        // Returns: the check never hangs the login (the bound is loose on
        // purpose; speed is not what is tested here).
        EXPECT_LT(clock.elapsed(), s.timeout.count() + 10000);
        EXPECT_TRUE(dialogs.texts().isEmpty());
        EXPECT_EQ(exit.requests, 0);
    }
    // The silent service was really asked.
    EXPECT_TRUE(silent.hasPendingConnections());
}

TEST(dtmRemotoInstallTest, TheUpdaterIsBuiltIntoTheProgramFolderUnderTheNameStarted)
{
    // The build puts both programs in one folder, the program folder the
    // point of sale starts the updater from.
    Paths::SetExeDir(QStringLiteral(PDV_PROGRAM_FOLDER "/"));
    const QFileInfo expected(dtmRemoto::UpdaterPath());
    Paths::SetExeDir(QString());
    const QFileInfo built(QStringLiteral(PDV_UPDATER_PROGRAM));
    EXPECT_EQ(built.canonicalFilePath(), expected.canonicalFilePath());
    EXPECT_TRUE(expected.isExecutable());
}

TEST_F(dtmRemotoTest, AnAddressThatIsNotHttpIsNeverAsked)
{
    for (const char* address : {"", "ftp://127.0.0.1/", "file:///etc/passwd", "127.0.0.1:8080", "http://"}) {
        SCOPED_TRACE(address);
        OnlineServiceSettings s;
        s.baseUrl = QLatin1String(address);
        dtmRemoto remoto(s);
        EXPECT_EQ(remoto.CurrentModuleVersion(QStringLiteral("PDV")), kOwnVersion);
    }
}

} // namespace
} // namespace pdv::test
