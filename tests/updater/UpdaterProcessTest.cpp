/*
 * Runs the real updater program in a temporary program folder against a local update service, and
 * judges it by the files left, the paths requested and its log. A successful or silently refused
 * run ends by itself, so those tests wait for the process to finish. A failed update leaves a
 * message box open, so those tests watch the log through logShows() and then kill the process. One
 * QProcess and one log are shared by all runs within a test, and both have to be reset between
 * runs.
 */
#include "ReleaseFolder.h"

#include <QFileInfo>
#include <QProcessEnvironment>
#include <QTest>

namespace pdv::test {
namespace {

// The line the updater logs as it shows its error box.
const QString kFailure = QStringLiteral("message: Erro ao atualizar pdv");

// The built updater copied into the program folder, started there as the
// point of sale starts it: its own file, one argument, the window off screen.
class UpdaterProcessTest : public ReleaseFolder {
protected:
    void SetUp() override
    {
        ReleaseFolder::SetUp();
        // A skip or a fatal assertion in the base SetUp() returns only from that function. Without
        // this check the code would go on with a folder that was not prepared.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(QFile::copy(QStringLiteral(PDV_UPDATER_PROGRAM), folderFile("updater")));
        QFile(folderFile("updater")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A test that ends on the message box leaves the updater running. It is stopped here, before
    // the fixture's temporary folders are removed.
    void TearDown() override
    {
        if (updater.state() != QProcess::NotRunning) {
            updater.kill();
            updater.waitForFinished(10000);
        }
    }

    // The offscreen platform lets the message box open on a machine without a display. The
    // assertion on the start leaves only this helper, so the tests' own checks have to catch an
    // updater that never ran.
    void startUpdater(const QStringList& arguments)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        updater.setProcessEnvironment(environment);
        // Started from elsewhere: the files it touches are its folder's.
        updater.setWorkingDirectory(maker.path());
        updater.start(folderFile("updater"), arguments);
        ASSERT_TRUE(updater.waitForStarted(10000));
    }

    // Waits for the updater's log to show `text`; the error box then waits
    // for a click nobody makes.
    bool logShows(const QString& text)
    {
        // Each read hands out only the new bytes, so they are collected in log, where a text split
        // over two reads is still found. Waiting also stops when the process ends, and the last
        // test of log then decides between found and ended without it.
        return QTest::qWaitFor(
            [&] {
                log += QString::fromUtf8(updater.readAllStandardError());
                return log.contains(text) || updater.state() == QProcess::NotRunning;
            },
            60000)
               && log.contains(text);
    }

    QProcess updater;
    QString log;
};

TEST_F(UpdaterProcessTest, AGoodUpdateReplacesTheFileKeepsTheBackupAndStartsTheNewProgram)
{
    // The release is a working script padded to 1,000,000 bytes, so the test can both compare a
    // large file and see the new program run.
    const QByteArray release = newProgram(1000000);
    publishSigned(release);
    // A backup left by an earlier update does not stand in the way.
    writeFile(folderFile("pdv.old"), "#!/bin/sh\necho anterior\n", true);

    startUpdater({QStringLiteral("pdv")});

    ASSERT_TRUE(updater.waitForFinished(60000));
    EXPECT_EQ(updater.exitCode(), 0) << updater.readAllStandardError().toStdString();
    // Compared inside EXPECT_TRUE, so that a mismatch does not print a million bytes.
    EXPECT_TRUE(readFile(folderFile("pdv")) == release);
    // The backup has to hold the program just replaced, not the "anterior" script placed there
    // before.
    EXPECT_EQ(readFile(folderFile("pdv.old")), originalProgram());
    EXPECT_TRUE(QFileInfo(folderFile("pdv")).isExecutable());
    // The new program runs as a process of its own and may write its file after the updater has
    // ended, hence the wait of up to 10 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folderFile("nova-iniciada.txt")); }, 10000))
        << "the new program was not started";
    // The exact list also proves the order and that nothing is fetched twice: the program first,
    // then its signature.
    EXPECT_EQ(server.requestedPaths(), (QStringList{QStringLiteral("/pdv"), QStringLiteral("/pdv.sig")}));
    EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("nova-iniciada.txt"), QStringLiteral("pdv"),
                                            QStringLiteral("pdv.old"), QStringLiteral("updater"),
                                            QStringLiteral("updater.ini"), QStringLiteral("updater.pem")}));
}

