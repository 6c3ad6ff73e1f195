#include "SetupSandbox.h"

#include "platform/settings/IniFile.h"
#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <csignal>
#include <ostream>

namespace pdv::test {
namespace {

const QString kAdministratorPassword = QStringLiteral("Sinal2026");

// Window titles as xdotool matches them (Qt adds " — PDV" to each).
const QString kLoginWindow = QStringLiteral("^Acesso ao Sistema");
// The main window takes the point of sale's name once the login is done.
const QString kMainWindowAfterLogin = QStringLiteral("^PDV - PDV 01");
const QString kSaleWindow = QStringLiteral("^Vendas");
const QString kProductsWindow = QStringLiteral("^Produtos");

// Where the cashier is when the signal comes.
enum class Stage {
    Login,          // the login window, before anyone logged in
    SaleScreen,     // the sale screen, items rung
    ProductLookUp,  // the product look-up open over the sale screen
};

struct SignalCase {
    const char* name;
    Stage stage;
    // Typed in the sale screen's product box, one after the other: codes
    // and bar codes of the demo's products.
    QStringList rung;
    // The waiting sale's items afterwards, "code quantity", by code.
    QStringList items;
};

// The case's name in test names and messages.
void PrintTo(const SignalCase& c, std::ostream* out)
{
    *out << c.name;
}

// The point of sale as a desktop runs it: the built program, in a program
// folder of its own on a demo shop, on an X display (Xvfb), ended by a
// termination signal as a logout or a shutdown ends it. The test is the
// cashier: it finds the windows by their titles with xdotool and types on
// the keyboard, nothing else.
class PdvProgramSignalTest : public ::testing::TestWithParam<SignalCase> {
protected:
    void SetUp() override
    {
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(), "the Xvfb X server (xvfb)");
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "the xdotool command");
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("isql-fb")).isEmpty(),
                         "the isql-fb command (firebird3.0-utils)");
        const ProcessResult setup = sandbox.setup(
            {QStringLiteral("--demo")}, {{QStringLiteral("PDV_SETUP_ADMIN_PASSWORD"), kAdministratorPassword}});
        ASSERT_EQ(setup.exitCode, 0) << setup.out.toStdString() << setup.err.toStdString();
        // The program finds its settings beside its own file.
        program = sandbox.programFolder() + QStringLiteral("/pdv");
        ASSERT_TRUE(QFile::copy(QStringLiteral(PDV_PROGRAM), program));
        // The maker's version service is out of reach, as in a shop without
        // internet: the login asks it and goes on, and the test never leaves
        // this machine.
        ASSERT_TRUE(IniFile(sandbox.programIniPath())
                        .writeString(QStringLiteral("Remoto"), QStringLiteral("Api"), QStringLiteral("http://127.0.0.1:1")));
        startDisplay();
    }

    void TearDown() override
    {
        if (pdv.state() != QProcess::NotRunning) {
            pdv.kill();
            pdv.waitForFinished(30000);
        }
        if (display.state() != QProcess::NotRunning) {
            display.terminate();
            if (!display.waitForFinished(30000))
                display.kill();
        }
    }

    // Xvfb on the first free display number, which it tells on -displayfd.
    void startDisplay()
    {
        display.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                               QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                               QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        ASSERT_TRUE(display.waitForStarted(30000));
        QByteArray number;
        while (!number.contains('\n') && display.waitForReadyRead(60000))
            number += display.readAllStandardOutput();
        ASSERT_TRUE(number.trimmed().toInt() > 0 || number.trimmed() == "0") << display.readAllStandardError().toStdString();
        displayName = QStringLiteral(":") + QString::fromLatin1(number.trimmed());
    }

    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("DISPLAY"), displayName);
        e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        // The installation's own settings, where pdv-setup wrote them.
        e.insert(QStringLiteral("PDV_SYSTEM_ROOT"), sandbox.systemRoot());
        // The workstation's user values (the last user, ...) stay in the sandbox.
        e.insert(QStringLiteral("HOME"), sandbox.root());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.root() + QStringLiteral("/config"));
        // The name by which a running copy is found lives in the temporary
        // folder: one of its own, as on a workstation of its own, so that a
        // point of sale another test runs at the same time is not this one.
        e.insert(QStringLiteral("TMPDIR"), temporaryFolder());
        return e;
    }

    QString temporaryFolder() const { return sandbox.root() + QStringLiteral("/tmp"); }

    void startProgram()
    {
        ASSERT_TRUE(QDir().mkpath(temporaryFolder()));
        pdv.setProcessEnvironment(environment());
        pdv.setWorkingDirectory(sandbox.root());
        pdv.setProcessChannelMode(QProcess::MergedChannels);
        pdv.start(program, {});
        ASSERT_TRUE(pdv.waitForStarted(30000));
    }

    // Sends the signal and waits for the process to end. Bounded, not timed:
    // a program that takes the signal is gone in seconds, one that ignores
    // it (or hangs on the way out) is killed by the desktop.
    void terminateProgram()
    {
        ASSERT_EQ(::kill(static_cast<pid_t>(pdv.processId()), SIGTERM), 0);
        ASSERT_TRUE(pdv.waitForFinished(60000)) << "the program was still running a minute after SIGTERM; windows: "
                                                << shownWindows().toStdString();
        output += QString::fromUtf8(pdv.readAll());
        EXPECT_EQ(pdv.exitStatus(), QProcess::NormalExit) << "killed by the signal instead of closing";
        EXPECT_EQ(pdv.exitCode(), 0) << output.toStdString();
    }

    // xdotool on the test's display; its standard output.
    QString xdotool(const QStringList& arguments, int waitMs = 30000) const
    {
        QProcess tool;
        tool.setProcessEnvironment(environment());
        tool.start(QStringLiteral("xdotool"), arguments);
        if (!tool.waitForFinished(waitMs)) {
            tool.kill();
            tool.waitForFinished();
        }
        return QString::fromUtf8(tool.readAllStandardOutput()).trimmed();
    }

    // Waits for a shown window whose title matches; its id, empty when
    // none came within a minute.
    // A search that ends at once without a window (xdotool could not yet
    // talk to the display, or the window list changed under it) is asked
    // again until the minute is over.
    QString waitForWindow(const QString& title) const
    {
        const QDeadlineTimer deadline(60000);
        QString found;
        while (found.isEmpty() && !deadline.hasExpired()) {
            found = xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                             QStringLiteral("--name"), title},
                            static_cast<int>(std::max<qint64>(deadline.remainingTime(), 1)))
                        .section(QLatin1Char('\n'), 0, 0);
            if (found.isEmpty())
                QThread::msleep(200);
        }
        return found;
    }

    bool windowShown(const QString& title) const
    {
        return !xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"), title})
                    .isEmpty();
    }

    // Polls until no shown window matches; false when one still does after
    // a minute.
    bool waitUntilClosed(const QString& title) const
    {
        const QDeadlineTimer deadline(60000);
        while (windowShown(title)) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(100);
        }
        return true;
    }

    // Titles of the shown windows, for the failure messages.
    QString shownWindows() const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                        QStringLiteral("."), QStringLiteral("getwindowname"), QStringLiteral("%@")})
            .replace(QLatin1Char('\n'), QStringLiteral(" | "));
    }

    // Gives the window the keyboard. There is no window manager on the
    // display: the focus is set directly, and --sync waits until the X
    // server has moved it, so that the keys after it reach this window.
    void useWindow(const QString& window) const
    {
        xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), window});
    }

    void press(const QStringList& keys) const { xdotool(QStringList{QStringLiteral("key")} + keys); }

    void type(const QString& text) const
    {
        xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text});
    }

    // The demo's administrator logs in. Enter moves to the next field, as
    // everywhere in the program: from the user to the password, from the
    // password to the OK button, and on the button it presses it.
    void logIn()
    {
        const QString login = waitForWindow(kLoginWindow);
        ASSERT_FALSE(login.isEmpty()) << "the login window did not show: " << pdv.readAll().toStdString();
        useWindow(login);
        type(QStringLiteral("MASTER"));
        press({QStringLiteral("Return")});
        type(kAdministratorPassword);
        press({QStringLiteral("Return"), QStringLiteral("Return")});
    }

    // Ctrl+V ("Iniciar Venda") on the main window; the demo's cash day is
    // the day it was installed, so the sale screen comes at once.
    void startSale()
    {
        const QString main = waitForWindow(kMainWindowAfterLogin);
        ASSERT_FALSE(main.isEmpty()) << "no main window after the login; windows: " << shownWindows().toStdString();
        useWindow(main);
        press({QStringLiteral("ctrl+v")});
        const QString sale = waitForWindow(kSaleWindow);
        ASSERT_FALSE(sale.isEmpty()) << "the sale screen did not show; windows: " << shownWindows().toStdString();
        useWindow(sale);
    }

    // F6 goes to the product box; Enter leaves the code for the quantity
    // (1), and Enter there rings the item.
    void ring(const QString& code) const
    {
        press({QStringLiteral("F6")});
        type(code);
        press({QStringLiteral("Return"), QStringLiteral("Return")});
    }

    // Ctrl+P ("Consultar Produtos") on the sale screen. The keys reach the
    // program through its X connection and the signal by another way: the
    // look-up window shows only after every key typed before it has been
    // handled, so once it is there the items are in the sale.
    void openProductLookUp()
    {
        press({QStringLiteral("ctrl+p")});
        const QString products = waitForWindow(kProductsWindow);
        ASSERT_FALSE(products.isEmpty()) << "the product look-up did not show; windows: " << shownWindows().toStdString();
        useWindow(products);
    }

    void closeProductLookUp()
    {
        press({QStringLiteral("Escape")});
        ASSERT_TRUE(waitUntilClosed(kProductsWindow)) << "Escape did not close the product look-up";
    }

    // The sales in the shop's database: "situation" each, and the items of
    // all of them as "code quantity", by code. Read with isql-fb on the
    // file, which the embedded engine holds only while the program runs.
    QStringList sales() const
    {
        return linesStarting(sandbox.isql(QStringLiteral("SET HEADING OFF;\n"
                                                         "SELECT 'SALE ' || TP_SITUACAO FROM STR_VENDAS ORDER BY ID_VENDA;\n")),
                             QStringLiteral("SALE "));
    }

    QStringList saleItems() const
    {
        QStringList items;
        const QStringList rows = linesStarting(
            sandbox.isql(QStringLiteral("SET HEADING OFF;\n"
                                        "SELECT 'ITEM ' || TRIM(P.CD_PRODUTO) || ' ' || I.NR_QUANTIDADE\n"
                                        "FROM STR_VENDAS_PRODUTOS I JOIN STR_PRODUTOS P ON P.ID_PRODUTO = I.ID_PRODUTO\n"
                                        "ORDER BY P.CD_PRODUTO, I.ID_ITEM;\n")),
            QStringLiteral("ITEM "));
        // The quantity comes as isql writes a double ("2.000000000000000").
        for (const QString& row : rows)
            items << QStringLiteral("%1 %2").arg(row.section(QLatin1Char(' '), 0, 0),
                                                 QString::number(row.section(QLatin1Char(' '), 1, 1).toDouble()));
        return items;
    }

    static std::string joined(const QStringList& lines) { return lines.join(QStringLiteral(", ")).toStdString(); }

    static QStringList linesStarting(const QString& out, const QString& prefix)
    {
        QStringList found;
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            const QString trimmed = line.trimmed();
            if (trimmed.startsWith(prefix))
                found << trimmed.mid(prefix.size());
        }
        return found;
    }

    SetupSandbox sandbox;
    QString program;
    QProcess display;
    QString displayName;
    QProcess pdv;
    QString output;
};

