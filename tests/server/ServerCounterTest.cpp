#include "ScriptedDialogs.h"
#include "support/RequiredPart.h"
#include "db/RecordingProgramExit.h"

#include "data/DatabaseSchema.h"
#include "data/dtmSistema.h"
#include "platform/db/Connection.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QUuid>

#include <set>

namespace pdv::test {
namespace {

// Several counters meet on one Firebird server. The test script starts a
// local server and says where through PDV_TEST_SERVER ("127.0.0.1/3050"),
// PDV_TEST_SERVER_DIR (a folder the server may write) and
// PDV_TEST_SERVER_PASSWORD.
class ServerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        server = qEnvironmentVariable("PDV_TEST_SERVER");
        folder = qEnvironmentVariable("PDV_TEST_SERVER_DIR");
        password = qEnvironmentVariable("PDV_TEST_SERVER_PASSWORD");
        PDV_REQUIRE_PART(!server.isEmpty() && !folder.isEmpty(),
                         "no Firebird server given (scripts/test.sh starts one)");
        databaseName = server + QLatin1Char(':') + folder + QLatin1Char('/')
                       + QUuid::createUuid().toString(QUuid::WithoutBraces) + QStringLiteral(".fdb");
        ConnectionOptions o;
        o.databaseName = databaseName;
        o.password = password;
        Connection c(o);
        ASSERT_TRUE(c.create()) << c.lastError().text().toStdString();
        ASSERT_TRUE(DatabaseSchema::createShopTables(c));
    }

    void TearDown() override
    {
        if (databaseName.isEmpty())
            return;
        ConnectionOptions o;
        o.databaseName = databaseName;
        o.password = password;
        Connection c(o);
        Connection::QuietScope quiet(c);
        if (c.open())
            c.dropDatabase();
    }

    QString server, folder, password, databaseName;
};

TEST_F(ServerTest, TwoWorkstationsTakeEveryKeyOnceWithoutAGap)
{
    constexpr int kPerWorker = 5000;
    QTemporaryDir outputs;
    std::vector<std::unique_ptr<QProcess>> workers;
    for (int i = 0; i < 2; ++i) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(QStringLiteral(PDV_COUNTER_WORKER),
                 {databaseName, QStringLiteral("STR_VENDAS"), QString::number(kPerWorker),
                  outputs.filePath(QStringLiteral("keys%1.txt").arg(i))});
        workers.push_back(std::move(p));
    }
    std::vector<int> keys;
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(workers[i]->waitForFinished(600000));
        ASSERT_EQ(workers[i]->exitCode(), 0);
        QFile f(outputs.filePath(QStringLiteral("keys%1.txt").arg(i)));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        int taken = 0;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.isEmpty()) {
                keys.push_back(line.toInt());
                ++taken;
            }
        EXPECT_EQ(taken, kPerWorker);
    }
    std::sort(keys.begin(), keys.end());
    ASSERT_EQ(keys.size(), 2u * kPerWorker);
    for (int i = 0; i < 2 * kPerWorker; ++i)
        ASSERT_EQ(keys[static_cast<size_t>(i)], i + 1) << "duplicate or gap near key " << i + 1;
}

class ServerStartTest : public ServerTest {
protected:
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
};

TEST_F(ServerStartTest, AWrongPasswordEndsTheProgramWithTheGenericMessage)
{
    dtmSistema sistema;
    InstallationSettings installation;
    installation.databasePassword = password + QStringLiteral("-errada");
    sistema.setInstallation(installation);
    EXPECT_FALSE(sistema.Start(databaseName, false));
    EXPECT_EQ(exit.requests, 1);
    ASSERT_EQ(dialogs.shown().size(), 1u);
    EXPECT_TRUE(dialogs.lastText().startsWith(QStringLiteral("Ocorreu uma inconsistência ao realizar esta operação.")));
}

TEST_F(ServerStartTest, AServerThatIsDownEndsTheProgramNamingTheDatabase)
{
    dtmSistema sistema;
    const QString down = QStringLiteral("127.0.0.1/3059:") + folder + QStringLiteral("/loja.fdb");
    EXPECT_FALSE(sistema.Start(down, false));
    EXPECT_EQ(exit.requests, 1);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Não foi possível conectar ao banco:") + down
                                           + QStringLiteral("\r\rPor favor, contacte o administrador da rede.")});
}

TEST_F(ServerStartTest, AServerDatabaseIsSeededLikeALocalOne)
{
    dtmSistema sistema;
    InstallationSettings installation;
    installation.databasePassword = password;
    sistema.setInstallation(installation);
    ASSERT_TRUE(sistema.Start(databaseName, false));
    EXPECT_EQ(sistema.connection().selectValue(QStringLiteral("SELECT COUNT(*) FROM SIS_USUARIOS"))->toInt(), 1);
    EXPECT_TRUE(dialogs.shown().empty());
}

} // namespace
} // namespace pdv::test
