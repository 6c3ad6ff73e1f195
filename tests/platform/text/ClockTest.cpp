#include "platform/text/Clock.h"
#include "platform/text/ManualClock.h"
#include "platform/text/SystemClock.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#if defined(Q_OS_UNIX)
#include <cstdio>
#include <unistd.h>
#endif

namespace pdv {
namespace {

class ClockTest : public testing::Test {
protected:
    ~ClockTest() override { Clock::setInstance(nullptr); }
};

TEST_F(ClockTest, SetClockGoesToTheInstalledClockWithoutMilliseconds)
{
    ManualClock clock;
    Clock::setInstance(&clock);
    const QDateTime serverTime(QDate(2024, 5, 17), QTime(14, 30, 45, 987));

    EXPECT_TRUE(SetClock(serverTime));
    ASSERT_EQ(clock.clockChanges().size(), 1);
    EXPECT_EQ(clock.clockChanges().first(), QDateTime(QDate(2024, 5, 17), QTime(14, 30, 45)));
    EXPECT_EQ(Clock::instance().now(), QDateTime(QDate(2024, 5, 17), QTime(14, 30, 45)));
    EXPECT_EQ(Clock::instance().today(), QDate(2024, 5, 17));
}

TEST_F(ClockTest, ARefusedChangeIsReportedAndLeavesTheTime)
{
    const QDateTime start(QDate(2024, 1, 2), QTime(8, 0));
    ManualClock clock(start);
    clock.setRefuseChanges(true);
    Clock::setInstance(&clock);

    EXPECT_FALSE(SetClock(QDateTime(QDate(2030, 1, 1), QTime(0, 0))));
    EXPECT_EQ(clock.now(), start);
    EXPECT_EQ(clock.clockChanges().size(), 1);
}

TEST_F(ClockTest, ManualClockMovesOnlyWhenTold)
{
    ManualClock clock(QDateTime(QDate(2024, 12, 31), QTime(23, 59, 30)));
    clock.advanceSeconds(45);
    EXPECT_EQ(clock.now(), QDateTime(QDate(2025, 1, 1), QTime(0, 0, 15)));
    EXPECT_EQ(clock.today(), QDate(2025, 1, 1));
    clock.setNow(QDateTime(QDate(2020, 2, 29), QTime(12, 0)));
    EXPECT_EQ(clock.today(), QDate(2020, 2, 29));
}

TEST_F(ClockTest, WithoutAnInstalledClockTheSystemClockAnswers)
{
    ManualClock clock;
    Clock::setInstance(&clock);
    EXPECT_EQ(&Clock::instance(), &clock);
    Clock::setInstance(nullptr);
    EXPECT_NE(dynamic_cast<SystemClock*>(&Clock::instance()), nullptr);
    EXPECT_LE(qAbs(Clock::instance().now().secsTo(QDateTime::currentDateTime())), 5);
}

#if defined(Q_OS_UNIX)
// Runs in a child process that gives up root first, so the machine's clock
// is never touched: an unprivileged workstation must get false and a logged
// warning, not a crash.
void setClockWithoutPrivilege()
{
    if (geteuid() == 0 && setuid(65534) != 0)
        _exit(2);
    const QDateTime now = QDateTime::currentDateTime();
    const bool changed = SystemClock().setLocalClock(now);
    std::fflush(stderr);
    _exit(changed ? 1 : 0);
}

TEST(SystemClockTest, RefusalIsLoggedAndReportedAsFalse)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(setClockWithoutPrivilege(), testing::ExitedWithCode(0), "pdv\\.clock: Clock not set to");
}
#endif

} // namespace
} // namespace pdv
