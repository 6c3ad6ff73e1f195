/*
 * Checks how the remote support program is found and started, and what the cashier sees when there
 * is none. The tests write a small shell script into the program folder or into a search path of
 * their own, then look for it with FindProgram or trigger the menu entry. The marker file written
 * by the script is the proof that it ran.
 */
#include "ShellFixture.h"

#include "shell/RemoteSupport.h"

#include <QDir>
#include <QFileInfo>

namespace pdv::test {
namespace {

constexpr int kPatienceMs = 10000;

// A search path of the test's own, so that a support program installed on
// the machine is never found.
class RemoteSupportTest : public ShellFixture {
protected:
    // Set in the constructor because ShellFixture::SetUp reads it to decide whether to load the
    // demo shop.
    RemoteSupportTest() { withDemoShop = false; }

    void SetUp() override
    {
        ShellFixture::SetUp();
        m_savedPath = qgetenv("PATH");
        qputenv("PATH", searchPath.path().toUtf8());
    }
    void TearDown() override
    {
        qputenv("PATH", m_savedPath);
        ShellFixture::TearDown();
    }

    // A "remoto" in `folder` that leaves `marker` behind when it runs.
    static QString install(const QString& folder, const QString& marker)
    {
        const QString path = folder + QStringLiteral("/remoto");
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\necho iniciado > '" + marker.toUtf8() + "'\n");
        file.close();
        // The script is started as a program, which needs the owner's execute permission.
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QTemporaryDir searchPath;

private:
    QByteArray m_savedPath;
};

TEST_F(RemoteSupportTest, TheProgramBesideThePointOfSaleComesFirst)
{
    const QString exeDir = programFolder.path() + QLatin1Char('/');
    EXPECT_EQ(RemoteSupport::FindProgram(exeDir), QString());

    const QString onPath = install(searchPath.path(), QStringLiteral("x"));
    EXPECT_EQ(QFileInfo(RemoteSupport::FindProgram(exeDir)).canonicalFilePath(), QFileInfo(onPath).canonicalFilePath());

    // The copy on the search path stays in place, so this shows which of the two wins and not just
    // that either can be found.
    const QString beside = install(programFolder.path(), QStringLiteral("x"));
    EXPECT_EQ(QFileInfo(RemoteSupport::FindProgram(exeDir)).canonicalFilePath(), QFileInfo(beside).canonicalFilePath());
}

TEST_F(RemoteSupportTest, TheMenuEntryStartsTheProgram)
{
    const QString marker = programFolder.path() + QStringLiteral("/iniciado.txt");
    install(programFolder.path(), marker);

    entry("mnuSuporteRemoto")->trigger();

    // The script runs in its own process, so its marker is polled for: 10000 / 20 allows up to 500
    // waits of 20 ms, about ten seconds.
    for (int i = 0; i < kPatienceMs / 20 && !QFile::exists(marker); ++i)
        QTest::qWait(20);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(RemoteSupportTest, WithoutTheProgramTheCashierIsTold)
{
    entry("mnuSuporteRemoto")->trigger();

    EXPECT_EQ(dialogs.texts(), QStringList{RemoteSupport::NotInstalledMessage});
}

} // namespace
} // namespace pdv::test
