#include "ShellFixture.h"

#include "platform/ui/TerminationSignals.h"

#include <QProcess>
#include <QSignalSpy>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace pdv::test {
namespace {

// A point of sale with a sale on screen is sent a termination signal (a
// desktop logout, a shutdown, Ctrl+C): it closes as "Sair" would, the sale
// waiting with its items, and the shop starts cleanly afterwards.
class ProgramSignalCloseTest : public ShellFixture, public ::testing::WithParamInterface<int> {
protected:
    // Demo products "00001" and "00002".
    static QStringList products() { return {QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00001")}; }
};

TEST_P(ProgramSignalCloseTest, TheProgramClosesAsSairWithTheSaleWaitingWithItsItems)
{
    const int signal = GetParam();
    // The embedded engine lets one process at a time hold the database.
    sistema->connection().close();

    QProcess worker;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    worker.setProcessEnvironment(environment);
    worker.start(QStringLiteral(PDV_SIGNAL_WORKER), QStringList{db->path(), programFolder.path()} + products());
    ASSERT_TRUE(worker.waitForStarted());
    QByteArray out;
    while (!out.contains('\n') && worker.waitForReadyRead(120000))
        out += worker.readAllStandardOutput();
    ASSERT_TRUE(out.startsWith("ready ")) << out.toStdString() << worker.readAllStandardError().toStdString();
    const int sale = out.mid(6).trimmed().toInt();

    ASSERT_EQ(::kill(static_cast<pid_t>(worker.processId()), signal), 0);
    ASSERT_TRUE(worker.waitForFinished(60000)) << "the program did not end after the signal";
    out += worker.readAllStandardOutput();
    EXPECT_EQ(worker.exitStatus(), QProcess::NormalExit) << "killed by the signal instead of closing";
    EXPECT_EQ(worker.exitCode(), 0);
    EXPECT_TRUE(out.trimmed().endsWith("closed")) << out.toStdString() << worker.readAllStandardError().toStdString();

    // A clean start afterwards: the database opens, the sale waits with
    // every item posted (the same product twice is one item of 2).
    ASSERT_TRUE(sistema->connection().open());
    EXPECT_EQ(value(QStringLiteral("SELECT TP_SITUACAO FROM STR_VENDAS WHERE ID_VENDA = ?"), {sale}).toString(),
              QStringLiteral("A"));
    EXPECT_EQ(value(QStringLiteral("SELECT COUNT(*) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"), {sale}).toInt(), 2);
    EXPECT_DOUBLE_EQ(value(QStringLiteral("SELECT SUM(NR_QUANTIDADE) FROM STR_VENDAS_PRODUTOS WHERE ID_VENDA = ?"),
                           {sale})
                         .toDouble(),
                     3.0);
    EXPECT_TRUE(dialogs.shown().empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, ProgramSignalCloseTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

// The first signal reaches the event loop; a second one, while the close
// it asked for runs, ends the process at once with the signal's exit code.
TEST(TerminationSignalsTest, TheFirstSignalReachesTheLoopAndASecondEndsAtOnce)
{
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        TerminationSignals termination;
        int received = 0;
        QObject::connect(&termination, &TerminationSignals::requested, [&received](int s) { received = s; });
        if (!termination.install())
            _exit(2);
        ::raise(SIGTERM);
        for (int round = 0; round < 100 && received == 0; ++round)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        if (received != SIGTERM)
            _exit(3);
        ::raise(SIGHUP); // the close "hangs": the second signal ends it
        _exit(4);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by the signal itself, not by our handler";
    EXPECT_EQ(WEXITSTATUS(status), 128 + SIGHUP);
}

} // namespace
} // namespace pdv::test
