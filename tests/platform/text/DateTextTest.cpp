#include "platform/text/DateText.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(DateTextTest, FormatsDayMonthYear)
{
    EXPECT_EQ(FormatDate(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    EXPECT_EQ(FormatDate(QDate(1999, 12, 31)), QStringLiteral("31/12/1999"));
    EXPECT_EQ(FormatDate(QDate()), QString());
    EXPECT_EQ(FormatDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 999))),
              QStringLiteral("05/03/2024 07:08:09"));
    EXPECT_EQ(FormatDateTime(QDateTime()), QString());
}

TEST(DateTextTest, FollowsTheShortDatePictureAndSeparator)
{
    FormatSettings iso;
    iso.shortDateFormat = QStringLiteral("yyyy/mm/dd");
    iso.dateSeparator = u'-';
    EXPECT_EQ(FormatDate(QDate(2024, 3, 5), iso), QStringLiteral("2024-03-05"));
    EXPECT_EQ(ParseDate(QStringLiteral("2024-03-05"), iso), QDate(2024, 3, 5));
    EXPECT_FALSE(ParseDate(QStringLiteral("05/03/2024"), iso).has_value());
}

TEST(DateTextTest, ParsesDates)
{
    const struct {
        const char* text;
        QDate expected;
    } cases[] = {
        {"05/03/2024", QDate(2024, 3, 5)},
        {"5/3/2024", QDate(2024, 3, 5)},
        {" 31/12/1999 ", QDate(1999, 12, 31)},
        {"29/02/2024", QDate(2024, 2, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDate(QString::fromUtf8(c.text)), c.expected);
    }
    for (const char* text : {"31/04/2024", "29/02/2023", "00/01/2024", "05/13/2024", "05/03/24", "05-03-2024",
                             "", "05/03/2024x", "005/03/2024", "05/03/02024", "5/3", "ab/cd/efgh"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDate(QString::fromUtf8(text)).has_value());
    }
}

TEST(DateTextTest, ParsesDateTimes)
{
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"05/03/2024 07:08:09", QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9))},
        {"05/03/2024 7:08", QDateTime(QDate(2024, 3, 5), QTime(7, 8))},
        {"05/03/2024", QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"31/12/2024  23:59:59", QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseDateTime(QString::fromUtf8(c.text)), c.expected);
    }
    for (const char* text : {"05/03/2024 24:00:00", "05/03/2024 12:60", "05/03/2024 12:00:60", "05/03/2024 12",
                             "05/03/202412:00", "31/02/2024 10:00", "05/03/2024 10:00:00 PM"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDateTime(QString::fromUtf8(text)).has_value());
    }
}

TEST(DateTextTest, FormattedDateTimesReadBack)
{
    const QDateTime value(QDate(2023, 11, 30), QTime(18, 45, 3));
    EXPECT_EQ(ParseDateTime(FormatDateTime(value)), value);
    EXPECT_EQ(ParseDate(FormatDate(value.date())), value.date());
}

} // namespace
} // namespace pdv
