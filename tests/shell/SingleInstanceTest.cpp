/*
 * Checks the guard through which a later copy of the program finds the open one and brings it
 * forward, first between two guard objects and then against the real main window. One guard
 * listens under a window class name; another built with the same name asks whether it is running
 * and calls it, and the call arrives as a signal once events are processed.
 */
#include "ShellFixture.h"

#include "shell/SingleInstance.h"

#include <QSignalSpy>
#include <QTimer>

namespace pdv::test {
namespace {

constexpr int kPatienceMs = 5000;

// In process 4242 the argument "guard" gives TfrmPDV-guard-4242, so neither another test nor
// another run shares the name.
QString uniqueClass(const char* test)
{
    return QStringLiteral("TfrmPDV-%1-%2").arg(QLatin1String(test)).arg(QCoreApplication::applicationPid());
}

TEST(SingleInstanceGuard, ASecondCopySeesTheFirstAndReachesIt)
{
    const QString windowClass = uniqueClass("guard");
    SingleInstance first(windowClass);
    SingleInstance second(windowClass);
    EXPECT_FALSE(second.isRunning());
    EXPECT_FALSE(second.activateRunning());

    ASSERT_TRUE(first.listen());
    QSignalSpy activations(&first, &SingleInstance::activationRequested);
    EXPECT_TRUE(second.isRunning());
    // The copy the user chose to open anyway does not take the name over.
    EXPECT_FALSE(second.listen());
    EXPECT_FALSE(SingleInstance(uniqueClass("other")).isRunning());

    EXPECT_TRUE(second.activateRunning());
    EXPECT_TRUE(activations.wait(kPatienceMs));
    EXPECT_EQ(activations.count(), 1);
}

class MainWindowGuardTest : public ShellFixture {
protected:
    MainWindowGuardTest() { withDemoShop = false; }
};

TEST_F(MainWindowGuardTest, TheMainWindowAnswersALaterCopy)
{
    window->show();
    // Stopped here so that the last check can tell whether being brought forward starts the login
    // again.
    window->tmrLogin()->stop();
    window->showMinimized();
    ASSERT_TRUE(window->isMinimized());

    const SingleInstance later(windowClass());
    ASSERT_TRUE(later.isRunning());
    ASSERT_TRUE(later.activateRunning());
    // Each wait lets the event loop handle the request; 5000 / 10 allows up to 500 of them.
    for (int i = 0; i < kPatienceMs / 10 && window->isMinimized(); ++i)
        QTest::qWait(10);

    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(window->isVisible());
    // Brought forward, not shown anew: no second login.
    EXPECT_FALSE(window->tmrLogin()->isActive());
}

TEST_F(MainWindowGuardTest, TheGuardEndsWithTheWindow)
{
    EXPECT_TRUE(SingleInstance(windowClass()).isRunning());
    window.reset();
    EXPECT_FALSE(SingleInstance(windowClass()).isRunning());
}

} // namespace
} // namespace pdv::test
