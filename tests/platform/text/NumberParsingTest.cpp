#include "platform/text/NumberParsing.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(NumberParsingTest, ReadsNumbersAsTypedAndShown)
{
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"1.234,56", 1234.56},
        {"12,5", 12.5},
        {"12.5", 12.5},                 // a typed point is the decimal point
        {"1.234", 1.234},               // ...also when it could be a group
        {"1.234.567", 1234567},         // several points are groups
        {"1.234.567,89", 1234567.89},
        {" -3 ", -3},
        {"+3", 3},
        {",5", 0.5},
        {".5", 0.5},
        {"5,", 5},
        {"0", 0},
        {"-0,001", -0.001},
        {"007", 7},
        {"123.456.789.012,3456", 123456789012.3456},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = ParseDouble(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(*value, c.expected);
    }
}

TEST(NumberParsingTest, RefusesWhatIsNotANumber)
{
    for (const char* text : {"", "   ", "-", "+", ",", ".", "abc", "12a", "1,2,3", "12.34,5", "1.2345,0",
                             "1.234.56", "1 234", "1e3", "1,2.3", ".1.2", "1..2", "--1", "R$ 5", "5-", "١٢"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(ParseDouble(QString::fromUtf8(text)).has_value());
        EXPECT_FALSE(ParseCurrency(QString::fromUtf8(text)).has_value());
    }
    EXPECT_FALSE(ParseDouble(QStringLiteral("1") + QString(400, u'0')).has_value());
    EXPECT_EQ(ParseDouble(QStringLiteral("x")).value_or(-1), -1);
}

TEST(NumberParsingTest, CurrencyIsReadExactlyAndRoundedToFourPlaces)
{
    const struct {
        const char* text;
        qint64 units;
    } cases[] = {
        {"1.234,56785", 12345679},
        {"1.234,56784", 12345678},
        {"-0,00005", -1},
        {"0,00004", 0},
        {"12.5", 125000},
        {"0,1", 1000},
        {"922.337.203.685.477,5807", 9223372036854775807},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto value = ParseCurrency(QString::fromUtf8(c.text));
        ASSERT_TRUE(value.has_value());
        EXPECT_EQ(value->units(), c.units);
    }
    EXPECT_FALSE(ParseCurrency(QStringLiteral("922337203685477,5808")).has_value());
    EXPECT_FALSE(ParseCurrency(QStringLiteral("99999999999999999999")).has_value());
}

TEST(NumberParsingTest, SeparatorsComeFromTheSettings)
{
    FormatSettings english;
    english.decimalSeparator = u'.';
    english.thousandSeparator = u',';
    EXPECT_EQ(ParseDouble(QStringLiteral("1,234.5"), english), 1234.5);
    EXPECT_EQ(ParseDouble(QStringLiteral("1.5"), english), 1.5);
    EXPECT_FALSE(ParseDouble(QStringLiteral("1.234,5"), english).has_value());
}

} // namespace
} // namespace pdv
