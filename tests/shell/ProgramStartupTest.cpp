/*
 * Runs the program's start-up object from its arguments to the outcome it returns, End or
 * RunEventLoop, and then looks at what exists: data modules, windows, splash, messages shown. The
 * fixture gives each test its own folders, clock, settings store and scripted dialogs, and a test
 * that needs a database calls writeSettings() before run(). The cases go from a missing settings
 * file through the ordinary point of sale and the customer modes chosen by argument to a second
 * copy started while one is listening.
 */
#include "../gui/GuiFixture.h"

#include "shell/ProgramStartup.h"
#include "fiscal/NfceService.h"
#include "shell/SingleInstance.h"
#include "shell/frmPDV.h"
#include "shell/frmSplash.h"
#include "customers/cadClientesPdv.h"
#include "shell/frmLogin.h"
#include "data/dtmController.h"
#include "data/dtmSistema.h"

#include "platform/settings/UserValueStore.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace pdv::test {
namespace {

// Compared as a whole, so the two carriage returns are part of the expected text.
const QString kNoSettings = QStringLiteral(
    "Não foi encontrado o arquivo de configuração SISTEMA.INI.\r\rPor favor verifique o diretório do executável ou as "
    "propriedades do atalho.");

// The program started as from its shortcut: a program folder and a system
// root of the test's own, the settings files written by the test.
class ProgramStartupTest : public ::testing::Test {
protected:
    // The clock, the program folder, the system root and the user value file are process-wide, so
    // they are redirected before a test builds its start-up object, and TearDown puts them back.
    void SetUp() override
    {
        clock.setNow(QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0)));
        Clock::setInstance(&clock);
        Paths::SetExeDir(programFolder.path() + QLatin1Char('/'));
        m_savedRoot = qgetenv("PDV_SYSTEM_ROOT");
        qputenv("PDV_SYSTEM_ROOT", systemRoot.path().toUtf8());
        UserValueStore::SetFilePath(programFolder.path() + QStringLiteral("/registro.ini"));
    }

    void TearDown() override
    {
        UserValueStore::SetFilePath(QString());
        // qgetenv gives a null array for an unset variable, so this tells unset from set but empty
        // and restores whichever it was.
        if (m_savedRoot.isNull())
            qunsetenv("PDV_SYSTEM_ROOT");
        else
            qputenv("PDV_SYSTEM_ROOT", m_savedRoot);
        Paths::SetExeDir(QString());
        // The clock installed in SetUp is a member of this fixture, so the global pointer to it is
        // withdrawn before the fixture is destroyed.
        Clock::setInstance(nullptr);
    }

    // A shop database named in the program's "sistema.ini".
    void writeSettings()
    {
        db = TestDatabase::withSchema();
        // The local QFile closes when the helper returns, so the settings are on disk before the
        // test runs the start-up.
        QFile file(Paths::ProgramIniPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Dados]\r\nDir=" + db->path().toUtf8() + "\r\n[Sistema]\r\nAjustarDataHora=N\r\n");
    }

    // The process id in the window class keeps a copy running elsewhere on the machine from being
    // taken for a first one: in process 4242 the class is TfrmPDV-startup-4242.
    static ProgramStartup::Options options()
    {
        return {QStringLiteral("TfrmPDV-startup-%1").arg(QCoreApplication::applicationPid())};
    }

    // Looks through the top-level windows by type, so a splash that still exists counts even when
    // it is hidden.
    static bool splashAlive()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w))
                return true;
        return false;
    }

    QTemporaryDir programFolder;
    QTemporaryDir systemRoot;
    ManualClock clock;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
    // Null until writeSettings() runs; then it keeps the database named in the settings file for
    // the rest of the test.
    std::unique_ptr<TestDatabase> db;

private:
    QByteArray m_savedRoot;
};

// writeSettings() is not called, so run() has to stop before there is a store module or a main
// window, with one message and one exit request.
TEST_F(ProgramStartupTest, WithoutSettingsTheProgramEndsWithTheSystemModulesMessage)
{
    ProgramStartup startup({QStringLiteral("pdv")}, options());

    EXPECT_EQ(startup.run(), ProgramStartup::Outcome::End);

    EXPECT_EQ(dialogs.texts(), QStringList{kNoSettings});
    EXPECT_EQ(exit.requests, 1);
    EXPECT_EQ(startup.mainWindow(), nullptr);
    EXPECT_EQ(startup.modules().store, nullptr);
    EXPECT_FALSE(splashAlive());
}

TEST_F(ProgramStartupTest, ThePointOfSaleStartsBehindTheSplashAndShowsItsWindow)
{
    writeSettings();
    ProgramStartup startup({QStringLiteral("pdv")}, options());

    ASSERT_EQ(startup.run(), ProgramStartup::Outcome::RunEventLoop);

    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(exit.requests, 0);
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QStringLiteral("PDV"));
    const DataModules& modules = startup.modules();
    EXPECT_EQ(modules.sistema, startup.sistema());
    EXPECT_NE(modules.customer, nullptr);
    EXPECT_NE(modules.controller, nullptr);
    EXPECT_NE(modules.store, nullptr);
    EXPECT_NE(modules.service, nullptr);
    EXPECT_NE(modules.human, nullptr);
    EXPECT_EQ(startup.sistema()->ModuleName, QStringLiteral("PDV"));
    ASSERT_NE(startup.mainWindow(), nullptr);
    EXPECT_TRUE(startup.mainWindow()->isVisible());
    // The splash is gone before the show handler switched the login on.
    EXPECT_FALSE(splashAlive());
    EXPECT_TRUE(startup.mainWindow()->tmrLogin()->isActive());
    // Stopped before events run again, because its timeout would begin the login, which this test
    // leaves out.
    startup.mainWindow()->tmrLogin()->stop();
    // The window answers later copies.
    EXPECT_TRUE(SingleInstance(options().windowClass).isRunning());
    // The NFC-e service, with the receipt preview over the main window, and
    // no hidden window standing in for it.
    ASSERT_NE(startup.nfceService(), nullptr);
    EXPECT_TRUE(startup.nfceService()->previewReceipt != nullptr);
    EXPECT_FALSE(startup.nfceService()->isIssuing());
    for (const QWidget* window : QApplication::topLevelWidgets())
        EXPECT_NE(window->objectName(), QStringLiteral("movVendasPdvNFCe"));
}

