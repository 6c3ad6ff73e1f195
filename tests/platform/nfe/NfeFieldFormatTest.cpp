#include "platform/nfe/NfeFieldFormat.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace pdv {
namespace {

namespace F = NfeFieldFormat;

TEST(NfeFieldFormatTest, NumbersCarryTheDecimalsOfTheirKindOfField)
{
    const struct {
        const char* name;
        QString actual;
        const char* expected;
    } cases[] = {
        {"money", F::money(Currency::fromDouble(1234.5)), "1234.50"},
        {"money zero", F::money(Currency()), "0.00"},
        {"money half a cent rounds up", F::money(Currency::fromUnits(12350)), "1.24"},
        {"money below half a cent", F::money(Currency::fromUnits(12349)), "1.23"},
        {"money 3.145 rounds up", F::money(Currency::fromDouble(3.145)), "3.15"},
        {"money large", F::money(Currency::fromDouble(9999999999.99)), "9999999999.99"},
        {"money negative", F::money(Currency::fromDouble(-2.5)), "-2.50"},
        {"quantity whole", F::quantity(2), "2.0000"},
        {"quantity weighed", F::quantity(0.345), "0.3450"},
        {"quantity rounds at four", F::quantity(1.23456), "1.2346"},
        {"unit value", F::unitValue(Currency::fromDouble(39.9)), "39.9000000000"},
        {"unit value with four places", F::unitValue(Currency::fromUnits(12345)), "1.2345000000"},
        {"unit value zero", F::unitValue(Currency()), "0.0000000000"},
        {"rate whole", F::rate(19), "19.00"},
        {"rate two places", F::rate(31.45), "31.45"},
        {"rate three places", F::rate(4.615), "4.615"},
        {"rate four places", F::rate(61.1111), "61.1111"},
        {"rate rounds at four", F::rate(61.11115), "61.1112"},
        {"rate zero", F::rate(0), "0.00"},
        {"weight", F::weight(10.5), "10.500"},
        {"weight rounds at three", F::weight(1.2345), "1.235"},
        {"padded city code", F::padded(3304557, 7), "3304557"},
        {"padded postal code", F::padded(1310100, 8), "01310100"},
        {"padded numeric code", F::padded(123, 8), "00000123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.actual, QString::fromLatin1(c.expected));
    }
}

TEST(NfeFieldFormatTest, DateTimeCarriesItsOffsetFromUtc)
{
    const QDate day(2024, 5, 6);
    const QTime time(14, 3, 9);
    EXPECT_EQ(F::dateTime(QDateTime(day, time, QTimeZone(-3 * 3600))), QStringLiteral("2024-05-06T14:03:09-03:00"));
    EXPECT_EQ(F::dateTime(QDateTime(day, time, QTimeZone(-5 * 3600))), QStringLiteral("2024-05-06T14:03:09-05:00"));
    EXPECT_EQ(F::dateTime(QDateTime(day, time, QTimeZone::utc())), QStringLiteral("2024-05-06T14:03:09+00:00"));
    EXPECT_EQ(F::dateTime(QDateTime(day, QTime(14, 3, 9, 870), QTimeZone(-3 * 3600))),
              QStringLiteral("2024-05-06T14:03:09-03:00"));
}

TEST(NfeFieldFormatTest, TextsLoseControlCharactersAndOuterBlanks)
{
    EXPECT_EQ(F::text(QStringLiteral("  ARROZ 5KG ")), QStringLiteral("ARROZ 5KG"));
    EXPECT_EQ(F::text(QStringLiteral("linha 1\nlinha 2\r\nlinha 3\rfim")), QStringLiteral("linha 1|linha 2|linha 3|fim"));
    EXPECT_EQ(F::text(QStringLiteral("a\tb\x01" "c")), QStringLiteral("a b c"));
    EXPECT_EQ(F::text(QStringLiteral("Não é ISENTO")), QStringLiteral("Não é ISENTO"));
    EXPECT_EQ(F::text(QStringLiteral("x\ny"), QStringLiteral("; ")), QStringLiteral("x; y"));
    EXPECT_EQ(F::digits(QStringLiteral("(21) 2222-3333")), QStringLiteral("2122223333"));
    EXPECT_EQ(F::digits(QStringLiteral("11.222.333/0001-81")), QStringLiteral("11222333000181"));
    EXPECT_EQ(F::digits(QStringLiteral("ISENTO")), QString());
}

} // namespace
} // namespace pdv
