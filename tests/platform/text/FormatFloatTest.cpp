#include "platform/text/FormatFloat.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdv {
namespace {

struct PictureCase {
    const char* picture;
    double value;
    const char* expected;
};

TEST(FormatFloatTest, PicturesOfTheProgram)
{
    const PictureCase cases[] = {
        {"#,##0.00", 0, "0,00"},
        {"#,##0.00", 0.5, "0,50"},
        {"#,##0.00", 1234.5, "1.234,50"},
        {"#,##0.00", 1234567.891, "1.234.567,89"},
        {"#,##0.00", -1234.5, "-1.234,50"},
        {"#,##0.00", 999.995, "1.000,00"},
        {"#,##0.00", 0.005, "0,01"},
        {"#,##0.00", -0.005, "-0,01"},
        {"#,##0.00", -0.004, "0,00"},          // rounds to zero: no minus sign
        {"#,##0.00", 1.005, "1,01"},           // the decimal value, not the binary one
        {"#,##0.00", 2.675, "2,68"},
        {"#,##0.00", 1e15, "1.000.000.000.000.000,00"},
        {"#,##0.00", 123.0, "123,00"},
        {"##,##0.00", 12345.678, "12.345,68"},
        {"##,##0.00", 1234567, "1.234.567,00"},
        {"##,##0.00", 5, "5,00"},
        {"##,##0.00", -0.1, "-0,10"},
        {"##0.00", 1234.5, "1234,50"},
        {"##0.00", 0, "0,00"},
        {"##0.00", -7.125, "-7,13"},
        {"#0.00", 0.1, "0,10"},
        {"#0.00", 12345.6, "12345,60"},
        {"0.00", 1.005, "1,01"},
        {"0.00", 1.004, "1,00"},
        {"0.00", -1.005, "-1,01"},
        {"0.00", 1e20, "100000000000000000000,00"},
        {"0.00", 0.125, "0,13"},
        {"0.00", -0.125, "-0,13"},
        {"0.00%", 12.5, "12,50%"},
        {"0.00%", 0, "0,00%"},
        {"0.00%", -3.333, "-3,33%"},
        {"#0%", 7.5, "8%"},
        {"#0%", 0, "0%"},
        {"#0%", 123, "123%"},
        {"0%", 0.4, "0%"},
        {"0%", 0.5, "1%"},
        {"0%", -0.5, "-1%"},
        {"0.000", 1.0005, "1,001"},
        {"0.000", 2, "2,000"},
        {"0.000", -0.0004, "0,000"},
        {"0.000", 1234.5678, "1234,568"},
        {"#,##0", 1234567.5, "1.234.568"},
        {"#,##0", 999, "999"},
        {"#,##0", 1000, "1.000"},
        {"#,##0", -1000, "-1.000"},
        {"#,##0", 0.4, "0"},
        {"#,##0", 100000, "100.000"},
        {"###", 0, ""},
        {"###", 5, "5"},
        {"###", 1234, "1234"},
        {"###", 0.5, "1"},
        {"###", 0.4, ""},
        {"###", -12, "-12"},
        {"00000", 42, "00042"},
        {"00000", 1234567, "1234567"},
        {"00000", 0, "00000"},
        {"00000", -42, "-00042"},
        {"000000", 123, "000123"},
        {"000000", 12.5, "000013"},
        {"000000", 999999.5, "1000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " of " << c.value);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(FormatFloatTest, OptionalDecimalsLiteralsAndSections)
{
    const PictureCase cases[] = {
        {"0.0#", 1.5, "1,5"},
        {"0.0#", 1.25, "1,25"},
        {"0.0#", 1, "1,0"},
        {"0.##", 1, "1"},                      // no decimals left: no separator
        {"#.##", 0.5, ",5"},
        {"#0#.00", 5, "05,00"},                // a "#" after the first "0" acts as "0"
        {"R$ #,##0.00", 1234.5, "R$ 1.234,50"},
        {"R$ #,##0.00", -1, "-R$ 1,00"},       // the minus goes in front of everything
        {"0.00' kg'", 1.5, "1,50 kg"},
        {"\"#\"0", 7, "#7"},                   // quoted placeholders are text
        {"0.00;(0.00);zero", 3, "3,00"},
        {"0.00;(0.00);zero", -5, "(5,00)"},
        {"0.00;(0.00);zero", 0, "zero"},
        {"0.00;(0.00);zero", 0.001, "zero"},
        {"0.00;(0.00);zero", -0.001, "zero"},
        {"0.00;;zero", -5, "-5,00"},           // empty negative section: the first, with a minus
        {"0.00;(0.00)", -0.001, "0,00"},
        {"000-000", 12345, "012-345"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.picture << " of " << c.value);
        EXPECT_EQ(FormatFloat(QString::fromUtf8(c.picture), c.value), QString::fromUtf8(c.expected));
    }
}

TEST(FormatFloatTest, CurrencyUsesItsExactValue)
{
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), Currency::fromUnits(12345678)), QStringLiteral("1.234,57"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), Currency::fromUnits(50)), QStringLiteral("0,01"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), Currency::fromUnits(-50)), QStringLiteral("-0,01"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), Currency::fromUnits(-49)), QStringLiteral("0,00"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.0000"), Currency::fromUnits(std::numeric_limits<qint64>::max())),
              QStringLiteral("922.337.203.685.477,5807"));
    EXPECT_EQ(FormatFloat(QStringLiteral("###"), Currency()), QString());
    EXPECT_EQ(FormatFloat(QString(), Currency::fromCents(150)), QStringLiteral("1,5"));
}

TEST(FormatFloatTest, SeparatorsComeFromTheSettings)
{
    FormatSettings english;
    english.decimalSeparator = u'.';
    english.thousandSeparator = u',';
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.5, english), QStringLiteral("1,234,567.50"));
    EXPECT_EQ(FormatFloat(QStringLiteral("#,##0.00"), 1234567.5), QStringLiteral("1.234.567,50"));
}

TEST(FormatFloatTest, EmptyPictureAndValuesWithoutDigits)
{
    EXPECT_EQ(FormatFloat(QString(), 1234.5), QStringLiteral("1234,5"));
    EXPECT_EQ(FormatFloat(QString(), -0.25), QStringLiteral("-0,25"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::quiet_NaN()), QStringLiteral("NAN"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), std::numeric_limits<double>::infinity()), QStringLiteral("INF"));
    EXPECT_EQ(FormatFloat(QStringLiteral("0.00"), -std::numeric_limits<double>::infinity()), QStringLiteral("-INF"));
}

} // namespace
} // namespace pdv
