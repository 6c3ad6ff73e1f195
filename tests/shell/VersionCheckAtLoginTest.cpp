#include "ShellFixture.h"

#include "update/LocalUpdateServer.h"

#include "online/dtmRemoto.h"

#include "platform/settings/ProgramInfo.h"

#include <QElapsedTimer>
#include <QTcpServer>

namespace pdv::test {
namespace {

const QString kOutdated =
    QStringLiteral("Esta Versão do PDV está Desatualizada\r\rErros Gravíssimos Podem Ocorrer, Deseja Atualizar?");

// The login sequence of the main window with the online services client
// handed to it, as the program's start-up does.
class VersionCheckAtLoginTest : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        m_savedVersion = ProgramInfo::ProgramVersion();
        ProgramInfo::SetProgramVersion(QStringLiteral("2.80.230.0"));
    }
    void TearDown() override
    {
        ProgramInfo::SetProgramVersion(m_savedVersion);
        ShellFixture::TearDown();
    }

    // Runs the sequence; the time from its start to the login window.
    qint64 runUntilLogin(dtmRemoto& remoto)
    {
        window->setOnlineServices(&remoto);
        QElapsedTimer clock;
        clock.start();
        qint64 untilLogin = -1;
        const auto drive = window->runModal;
        window->runModal = [&](QDialog& dialog) {
            if (qobject_cast<frmLogin*>(&dialog) && untilLogin < 0)
                untilLogin = clock.elapsed();
            return drive(dialog);
        };
        window->runLoginSequence();
        window->runModal = drive;
        return untilLogin;
    }

private:
    QString m_savedVersion;
};

TEST_F(VersionCheckAtLoginTest, WithTheServiceSilentTheLoginWindowStillComes)
{
    QTcpServer silent; // takes the connection, never answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    OnlineServiceSettings settings;
    settings.baseUrl = QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort());
    dtmRemoto remoto(settings);

    const qint64 untilLogin = runUntilLogin(remoto);

    EXPECT_TRUE(silent.hasPendingConnections()); // it was asked
    EXPECT_EQ(logins, 1);
    ASSERT_GE(untilLogin, 0);
    // Loose on purpose: the wait is bounded by the configured timeout, and
    // this only shows it is not unbounded.
    EXPECT_LT(untilLogin, settings.timeout.count() + 10000);
    EXPECT_FALSE(dialogs.texts().contains(kOutdated));
    EXPECT_EQ(exit.requests, 0);
    EXPECT_EQ(panel(frmPDV::UserPanel), QStringLiteral("Usuário: MASTER"));
}

TEST_F(VersionCheckAtLoginTest, ANewerVersionIsOfferedBeforeTheLoginWindow)
{
    LocalUpdateServer service;
    ASSERT_TRUE(service.isRunning());
    service.publish(QStringLiteral("/versao/PDV"), R"({"tx_versao": "2.80.231.0"})");
    OnlineServiceSettings settings;
    settings.baseUrl = service.address();
    dtmRemoto remoto(settings);
    dialogs.answer(Dialogs::Answer::No);

    runUntilLogin(remoto);

    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts().first(), kOutdated);
    EXPECT_EQ(logins, 1); // No: the login goes on
    EXPECT_EQ(service.requestedPaths(), QStringList{QStringLiteral("/versao/PDV")});
}

} // namespace
} // namespace pdv::test
