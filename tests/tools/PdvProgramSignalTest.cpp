#include "SetupSandbox.h"

#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <csignal>

namespace pdv::test {
namespace {

const QString kAdministratorPassword = QStringLiteral("Sinal2026");

// The point of sale as a desktop runs it: the built program, in a program
// folder of its own on a demo shop, on an X display (Xvfb), ended by a
// termination signal as a logout or a shutdown ends it. The windows are
// found by their titles with xdotool, as a person would find them.
class PdvProgramSignalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty(), "the Xvfb X server (xvfb)");
        PDV_REQUIRE_PART(!QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty(), "the xdotool command");
        const ProcessResult setup = sandbox.setup(
            {QStringLiteral("--demo")}, {{QStringLiteral("PDV_SETUP_ADMIN_PASSWORD"), kAdministratorPassword}});
        ASSERT_EQ(setup.exitCode, 0) << setup.out.toStdString() << setup.err.toStdString();
        // The program finds its settings beside its own file.
        program = sandbox.programFolder() + QStringLiteral("/pdv");
        ASSERT_TRUE(QFile::copy(QStringLiteral(PDV_PROGRAM), program));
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
        e.insert(QStringLiteral("PDV_SYSTEM_ROOT"), sandbox.root());
        // The workstation's user values (the last user, ...) stay in the sandbox.
        e.insert(QStringLiteral("HOME"), sandbox.root());
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), sandbox.root() + QStringLiteral("/config"));
        return e;
    }

    void startProgram()
    {
        pdv.setProcessEnvironment(environment());
        pdv.setWorkingDirectory(sandbox.root());
        pdv.setProcessChannelMode(QProcess::MergedChannels);
        pdv.start(program, {});
        ASSERT_TRUE(pdv.waitForStarted(30000));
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

    // Waits for a shown window with this title; its id, empty when none came.
    QString waitForWindow(const QString& title) const
    {
        return xdotool({QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--onlyvisible"),
                        QStringLiteral("--name"), title},
                       300000)
            .section(QLatin1Char('\n'), 0, 0);
    }

    SetupSandbox sandbox;
    QString program;
    QProcess display;
    QString displayName;
    QProcess pdv;
};

TEST_F(PdvProgramSignalTest, SigtermClosesTheRunningProgramAndTheShopStartsCleanlyAfterwards)
{
    startProgram();
    ASSERT_FALSE(waitForWindow(QStringLiteral("Acesso ao Sistema")).isEmpty())
        << "the login window did not show: " << pdv.readAll().toStdString();

    ASSERT_EQ(::kill(static_cast<pid_t>(pdv.processId()), SIGTERM), 0);
    // Bounded, not timed: a program that takes the signal is gone in seconds,
    // one that ignores it (or hangs on the way out) is killed by the desktop.
    ASSERT_TRUE(pdv.waitForFinished(60000)) << "the program was still running a minute after SIGTERM";
    EXPECT_EQ(pdv.exitStatus(), QProcess::NormalExit) << "killed by the signal instead of closing";
    const QString output = QString::fromUtf8(pdv.readAll());

    // A clean start afterwards: the login window again, no question about a
    // copy still running, and the cashier can leave it as usual.
    startProgram();
    const QString login = waitForWindow(QStringLiteral("Acesso ao Sistema"));
    ASSERT_FALSE(login.isEmpty()) << output.toStdString() << pdv.readAll().toStdString();
    xdotool({QStringLiteral("windowfocus"), QStringLiteral("--sync"), login});
    xdotool({QStringLiteral("key"), QStringLiteral("Escape")});
    ASSERT_TRUE(pdv.waitForFinished(60000)) << "the program did not end when the login was cancelled";
    EXPECT_EQ(pdv.exitStatus(), QProcess::NormalExit);
}

} // namespace
} // namespace pdv::test
