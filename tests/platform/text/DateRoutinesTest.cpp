#include "platform/text/DateRoutines.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

QDate d(int year, int month, int day)
{
    return QDate(year, month, day);
}

TEST(DateRoutinesTest, YearOfDate)
{
    EXPECT_EQ(YearOfDate(d(2023, 7, 14)), 2023);
    EXPECT_EQ(YearOfDate(d(1999, 12, 31)), 1999);
}

TEST(DateRoutinesTest, SafeEncodeDateLowersTheDayToTheMonthsLast)
{
    EXPECT_EQ(SafeEncodeDate(2023, 2, 30), d(2023, 2, 28));
    EXPECT_EQ(SafeEncodeDate(2024, 2, 31), d(2024, 2, 29));
    EXPECT_EQ(SafeEncodeDate(1900, 2, 29), d(1900, 2, 28));
    EXPECT_EQ(SafeEncodeDate(2000, 2, 30), d(2000, 2, 29));
    EXPECT_EQ(SafeEncodeDate(2023, 4, 31), d(2023, 4, 30));
    EXPECT_EQ(SafeEncodeDate(2023, 1, 31), d(2023, 1, 31));
    EXPECT_EQ(SafeEncodeDate(2023, 6, 1), d(2023, 6, 1));
    // No day can be found in these: a null date rather than a loop without end.
    EXPECT_FALSE(SafeEncodeDate(2023, 13, 1).isValid());
    EXPECT_FALSE(SafeEncodeDate(2023, 0, 1).isValid());
    EXPECT_FALSE(SafeEncodeDate(2023, 2, 0).isValid());
}

TEST(DateRoutinesTest, AddOneMonth)
{
    const struct {
        QDate from, expected;
    } cases[] = {
        {d(2023, 5, 10), d(2023, 6, 10)},
        {d(2023, 1, 31), d(2023, 2, 28)},
        {d(2024, 1, 31), d(2024, 2, 29)},
        {d(2023, 3, 31), d(2023, 4, 30)},
        {d(2023, 12, 15), d(2024, 1, 15)},
        {d(2023, 12, 31), d(2024, 1, 31)},
        {d(2024, 2, 29), d(2024, 3, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(AddOneMonth(c.from), c.expected);
    }
}

TEST(DateRoutinesTest, FirstDayOfMonth)
{
    EXPECT_EQ(FirstDayOfMonth(false, d(2024, 6, 15)), d(2024, 6, 1));
    EXPECT_EQ(FirstDayOfMonth(true, d(2024, 6, 15)), d(2024, 6, 3));  // June 2024 starts on a Saturday
    EXPECT_EQ(FirstDayOfMonth(true, d(2024, 9, 30)), d(2024, 9, 2));  // September 2024 on a Sunday
    EXPECT_EQ(FirstDayOfMonth(true, d(2024, 7, 20)), d(2024, 7, 1));  // July 2024 on a Monday
    EXPECT_EQ(FirstDayOfMonth(false, d(2024, 9, 30)), d(2024, 9, 1));
}

TEST(DateRoutinesTest, LastDayOfMonth)
{
    EXPECT_EQ(LastDayOfMonth(false, d(2024, 2, 10)), d(2024, 2, 29));
    EXPECT_EQ(LastDayOfMonth(false, d(2023, 2, 10)), d(2023, 2, 28));
    EXPECT_EQ(LastDayOfMonth(false, d(2024, 12, 5)), d(2024, 12, 31));
    EXPECT_EQ(LastDayOfMonth(true, d(2024, 3, 1)), d(2024, 3, 29));   // 31 March 2024 is a Sunday
    EXPECT_EQ(LastDayOfMonth(true, d(2024, 8, 1)), d(2024, 8, 30));   // 31 August 2024 is a Saturday
    EXPECT_EQ(LastDayOfMonth(true, d(2024, 5, 1)), d(2024, 5, 31));   // 31 May 2024 is a Friday
    EXPECT_EQ(LastDayOfMonth(false, d(2024, 3, 1)), d(2024, 3, 31));
}

TEST(DateRoutinesTest, TimeToMinutes)
{
    const struct {
        const char* text;
        int minutes;
    } cases[] = {
        {"5:30", 330},
        {"123:05", 7385},
        {"  5:30", 330},
        {" 05:30", 330},
        {"0:00", 0},
        {"0:59", 59},
        {"530", 0},        // no colon
        {"", 0},
        {"ab:cd", 0},
        {"5:3", 0},
        {":30", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TimeToMinutes(QString::fromUtf8(c.text)), c.minutes);
    }
}

TEST(DateRoutinesTest, MinutesToTime)
{
    const struct {
        double minutes;
        const char* text;
    } cases[] = {
        {330, " 05:30"},   // one hour digit: " 0" in front of the trimmed text
        {0, " 00:00"},
        {1, " 00:01"},
        {59, " 00:59"},
        {60, " 01:00"},
        {630, " 10:30"},
        {1439, " 23:59"},
        {6000, "100:00"},
        {-90, " -1:30"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minutes);
        EXPECT_EQ(MinutesToTime(c.minutes), QString::fromUtf8(c.text));
    }
}

TEST(DateRoutinesTest, EveryMinuteOfTwoDaysReadsBack)
{
    // The 1.666666 constant must never lose a minute to binary rounding.
    for (int minutes = 0; minutes < 2 * 24 * 60; ++minutes)
        ASSERT_EQ(TimeToMinutes(MinutesToTime(minutes)), minutes) << MinutesToTime(minutes).toStdString();
}

} // namespace
} // namespace pdv
