#include "platform/text/CentRound.h"
#include "platform/text/Currency.h"

#include <gtest/gtest.h>

#include <limits>

namespace pdv {
namespace {

Currency units(qint64 value)
{
    return Currency::fromUnits(value);
}

constexpr qint64 MaxUnits = std::numeric_limits<qint64>::max();
constexpr qint64 MinUnits = std::numeric_limits<qint64>::min();

TEST(CurrencyTest, FromDoubleRoundsTheShortestDecimalHalfAwayFromZero)
{
    const struct {
        double value;
        qint64 expected;
    } cases[] = {
        {1.005, 10050},            // binary 1.00499999... is still 1.0050
        {0.1 + 0.2, 3000},         // 0.30000000000000004
        {2.675, 26750},
        {1.00005, 10001},          // the half goes up...
        {-1.00005, -10001},        // ...and down for negatives
        {1.00004999, 10000},
        {-0.00004, 0},
        {0.0, 0},
        {-0.0, 0},
        {123456789.12345, 1234567891235},
        {19.99, 199900},
        {1e-300, 0},
        {922337203685477.0, 9223372036854770000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(Currency::fromDouble(c.value).units(), c.expected);
    }
}

TEST(CurrencyTest, FromDoubleOutsideTheRangeSaturatesAndNanIsZero)
{
    EXPECT_EQ(Currency::fromDouble(1e300).units(), MaxUnits);
    EXPECT_EQ(Currency::fromDouble(-1e300).units(), MinUnits);
    EXPECT_EQ(Currency::fromDouble(std::numeric_limits<double>::infinity()).units(), MaxUnits);
    EXPECT_EQ(Currency::fromDouble(-std::numeric_limits<double>::infinity()).units(), MinUnits);
    EXPECT_EQ(Currency::fromDouble(std::numeric_limits<double>::quiet_NaN()).units(), 0);
}

TEST(CurrencyTest, ToDoubleGivesTheNearestDoubleSoDatabaseValuesRoundTrip)
{
    EXPECT_EQ(units(10050).toDouble(), 1.005);
    EXPECT_EQ(units(-1).toDouble(), -0.0001);
    EXPECT_EQ(Currency::fromCents(12345).toDouble(), 123.45);
    for (double value : {0.1, 19.99, 1234567.8912, -0.3333, 99999999.9999})
        EXPECT_EQ(Currency::fromDouble(value).toDouble(), value) << value;
}

TEST(CurrencyTest, SumsAreExact)
{
    Currency total;
    const Currency tenCents = Currency::fromDouble(0.1);
    for (int i = 0; i < 10; ++i)
        total += tenCents;
    EXPECT_EQ(total, Currency::fromCents(100));
    total -= Currency::fromDouble(0.3);
    EXPECT_EQ(total, Currency::fromDouble(0.7));
    EXPECT_EQ(-total, Currency::fromDouble(-0.7));
    EXPECT_EQ(Currency::fromCents(150) + Currency::fromCents(-200), Currency::fromCents(-50));
    EXPECT_EQ(Currency::fromCents(150) - Currency::fromCents(200), Currency::fromCents(-50));
}

TEST(CurrencyTest, ComparesByValue)
{
    EXPECT_LT(Currency::fromCents(-1), Currency());
    EXPECT_GT(units(1), Currency());
    EXPECT_EQ(Currency::fromDouble(2.5), Currency::fromCents(250));
    EXPECT_NE(units(25001), Currency::fromCents(250));
    EXPECT_LE(Currency::fromCents(250), Currency::fromCents(250));
}

TEST(CurrencyTest, ProductOfAmountsIsRoundedToFourPlaces)
{
    const struct {
        qint64 a, b, expected;
    } cases[] = {
        {15000, 25000, 37500},         // 1.5 * 2.5 = 3.75
        {3333, 30000, 9999},           // 0.3333 * 3
        {12345, 12345, 15240},         // 1.52399025
        {-12345, 12345, -15240},
        {-12345, -12345, 15240},
        {1, 5000, 1},                  // 0.00005: half away from zero
        {-1, 5000, -1},
        {1, 4999, 0},
        {9000000000000, 100000000, 90000000000000000}, // 900 million * 10000
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " * " << c.b);
        EXPECT_EQ((units(c.a) * units(c.b)).units(), c.expected);
    }
}

TEST(CurrencyTest, ProductBeyondTheRangeSaturates)
{
    const Currency trillion = Currency::fromDouble(1e12);
    EXPECT_EQ((trillion * Currency::fromDouble(1e6)).units(), MaxUnits);
    EXPECT_EQ((trillion * Currency::fromDouble(-1e6)).units(), MinUnits);
    EXPECT_EQ((Currency::fromCents(100) * 1e20).units(), MaxUnits);
}

TEST(CurrencyTest, AmountTimesQuantityUsesTheQuantitysDecimalValue)
{
    const struct {
        double amount, quantity, expected;
    } cases[] = {
        {19.99, 3, 59.97},
        {10.00, 0.1, 1.0},
        {33.3333, 0.5, 16.6667},       // 16.66665 rounds away from zero
        {-33.3333, 0.5, -16.6667},
        {2.49, 1.235, 3.0752},         // 3.07515
        {0.01, 0.333, 0.0033},
        {100, -2, -200},
        {-100, -0.25, 25},
        {1, 1e-30, 0},
        {5, 0, 0},
        {0.0001, 1e15, 100000000000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " * " << c.quantity);
        EXPECT_EQ(Currency::fromDouble(c.amount) * c.quantity, Currency::fromDouble(c.expected));
        EXPECT_EQ(c.quantity * Currency::fromDouble(c.amount), Currency::fromDouble(c.expected));
    }
}

TEST(CurrencyTest, AmountDividedByQuantityIsRoundedToFourPlaces)
{
    const struct {
        double amount, divisor, expected;
    } cases[] = {
        {100, 3, 33.3333},
        {200, 3, 66.6667},
        {-100, 3, -33.3333},
        {-200, -3, 66.6667},
        {10, 0.3, 33.3333},
        {1, 1e-10, 10000000000},
        {0.0001, 2, 0.0001},           // 0.00005: half away from zero
        {1, 1e30, 0},
        {7, 0, 0},                     // division by zero gives zero
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.amount << " / " << c.divisor);
        EXPECT_EQ(Currency::fromDouble(c.amount) / c.divisor, Currency::fromDouble(c.expected));
    }
    EXPECT_EQ((Currency::fromDouble(1e14) / 1e-10).units(), MaxUnits);
}

TEST(CurrencyTest, RatioOfAmounts)
{
    EXPECT_DOUBLE_EQ(Currency::fromCents(2500) / Currency::fromCents(10000), 0.25);
    EXPECT_DOUBLE_EQ(Currency::fromCents(-100) / Currency::fromCents(300), -1.0 / 3.0);
    EXPECT_EQ(Currency::fromCents(100) / Currency(), 0.0);
}

TEST(CurrencyTest, PlainStringShowsFourPlaces)
{
    EXPECT_EQ(units(-12345600).toPlainString(), QStringLiteral("-1234.5600"));
    EXPECT_EQ(units(1).toPlainString(), QStringLiteral("0.0001"));
    EXPECT_EQ(units(-5000).toPlainString(), QStringLiteral("-0.5000"));
    EXPECT_EQ(Currency().toPlainString(), QStringLiteral("0.0000"));
    EXPECT_EQ(units(MinUnits).toPlainString(), QStringLiteral("-922337203685477.5808"));
}

TEST(CentRoundTest, RoundsHalvesUpwardOnTheExactValue)
{
    const struct {
        double amount, expected;
    } cases[] = {
        {1.005, 1.01},
        {0.125, 0.13},
        {-0.125, -0.12},
        {-1.004, -1.00},
        {-1.005, -1.00},
        {-1.0051, -1.01},
        {1.004, 1.00},
        {1.0049, 1.00},
        {2.345, 2.35},
        {2.3449, 2.34},
        {-2.3451, -2.35},
        {0.005, 0.01},
        {-0.005, 0.00},
        {0, 0},
        {100, 100},
        {33.3333, 33.33},
        {-33.3333, -33.33},
        {-33.3367, -33.34},
        {999999.995, 1000000.00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        EXPECT_EQ(CentRound(Currency::fromDouble(c.amount)), Currency::fromDouble(c.expected));
    }
}

TEST(CentRoundTest, ThreeInstalmentsOfOneHundred)
{
    // The sale receivables split 100,00 this way: two instalments of the
    // rounded share and the remainder on the first.
    const Currency total = Currency::fromCents(10000);
    const Currency share = CentRound(total / 3);
    EXPECT_EQ(share, Currency::fromCents(3333));
    EXPECT_EQ(CentRound(total - share - share), Currency::fromCents(3334));
}

} // namespace
} // namespace pdv
