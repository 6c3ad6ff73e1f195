#include "platform/text/TextRoutines.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

struct PadCase {
    QString text;
    int width;
    QString expected;
};

TEST(TextRoutinesTest, PadRightTrimsFillsAndCuts)
{
    const PadCase cases[] = {
        {QStringLiteral("  ABC "), 5, QStringLiteral("ABC  ")},
        {QStringLiteral("ABCDEFG"), 3, QStringLiteral("ABC")},
        {QStringLiteral("  ABCDEFG"), 3, QStringLiteral("ABC")},
        {QString(), 3, QStringLiteral("   ")},
        {QStringLiteral("ABC"), 0, QString()},
        {QStringLiteral("ABC"), -2, QString()},
        {QStringLiteral("\tAB\r\n"), 4, QStringLiteral("AB  ")},          // control characters are trimmed
        {QStringLiteral("\u00A0AB"), 4, QStringLiteral("\u00A0AB ")},     // a no-break space is text
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PadRight(c.text, c.width), c.expected);
    }
}

TEST(TextRoutinesTest, PadLeftTrimsAndFillsButNeverCuts)
{
    const PadCase cases[] = {
        {QStringLiteral("1234567"), 3, QStringLiteral("1234567")},
        {QStringLiteral(" 42 "), 5, QStringLiteral("   42")},
        {QStringLiteral("42"), 2, QStringLiteral("42")},
        {QString(), 2, QStringLiteral("  ")},
        {QStringLiteral(" 42 "), 0, QStringLiteral("42")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(PadLeft(c.text, c.width), c.expected);
    }
}

TEST(TextRoutinesTest, ZeroPadKeepsTheLastCharacters)
{
    const PadCase cases[] = {
        {QStringLiteral("42"), 5, QStringLiteral("00042")},
        {QStringLiteral("1234567"), 5, QStringLiteral("34567")},
        {QStringLiteral("12345"), 5, QStringLiteral("12345")},
        {QString(), 3, QStringLiteral("000")},
        {QStringLiteral(" 7"), 3, QStringLiteral("0 7")},                 // no trimming
        {QStringLiteral("42"), 0, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(ZeroPad(c.text, c.width), c.expected);
    }
    EXPECT_EQ(ZeroPad(42, 5), QStringLiteral("00042"));
    EXPECT_EQ(ZeroPad(1234567, 5), QStringLiteral("34567"));
}

TEST(TextRoutinesTest, RepeatText)
{
    EXPECT_EQ(RepeatText(QStringLiteral("-"), 3), QStringLiteral("---"));
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), 2), QStringLiteral("abab"));
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), 0), QString());
    EXPECT_EQ(RepeatText(QStringLiteral("ab"), -1), QString());
}

TEST(TextRoutinesTest, RemoveAccentsReplacesOnlyTheListedLetters)
{
    EXPECT_EQ(RemoveAccents(QStringLiteral("AÇÃO")), QStringLiteral("ACAO"));
    EXPECT_EQ(RemoveAccents(QStringLiteral("ÀÁÂÃÄ Ç ÈÉÊË ÌÍÎÏ ÒÓÔÕÖ ÙÚÛÜ")),
              QStringLiteral("AAAAA C EEEE IIII OOOOO UUUU"));
    EXPECT_EQ(RemoveAccents(QStringLiteral("àáâãä ç èéêë ìíîï òóôõö ùúûü")),
              QStringLiteral("aaaaa c eeee iiii ooooo uuuu"));
    // Letters outside the list stay, also the ones with an obvious plain form.
    EXPECT_EQ(RemoveAccents(QStringLiteral("Ñ ñ Å å Ý ý ÿ Ø ß Æ")), QStringLiteral("Ñ ñ Å å Ý ý ÿ Ø ß Æ"));
    EXPECT_EQ(RemoveAccents(QStringLiteral("São Paulo, 123!")), QStringLiteral("Sao Paulo, 123!"));
}

TEST(TextRoutinesTest, DigitsOnlyAndDigitsToNumber)
{
    EXPECT_EQ(DigitsOnly(QStringLiteral("123.456.789-09")), QStringLiteral("12345678909"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("a1b2 c3")), QStringLiteral("123"));
    EXPECT_EQ(DigitsOnly(QStringLiteral("abc")), QString());
    EXPECT_EQ(DigitsOnly(QStringLiteral("١٢3")), QStringLiteral("3")); // only the ASCII digits

    EXPECT_EQ(DigitsToNumber(QStringLiteral("R$ 1.234,56")), 123456.0);
    EXPECT_EQ(DigitsToNumber(QStringLiteral("<vNF>00000012345")), 12345.0);
    EXPECT_EQ(DigitsToNumber(QStringLiteral("007")), 7.0);
    EXPECT_EQ(DigitsToNumber(QStringLiteral("abc")), 0.0);
    EXPECT_EQ(DigitsToNumber(QString()), 0.0);
    EXPECT_DOUBLE_EQ(DigitsToNumber(QStringLiteral("35240112345678000190650010000000011000000017")), 3.5240112345678e43);
}

TEST(TextRoutinesTest, ReplaceCharAndReplaceFirst)
{
    EXPECT_EQ(ReplaceChar(QStringLiteral("JOSE DA SILVA"), u' ', u'%'), QStringLiteral("JOSE%DA%SILVA"));
    EXPECT_EQ(ReplaceChar(QStringLiteral("abc"), u'x', u'y'), QStringLiteral("abc"));

    EXPECT_EQ(ReplaceFirst(QStringLiteral("a-b-c"), QStringLiteral("-"), QStringLiteral("+")), QStringLiteral("a+b-c"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("versao/PDV"), QStringLiteral("PDV"), QStringLiteral("X")),
              QStringLiteral("versao/X"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("abc"), QStringLiteral("z"), QStringLiteral("y")), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("abc"), QString(), QStringLiteral("y")), QStringLiteral("abc"));
    EXPECT_EQ(ReplaceFirst(QStringLiteral("aAa"), QStringLiteral("A"), QString()), QStringLiteral("aa"));
}

} // namespace
} // namespace pdv
