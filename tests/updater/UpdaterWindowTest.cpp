/*
 * Runs the updater window over a session in this process and the fixture's local server, once to
 * the end and once with a transfer cut short. Each test publishes the release and its signature
 * first, then builds the session and the window on it, catches error texts in a list, shows the
 * window and lets the event loop run until an outcome arrives. Only then are the window's last
 * state and the folder's files compared.
 */
#include "ReleaseFolder.h"

#include "updater/UpdateSession.h"
#include "updater/frmUpdater.h"

#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTest>

namespace pdv::test {
namespace {

// The window over a session of this process, on a Brazilian workstation.
class UpdaterWindowTest : public ReleaseFolder {
protected:
    void SetUp() override
    {
        ReleaseFolder::SetUp();
        // Saved before the change below, so that TearDown can put back what the process had.
        m_savedLocale = QLocale();
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
    }
    void TearDown() override { QLocale::setDefault(m_savedLocale); }

    updater::UpdateSession::Options options() const
    {
        // Dereferenced without a check, which relies on pdv being a name that fromArgument takes.
        return {*updater::ModuleFile::fromArgument(QStringLiteral("pdv"), folder()),
                updater::UpdaterSettings::read(folder()), std::chrono::milliseconds(10)};
    }

private:
    QLocale m_savedLocale;
};

TEST_F(UpdaterWindowTest, AFileOfOneMegabyteEndsShowingItAndAHundredPercent)
{
    publishSigned(newProgram(1048576));
    updater::UpdateSession session(options());
    updater::frmUpdater window(session);
    QStringList errors;
    window.showError = [&](const QString& text) { errors << text; };
    bool succeeded = false;
    QObject::connect(&session, &updater::UpdateSession::succeeded, [&] { succeeded = true; });

    window.show();

    // Either outcome ends the wait, so a failed update is reported at once and not after thirty
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return succeeded || !errors.isEmpty(); }, 30000));
    EXPECT_TRUE(errors.isEmpty()) << session.failureReason().toStdString();
    EXPECT_EQ(window.lblProgresso()->text(), QStringLiteral("Baixando pdv - 1,000 KBs"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("100% concluído"));
    EXPECT_EQ(window.ProgressBar()->value(), 1048576);
    EXPECT_EQ(window.ProgressBar()->maximum(), 1048576);
    EXPECT_EQ(window.lblProgresso()->alignment() & Qt::AlignHCenter, Qt::AlignHCenter);
    EXPECT_EQ(window.size(), QSize(226, 60));
    EXPECT_FALSE(window.isVisible()); // closed after starting the new program
    // The new program is a process of its own, and its file may appear only after the window has
    // closed.
    EXPECT_TRUE(QTest::qWaitFor([&] { return QFile::exists(folderFile("nova-iniciada.txt")); }, 10000));
}

TEST_F(UpdaterWindowTest, ACutTransferShowsHowFarItGotThenTheErrorAndCloses)
{
    const QByteArray release = newProgram(1000000);
    // The body stops after 600000 of its 1000000 bytes.
    server.publish(QStringLiteral("/pdv"), LocalUpdateServer::Resource{release, 200, "application/octet-stream", -1, 600000});
    // The signature fits the complete release, so the cut transfer is the only thing wrong here.
    server.publish(QStringLiteral("/pdv.sig"), sign(release, QStringLiteral("pdv")));
    updater::UpdateSession session(options());
    updater::frmUpdater window(session);
    QStringList errors;
    window.showError = [&](const QString& text) {
        errors << text;
        // Shown while the window still tells the progress.
        EXPECT_TRUE(window.isVisible());
    };

    window.show();

    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.isEmpty(); }, 30000));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Erro ao atualizar pdv")});
    EXPECT_FALSE(window.isVisible());
    EXPECT_NE(window.windowTitle(), QStringLiteral("100% concluído"));
    EXPECT_LT(window.ProgressBar()->value(), 1000000);
    // A transfer that fails must leave the folder as it was: the old program byte for byte, and no
    // backup beside it.
    EXPECT_EQ(readFile(folderFile("pdv")), originalProgram());
    EXPECT_FALSE(QFile::exists(folderFile("pdv.old")));
}

} // namespace
} // namespace pdv::test
