#include "platform/ui/TerminationSignals.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace pdv::test {
namespace {

// The mask and the receiving thread last as long as the process: each case
// runs in a child of its own.
int runInChild(const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

// A program that blocked the signals from its start still closes on the
// first one and ends at once on the second, whichever thread they reach.
TEST(TerminationSignalsBlockedTest, TheFirstSignalReachesTheLoopAndASecondEndsAtOnce)
{
    const int exitCode = runInChild([] {
        TerminationSignals::blockForTheWholeProgram();
        TerminationSignals termination;
        int received = 0;
        QEventLoop loop;
        QObject::connect(&termination, &TerminationSignals::requested, [&](int s) {
            received = s;
            loop.quit();
        });
        if (!termination.install())
            return 2;
        // Bounds, not timings: the signals come from another thread.
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        ::kill(getpid(), SIGHUP);
        loop.exec();
        if (received != SIGHUP)
            return 3;
        ::kill(getpid(), SIGTERM);
        QTimer::singleShot(60000, &loop, &QEventLoop::quit);
        loop.exec();
        return 4;
    });
    EXPECT_EQ(exitCode, 128 + SIGTERM);
}

// The programs it starts (the updater, the remote support) take the signals
// as usual: a child inherits the mask of the thread that forks it, and the
// toolkit starts them with none blocked, which the blocking relies on.
TEST(TerminationSignalsBlockedTest, AStartedProgramDoesNotInheritTheBlockedSignals)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString report = folder.filePath(QStringLiteral("blocked"));
    const int exitCode = runInChild([&report] {
        TerminationSignals::blockForTheWholeProgram();
        qint64 pid = 0;
        if (!QProcess::startDetached(QStringLiteral("/bin/sh"),
                                     {QStringLiteral("-c"), QStringLiteral("grep SigBlk /proc/self/status > '%1'").arg(report)},
                                     QString(), &pid))
            return 2;
        return 0;
    });
    ASSERT_EQ(exitCode, 0);
    for (int round = 0; round < 300 && (!QFile::exists(report) || QFile(report).size() == 0); ++round)
        usleep(100000);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "the started program left no report";
    const quint64 mask = QString::fromLatin1(file.readAll()).trimmed().section(QLatin1Char('\t'), 1).toULongLong(nullptr, 16);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        EXPECT_EQ(mask & (quint64{1} << (s - 1)), 0u) << "signal " << s << " blocked in the started program";
}

} // namespace
} // namespace pdv::test
