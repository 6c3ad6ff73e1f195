/*
 * Runs the demo shop as a newcomer would meet it and proves that a sale made with the keyboard
 * ends as an authorised NFC-e. Set-up starts the authority as a separate process, learns its port
 * from a file and passes that port to the setup script. The test then starts the point of sale in
 * its own process, where drive() answers every modal window the main window opens. At the end it
 * checks the sale's row, the kept XML and the printer file. Environment and path settings are
 * global to the process, so TearDown() puts them back.
 */
#include "NfceNoteChecks.h"
#include "support/RequiredPart.h"
#include "support/ScriptedDialogs.h"
#include "support/db/RecordingProgramExit.h"
#include "../platform/nfe/NfeTestSupport.h"

#include "data/dtmSistema.h"
#include "data/dtmStore.h"
#include "fiscal/NfceProcessedNote.h"
#include "fiscal/NfceService.h"
#include "platform/nfe/NfeSchemaValidator.h"
#include "platform/settings/Paths.h"
#include "platform/settings/UserValueStore.h"
#include "sales/movVendasPdv.h"
#include "shell/ProgramStartup.h"
#include "shell/frmLogin.h"
#include "shell/frmPDV.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace pdv::test {
namespace {

// Given to the setup script as the administrator's password and typed at the login by drive(), so
// both sides must use this one constant.
const QString kMasterPassword = QStringLiteral("Demo2026");

// A file that is missing and one that is still empty both give an empty array, which lets
// startAuthority() poll for the port file with no separate test for its existence.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The demo shop from a fresh start, as `bash scripts/run-demo.sh` gives it
// to a newcomer: the local homologation authority program listening on
// 127.0.0.1, the demo set up by the same script run-demo.sh runs (database,
// taxpayer certificate issued by that authority, official schema package,
// the workstation pointed at the authority), then the point of sale started
// in this process as its program file starts it. The cashier logs in, starts
// a sale from the main window and rings it up as an NFC-e with the sale
// screen's keys.
class DemoShopFiscalSaleTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDV_REQUIRE_PART(QDir(nfeSchemasRoot() + QStringLiteral("/PL_009_V4")).exists(),
                         "the official schema packages in ../shared/nfe-schemas");
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("xmlsec1")).isEmpty(), "the xmlsec1 command");
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("openssl")).isEmpty(), "the openssl command");
        ASSERT_TRUE(work.isValid());
        demo = work.filePath(QStringLiteral("demo"));
        // The trailing slash stays part of the value, and SetExeDir(), the setup script and
        // NfceIssuedNotePath() all get the folder in this same form.
        programFolder = work.filePath(QStringLiteral("programa")) + QLatin1Char('/');
        ASSERT_TRUE(QDir().mkpath(demo + QStringLiteral("/sistema")) && QDir().mkpath(programFolder));
        // Saved before it is overwritten. The new root has to be in place before ProgramStartup
        // runs in this process.
        m_savedRoot = qgetenv("PDV_SYSTEM_ROOT");
        qputenv("PDV_SYSTEM_ROOT", QFile::encodeName(demo + QStringLiteral("/sistema")));
        Paths::SetExeDir(programFolder);
        UserValueStore::SetFilePath(work.filePath(QStringLiteral("registro.ini")));

        startAuthority();
        // The ASSERTs in startAuthority() only leave that function. Without a port the setup
        // script would have nothing to point the workstation at.
        if (HasFatalFailure())
            return;
        runDemoSetup();
    }

    void TearDown() override
    {
        // A process that never started, or has already ended, is left alone. A running one is
        // asked to end and is killed only if it is still there after 30 seconds.
        if (authority.state() != QProcess::NotRunning) {
            authority.terminate();
            if (!authority.waitForFinished(30000))
                authority.kill();
        }
        UserValueStore::SetFilePath(QString());
        Paths::SetExeDir(QString());
        // A null array means the variable was not set before, so it is removed again instead of
        // being left behind as an empty string.
        if (m_savedRoot.isNull())
            qunsetenv("PDV_SYSTEM_ROOT");
        else
            qputenv("PDV_SYSTEM_ROOT", m_savedRoot);
    }

    void startAuthority()
    {
        const QString portFile = work.filePath(QStringLiteral("porta"));
        // Errors go straight to the test's own output, while standard output stays buffered for
        // the failure message below.
        authority.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        authority.start(QStringLiteral(PDV_SEFAZ_PROGRAM),
                        {QStringLiteral("--folder"), demo + QStringLiteral("/sefaz-local"), QStringLiteral("--port-file"),
                         portFile, QStringLiteral("--schemas"), nfeSchemasRoot()});
        ASSERT_TRUE(authority.waitForStarted(30000));
        // The wait also ends when the process dies, so a failed start is reported at once and not
        // after two minutes. The port text is then empty, toInt() gives 0 and the assertion on the
        // port fails.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readAll(portFile).trimmed().isEmpty()
                                                || authority.state() == QProcess::NotRunning; },
                                    120000));
        port = QString::fromLatin1(readAll(portFile).trimmed());
        ASSERT_GT(port.toInt(), 0) << "the authority did not listen: " << authority.readAllStandardOutput().toStdString();
    }

    // scripts/demo-setup.sh, as run-demo.sh runs it.
    void runDemoSetup()
    {
        QProcess setup;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Values inherited from the shell that runs the tests are taken out, so that they cannot
        // change what the script sets up.
        for (const char* secret : {"PDV_SETUP_DB_PASSWORD", "PDV_SETUP_TECHNICIAN_CODE", "PDV_SETUP_CERTIFICATE_PASSWORD"})
            environment.remove(QLatin1String(secret));
        environment.insert(QStringLiteral("PDV_SYSTEM_ROOT"), demo + QStringLiteral("/sistema"));
        environment.insert(QStringLiteral("PDV_SETUP_PROGRAM"), QStringLiteral(PDV_SETUP_PROGRAM));
        environment.insert(QStringLiteral("PDV_SEFAZ_PROGRAM"), QStringLiteral(PDV_SEFAZ_PROGRAM));
        environment.insert(QStringLiteral("PDV_SETUP_ADMIN_PASSWORD"), kMasterPassword);
        setup.setProcessEnvironment(environment);
        setup.start(QStringLiteral("bash"), {QStringLiteral(PDV_SOURCE_DIR "/scripts/demo-setup.sh"), demo, port,
                                             programFolder});
        // QProcess waits 30 seconds by default; the whole setup is given ten minutes.
        ASSERT_TRUE(setup.waitForFinished(600000));
        const QString out = QString::fromUtf8(setup.readAllStandardOutput());
        const QString err = QString::fromUtf8(setup.readAllStandardError());
        ASSERT_EQ(setup.exitCode(), 0) << out.toStdString() << err.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("Leiautes validados: 3.10, 4.00."))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("As NFC-e desta estação vão para https://127.0.0.1:%1.").arg(port)))
            << out.toStdString();
    }

    static void settle()
    {
        // Several passes, because what one pass handles may queue more work, such as a change of
        // focus.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static void key(QWidget* window, Qt::Key k)
    {
        // The key goes to the widget that has the focus, as from a real keyboard, and to the
        // window itself when none has it.
        QTest::keyClick(window->focusWidget() ? window->focusWidget() : window, k);
        settle();
    }

    // The modal windows of the run: the login answers as MASTER, the first
    // sale screen is rung up, a later one (the next sale the point of sale
    // starts by itself) is closed.
    int drive(QDialog& dialog)
    {
        // The login is shown but never run modally: its fields are filled, OK is clicked, and the
        // result it holds by then is returned as if the modal loop had ended.
        if (auto* login = qobject_cast<frmLogin*>(&dialog)) {
            login->show();
            login->edtUsuario()->setText(QStringLiteral("MASTER"));
            login->edtSenha()->setText(kMasterPassword);
            login->btnOK()->click();
            return login->result();
        }
        if (auto* screen = qobject_cast<movVendasPdv*>(&dialog)) {
            if (++screens == 1)
                ringUp(*screen);
            // No third screen: the point of sale stops starting sales.
            sistema->connection().execute(QStringLiteral("UPDATE STR_PONTOSVENDA SET TP_INICIAR_VENDA = 'N'"));
            // The first screen returns whatever result its finished sale left behind. Only a later
            // one is rejected.
            if (screens > 1)
                dialog.reject();
            return dialog.result();
        }
        // Any other window is closed at once and its name kept, so that a failing count of sale
        // screens can say what got in the way.
        opened << dialog.objectName();
        dialog.reject();
        return dialog.result();
    }

    // F11 to "Emitir Cupom", F6 and the product's code, Enter; F7 finds the
    // shop's default payment form already chosen; the term with the arrow
    // keys; "Lançar Recebimentos" and "Finalizar Venda".
    void ringUp(movVendasPdv& screen)
    {
        screen.show();
        screen.activateWindow();
        // Focus and key handling depend on the window being active, so no key is sent before that.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&screen));
        settle();
        key(&screen, Qt::Key_F11);
        key(&screen, Qt::Key_F6);
        ASSERT_EQ(screen.focusWidget(), screen.edtProduto());
        QTest::keyClicks(screen.edtProduto(), QStringLiteral("00037"));
        key(&screen, Qt::Key_Return);
        // The demo's counter takes the code first, then the quantity.
        if (screen.focusWidget() == screen.edtQuantidade())
            key(&screen, Qt::Key_Return);
        // The count needs no filter by sale, since the database is new and this is its first
        // product line. A failed query becomes 0 through value_or() and so fails the assertion as
        // well.
        ASSERT_EQ(sistema->connection()
                      .selectValue(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS"))
                      .value_or(QVariant())
                      .toInt(),
                  1)
            << dialogs.texts().join(u'|').toStdString();
        key(&screen, Qt::Key_F7);
        ASSERT_EQ(screen.focusWidget(), screen.cbxFormaRecebimento());
        EXPECT_EQ(screen.cbxFormaRecebimento()->currentText(), QStringLiteral("DINHEIRO"));
        QComboBox* term = screen.cbxPrazoRecebimento();
        term->setFocus(Qt::TabFocusReason);
        const int atOnce = term->findText(QStringLiteral("À VISTA"));
        // findText() gives -1 for a missing text, and the loop below would then end at once with
        // the wrong term chosen.
        ASSERT_GE(atOnce, 0);
        while (term->currentIndex() < atOnce)
            QTest::keyClick(term, Qt::Key_Down);
        settle();
        QTest::mouseClick(screen.btnLancarRecebimentos(), Qt::LeftButton);
        settle();
        QTest::mouseClick(screen.btnFinalizar(), Qt::LeftButton);
        // Issuing goes on after the click returns, and qWaitFor() turns the event loop that it
        // needs.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.isIssuing(); }, 120000));
        settle();
    }

    // Declared first and so destroyed last: the folder is removed only after the members below are
    // gone.
    QTemporaryDir work;
    QString demo;
    QString programFolder;
    QString port;
    QProcess authority;
    ScriptedDialogs dialogs;
    RecordingProgramExit exit;
    // Borrowed from the ProgramStartup in the test body and null until that has run, so it must
    // not be used in TearDown().
    dtmSistema* sistema = nullptr;
    int screens = 0;
    QStringList opened;

private:
    QByteArray m_savedRoot;
};

TEST_F(DemoShopFiscalSaleTest, TheDemoIssuesAnAuthorisedNfceFromTheSaleScreensKeys)
{
    // Local to the test, so the program is taken down before TearDown() resets the paths it works
    // with. The process id keeps the name different between test runs going on at the same time.
    ProgramStartup startup({QStringLiteral("pdv")},
                           {QStringLiteral("TfrmPDV-demo-%1").arg(QCoreApplication::applicationPid())});
    ASSERT_EQ(startup.run(), ProgramStartup::Outcome::RunEventLoop) << dialogs.texts().join(u'|').toStdString();
    // Set before drive() can be called, because drive() runs SQL through this pointer.
    sistema = startup.sistema();
    frmPDV& main = *startup.mainWindow();
    // Installed before the event loop turns again, so the windows opened from here on go to
    // drive() and do not wait for a person.
    main.runModal = [this](QDialog& dialog) { return drive(dialog); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !main.tmrLogin()->isActive(); }, 30000));
    settle();
    ASSERT_EQ(exit.requests, 0) << dialogs.texts().join(u'|').toStdString();

    QAction* startSale = main.findChild<QAction*>(QStringLiteral("mnuIniciarVenda"));
    ASSERT_NE(startSale, nullptr);
    // drive() answers each window on the spot, so both sale screens have come and gone when
    // trigger() returns: the one rung up and the next one the program opens by itself.
    startSale->trigger();
    ASSERT_EQ(screens, 2) << dialogs.texts().join(u'|').toStdString() << " " << opened.join(u',').toStdString();

    const std::optional<ResultRows> rows = sistema->connection().select(QStringLiteral(
        "SELECT TP_SITUACAO, TP_VENDA, CD_NFE_PROTOCOLO, CD_NFE_CHAVE, CD_NFCE FROM STR_VENDAS WHERE TP_VENDA = 'C'"));
    // A query that failed has no value, which is told apart here from one that found no sale.
    ASSERT_TRUE(rows.has_value());
    ASSERT_EQ(rows->rows.size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(rows->value(0, QStringLiteral("TP_SITUACAO")).toString(), QStringLiteral("E"));
    const QString protocol = rows->value(0, QStringLiteral("CD_NFE_PROTOCOLO")).toString();
    const QString key = rows->value(0, QStringLiteral("CD_NFE_CHAVE")).toString();
    // An NF-e protocol has 15 digits and an access key 44. The key's size is an assertion because
    // the key names the file read next.
    EXPECT_EQ(protocol.size(), 15) << dialogs.texts().join(u'|').toStdString();
    ASSERT_EQ(key.size(), 44) << dialogs.texts().join(u'|').toStdString();

    // The authorised note is kept where the e-mail and the supervision
    // windows look for it, with the authority's protocol.
    const QByteArray kept = readAll(NfceIssuedNotePath(programFolder, QDate::currentDate(), key));
    ASSERT_FALSE(kept.isEmpty()) << NfceIssuedNotePath(programFolder, QDate::currentDate(), key).toStdString();
    // nfeProc is the root that joins the note to its protocol, cStat 100 means authorised, and
    // tpAmb 2 is the homologation environment.
    EXPECT_TRUE(kept.contains("<nfeProc"));
    EXPECT_TRUE(kept.contains("<cStat>100</cStat>"));
    EXPECT_TRUE(kept.contains("<nProt>" + protocol.toLatin1() + "</nProt>"));
    EXPECT_TRUE(kept.contains("<tpAmb>2</tpAmb>")) << "the demo issues in homologation";
    QString output;
    EXPECT_TRUE(xmllintValidates(kept,
                                 nfeSchemaPackage(NfeLayout::V400) + u'/'
                                     + NfeSchemaValidator::rootFileName(NfeSchemaKind::ProcNfe, NfeLayout::V400),
                                 &output))
        << output.toStdString();
    // The signature is checked against the certificate authority file in the local authority's own
    // folder, which issued the shop's certificate.
    EXPECT_TRUE(NfceNoteChecks(kept).xmlsec1Verifies(demo + QStringLiteral("/sefaz-local/sefaz-ca.pem"), &output))
        << output.toStdString();

    // The receipt went to the demo's printer file, under its system root,
    // and nothing was written into the working folder.
    EXPECT_FALSE(readAll(demo + QStringLiteral("/sistema/impressora-nfce.prn")).isEmpty());
    // Outside Windows, a program that opens LPT1 as a path creates an ordinary file of that name.
    // Such a file would show that the receipt missed the configured printer file.
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("LPT1"))));
}

} // namespace
} // namespace pdv::test