TEST_P(PdvProgramSignalTest, SigtermClosesTheProgramWithTheSaleWaitingAndTheShopStartsCleanlyAfterwards)
{
    const SignalCase& c = GetParam();
    startProgram();
    if (c.stage == Stage::Login) {
        ASSERT_FALSE(waitForWindow(kLoginWindow).isEmpty())
            << "the login window did not show: " << pdv.readAll().toStdString();
    } else {
        ASSERT_NO_FATAL_FAILURE(logIn());
        ASSERT_NO_FATAL_FAILURE(startSale());
        for (const QString& code : c.rung)
            ring(code);
        // On the sale screen the look-up is opened and closed again only to
        // know that the program has handled every key typed before.
        ASSERT_NO_FATAL_FAILURE(openProductLookUp());
        if (c.stage == Stage::SaleScreen) {
            ASSERT_NO_FATAL_FAILURE(closeProductLookUp());
        }
    }

    ASSERT_NO_FATAL_FAILURE(terminateProgram());

    // The sale the cashier was ringing waits, with every item rung, for
    // the next login to finish it.
    if (c.items.isEmpty()) {
        EXPECT_EQ(joined(sales()), "");
    } else {
        EXPECT_EQ(joined(sales()), "A") << output.toStdString();
        EXPECT_EQ(joined(saleItems()), joined(c.items)) << output.toStdString();
    }

    // A clean start afterwards: the login window again, no question about a
    // copy still running, and the cashier can leave it as usual.
    startProgram();
    const QString login = waitForWindow(kLoginWindow);
    ASSERT_FALSE(login.isEmpty()) << output.toStdString() << pdv.readAll().toStdString()
                                  << "windows: " << shownWindows().toStdString();
    useWindow(login);
    press({QStringLiteral("Escape")});
    ASSERT_TRUE(pdv.waitForFinished(60000)) << "the program did not end when the login was cancelled";
    EXPECT_EQ(pdv.exitStatus(), QProcess::NormalExit);
}

// The same product twice is one item of two; 7898357000025 is the bar code
// of product 00002.
INSTANTIATE_TEST_SUITE_P(
    Stages, PdvProgramSignalTest,
    ::testing::Values(
        SignalCase{"AtTheLogin", Stage::Login, {}, {}},
        SignalCase{"OnTheSaleScreen",
                   Stage::SaleScreen,
                   {QStringLiteral("00001"), QStringLiteral("7898357000025"), QStringLiteral("00001")},
                   {QStringLiteral("00001 2"), QStringLiteral("00002 1")}},
        SignalCase{"WithTheProductLookUpOverTheSale",
                   Stage::ProductLookUp,
                   {QStringLiteral("00003"), QStringLiteral("00005")},
                   {QStringLiteral("00003 1"), QStringLiteral("00005 1")}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace pdv::test
