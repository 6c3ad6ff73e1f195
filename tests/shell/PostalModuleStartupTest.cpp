#include "../gui/GuiFixture.h"

#include "data/DatabaseSchema.h"
#include "data/dtmCep.h"
#include "shell/ProgramStartup.h"
#include "shell/frmPDV.h"

#include "platform/settings/UserValueStore.h"

#include <QFile>
#include <QTimer>

namespace pdv::test {
namespace {

// The program started with a postal-code database named, or not, in its
// "sistema.ini": the postal module is made after the system module and
// handed on with the others; without a usable database the program starts
// all the same and says nothing.
class PostalModuleStartupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        Clock::setInstance(&clock);
        Paths::SetExeDir(programFolder.path() + QLatin1Char('/'));
        m_savedRoot = qgetenv("PDV_SYSTEM_ROOT");
        qputenv("PDV_SYSTEM_ROOT", systemRoot.path().toUtf8());
        UserValueStore::SetFilePath(programFolder.path() + QStringLiteral("/registro.ini"));
        db = TestDatabase::withSchema();
    }

    void TearDown() override
    {
        UserValueStore::SetFilePath(QString());
        if (m_savedRoot.isNull())
            qunsetenv("PDV_SYSTEM_ROOT");
        else
            qputenv("PDV_SYSTEM_ROOT", m_savedRoot);
        Paths::SetExeDir(QString());
        Clock::setInstance(nullptr);
    }

    void writeSettings(const QString& postal)
    {
        QFile file(Paths::ProgramIniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Dados]\r\nDir=" + db->path().toUtf8() + "\r\nCep=" + postal.toUtf8()
                   + "\r\n[Sistema]\r\nAjustarDataHora=N\r\n");
    }

    QString createPostalDatabase()
    {
        const QString path = programFolder.filePath(QStringLiteral("cep.fdb"));
        ConnectionOptions options;
        options.databaseName = path;
        Connection c(options);
        EXPECT_TRUE(c.create() && DatabaseSchema::createPostalTables(c)
                    && c.execute(QStringLiteral("INSERT INTO CADLOGRADOURO (CODLOG, NOMELOG, CEP) VALUES (1, 'XV', '01001000')")));
        return path;
    }

    QTemporaryDir programFolder;
    QTemporaryDir systemRoot;
    ManualClock clock;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
    std::unique_ptr<TestDatabase> db;

private:
    QByteArray m_savedRoot;
};

TEST_F(PostalModuleStartupTest, ThePostalModuleComesWithTheOthersAndItsAbsenceStopsNothing)
{
    struct Case {
        const char* what;
        bool withDatabase;
        bool available;
    };
    const Case cases[] = {
        {"postal database configured", true, true},
        {"no postal database", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeSettings(c.withDatabase ? createPostalDatabase() : programFolder.filePath(QStringLiteral("falta.fdb")));
        ProgramStartup startup({QStringLiteral("pdv")},
                               {QStringLiteral("TfrmPDV-postal-%1").arg(QCoreApplication::applicationPid())});
        ASSERT_EQ(startup.run(), ProgramStartup::Outcome::RunEventLoop);
        ASSERT_NE(startup.mainWindow(), nullptr);
        startup.mainWindow()->tmrLogin()->stop();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(exit.requests, 0);
        ASSERT_NE(startup.modules().cep, nullptr);
        EXPECT_EQ(startup.modules().cep->isAvailable(), c.available);
        EXPECT_EQ(startup.modules().cep->find(QStringLiteral("01001000")).has_value(), c.available);
    }
}

} // namespace
} // namespace pdv::test