TEST_F(ProgramStartupTest, TheCustomerModesStartOnTheCustomerWindowAfterTheLogin)
{
    writeSettings();
    // The two spellings of CONSULTA expect the same result, so letter case does not matter.
    // CONSULTA opens the customers for looking only, CADASTRO also lets them be added, and the
    // last case cancels the login.
    const struct {
        const char* argument;
        bool logsIn;
        bool lookOnly;
    } cases[] = {{"CONSULTA", true, true}, {"consulta", true, true}, {"Cadastro", true, false}, {"CADASTRO", false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + (c.logsIn ? "" : ", login cancelled"));
        // The dialogs and the exit recorder belong to the fixture and outlast a pass of the loop,
        // so what the previous case left in them is cleared first.
        dialogs.clear();
        exit.requests = 0;
        ProgramStartup::Options started = options();
        int logins = 0;
        // The login hook goes into the options before the start-up object exists, so it reaches
        // that object through this pointer, which is set after construction and before run() opens
        // the login.
        ProgramStartup* running = nullptr;
        started.runLoginWindow = [&](frmLogin& login) {
            ++logins;
            if (!c.logsIn) {
                login.btnCancelar()->click();
                return;
            }
            // The administrator seeded with the database, with its password.
            const QVariant password = running->sistema()->connection().selectValue(
                QStringLiteral("SELECT TX_SENHA FROM SIS_USUARIOS WHERE TX_USUARIO = 'MASTER'")).value_or(QVariant());
            login.edtUsuario()->setText(QStringLiteral("MASTER"));
            login.edtSenha()->setText(password.toString());
            login.btnOK()->click();
        };
        ProgramStartup startup({QStringLiteral("pdv"), QLatin1String(c.argument)}, started);
        running = &startup;

        const ProgramStartup::Outcome outcome = startup.run();

        EXPECT_EQ(logins, 1);
        EXPECT_EQ(startup.mainWindow(), nullptr); // no point of sale
        EXPECT_EQ(startup.nfceService(), nullptr);
        EXPECT_FALSE(splashAlive());
        if (!c.logsIn) {
            EXPECT_EQ(outcome, ProgramStartup::Outcome::End);
            EXPECT_EQ(startup.customerWindow(), nullptr);
            EXPECT_GE(exit.requests, 1);
            continue;
        }
        ASSERT_EQ(outcome, ProgramStartup::Outcome::RunEventLoop);
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_NE(startup.sistema()->CurrentUserId, 0);
        cadClientesPdv* window = startup.customerWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Cadastro de Clientes"));
        Dataset& customers = startup.modules().controller->tblClientes;
        EXPECT_TRUE(customers.isActive());
        EXPECT_EQ(window->holdsReadOnly(customers), c.lookOnly);
        // The read-only hold is checked by its effect as well as by its flag: with CONSULTA
        // lookOnly is true and append() must return false, with Cadastro it must return true.
        EXPECT_EQ(customers.append(), !c.lookOnly);
        // Drops the record begun by a successful append(), so no half-entered customer is pending
        // when the start-up object is destroyed.
        customers.cancel();
    }
}

TEST_F(ProgramStartupTest, ASecondCopyAsksBeforeOpening)
{
    writeSettings();
    // Plays the copy already open, listening under the same class name that options() gives to the
    // start-up objects below.
    SingleInstance running(options().windowClass);
    ASSERT_TRUE(running.listen());
    QSignalSpy activations(&running, &SingleInstance::activationRequested);

    {
        dialogs.answer(Dialogs::Answer::No);
        ProgramStartup declined({QStringLiteral("pdv")}, options());
        EXPECT_EQ(declined.run(), ProgramStartup::Outcome::End);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O PDV já está aberto, deseja abrir novamente?")});
        EXPECT_EQ(declined.sistema(), nullptr); // nothing was created
        EXPECT_TRUE(activations.wait(5000));    // the running copy comes to the front
    }
    {
        dialogs.clear();
        dialogs.answer(Dialogs::Answer::Yes);
        ProgramStartup accepted({QStringLiteral("pdv")}, options());
        EXPECT_EQ(accepted.run(), ProgramStartup::Outcome::RunEventLoop);
        accepted.mainWindow()->tmrLogin()->stop();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("O PDV já está aberto, deseja abrir novamente?")});
    }
    {
        // Looking at the customers asks nothing.
        dialogs.clear();
        ProgramStartup::Options started = options();
        started.runLoginWindow = [](frmLogin& login) { login.btnCancelar()->click(); };
        ProgramStartup query({QStringLiteral("pdv"), QStringLiteral("Consulta")}, started);
        EXPECT_EQ(query.run(), ProgramStartup::Outcome::End); // it got as far as the login
        // A cancelled login and a refused second copy both give End, so the empty list is what
        // shows that the question was not asked.
        EXPECT_TRUE(dialogs.texts().isEmpty());
    }
    // Counted over all three starts: the declined one brought the running copy forward, and the
    // other two must add nothing.
    EXPECT_EQ(activations.count(), 1);
}

} // namespace
} // namespace pdv::test