TEST_F(UpdaterProcessTest, AFailedUpdateLeavesTheProgramAsItWasAndSaysSo)
{
    const QByteArray release = newProgram(1000000);
    const QByteArray signature = sign(release, QStringLiteral("pdv"));
    // Same file, signed by another key, or signed under another name.
    ASSERT_TRUE(runTool({QStringLiteral("new-key"), makerFile("outra.pem"), makerFile("outra.pub")}));
    const QByteArray foreignSignature = sign(release, QStringLiteral("pdv"), makerFile("outra.pem"));
    // Same bytes and the right key, but signed as "remoto". Its refusal shows that a signature is
    // tied to the file name, so one program's release cannot be served as another's.
    const QByteArray otherNameSignature = sign(release, QStringLiteral("remoto"));

    using Resource = LocalUpdateServer::Resource;
    // An empty optional means that path is not published at all. In "signature of other bytes" the
    // file is 999,999 bytes plus "x", as long as the signed release, so a check of size alone
    // would not catch it. left(63) keeps only the first 63 bytes of a valid signature.
    const struct {
        const char* name;
        std::optional<Resource> file;
        std::optional<Resource> sig;
    } cases[] = {
        {"transfer cut at 600 000 of 1 000 000 bytes", Resource{release, 200, "application/octet-stream", -1, 600000},
         Resource{signature}},
        {"wrong signature", Resource{release}, Resource{foreignSignature}},
        {"signature of another file name", Resource{release}, Resource{otherNameSignature}},
        {"signature of other bytes", Resource{newProgram(999999) + "x"}, Resource{signature}},
        {"truncated signature", Resource{release}, Resource{signature.left(63)}},
        {"missing signature", Resource{release}, std::nullopt},
        {"file not found (404)", std::nullopt, Resource{signature}},
        {"server stops answering", Resource{release, 200, "application/octet-stream", -1, -1, 300000},
         Resource{signature}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new service for each case starts with nothing published, so a file from the previous
        // case cannot fill in for one meant to be missing. Its address is new as well, which is
        // why the ini is written again.
        LocalUpdateServer service;
        writeIni(QStringLiteral("Url=%1/\nTempoLimite=2\n").arg(service.address()));
        if (c.file)
            service.publish(QStringLiteral("/pdv"), *c.file);
        if (c.sig)
            service.publish(QStringLiteral("/pdv.sig"), *c.sig);
        // Without this the failure line of the previous case would satisfy logShows() at once.
        log.clear();

        startUpdater({QStringLiteral("pdv")});

        EXPECT_TRUE(logShows(kFailure)) << log.toStdString();
        EXPECT_EQ(updater.state(), QProcess::Running); // the message waits for the cashier
        EXPECT_EQ(readFile(folderFile("pdv")), originalProgram());
        // Running the program, besides comparing its bytes, shows that it also kept its permission
        // to execute.
        EXPECT_EQ(runProgram(), QByteArray("original\n"));
        EXPECT_FALSE(QFile::exists(folderFile("nova-iniciada.txt")));
        // Nothing left behind: no partial download, no backup.
        EXPECT_EQ(folderEntries(), (QStringList{QStringLiteral("pdv"), QStringLiteral("updater"),
                                                QStringLiteral("updater.ini"), QStringLiteral("updater.pem")}));
        // The same QProcess serves the next case and cannot start a program while one is still
        // running.
        updater.kill();
        updater.waitForFinished(10000);
    }
}

TEST_F(UpdaterProcessTest, WithoutItsPublicKeyNothingIsFetched)
{
    // The release is complete and rightly signed, so the missing key is the one reason to fail.
    // The empty request list shows the key is looked for before any download.
    publishSigned(newProgram(1000));
    QFile::remove(folderFile("updater.pem"));

    startUpdater({QStringLiteral("pdv")});

    EXPECT_TRUE(logShows(kFailure)) << log.toStdString();
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_EQ(readFile(folderFile("pdv")), originalProgram());
}

TEST_F(UpdaterProcessTest, OnlyAPlainFileNameOfItsFolderIsUpdated)
{
    // With a valid release on offer, a name wrongly accepted as "pdv" would show up as a request
    // or a changed file.
    publishSigned(newProgram(1000));
    for (const char* argument : {"", "../pdv", "/bin/sh", "sub/pdv", ".pdv", "pdv\nx"}) {
        SCOPED_TRACE(argument);
        startUpdater({QString::fromUtf8(argument)});
        // A message box would keep the process alive until the timeout, so ending by itself shows
        // that none was opened.
        ASSERT_TRUE(updater.waitForFinished(30000)); // ends at once, without a window
        EXPECT_EQ(updater.exitCode(), 0);
    }
    // Exit code 0 is also what a successful update gives, so it does not prove a refusal. The
    // request list does, and being checked after the loop it covers all six arguments.
    EXPECT_TRUE(server.requestedPaths().isEmpty());
    EXPECT_EQ(readFile(folderFile("pdv")), originalProgram());
}

} // namespace
} // namespace pdv::test
