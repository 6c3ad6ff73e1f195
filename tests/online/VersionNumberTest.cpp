/*
 * Checks version numbers at two levels: OffersUpdate takes two raw texts and says whether the
 * published one is newer, and VersionNumber parses a text into numbers that can be compared. A
 * text that does not parse leads to no offer instead of an error.
 */
#include "online/VersionNumber.h"
#include "online/dtmRemoto.h"

#include <gtest/gtest.h>

namespace pdv::test {
namespace {

TEST(VersionNumberTest, OnlyANewerDottedNumberIsOffered)
{
    const struct {
        const char* published;
        const char* own;
        bool offered;
    } cases[] = {
        {"2.80.231.0", "2.80.230.0", true},
        {"2.81.0.0", "2.80.230.0", true},
        {"3", "2.80.230.0", true},
        {"2.80.230.1", "2.80.230.0", true},
        {"2.80.230.0.1", "2.80.230.0", true},
        {"10.0.0.0", "9.99.999.9", true},
        {"2.80.1000.0", "2.80.999.0", true},
        {"123456789012345678901.0", "123456789012345678900.9", true}, // beyond 64 bits
        {" 2.80.231.0\n", "2.80.230.0", true},
        // Compared as text, 2.9.0.0 came after 2.80.230.0 and a downgrade
        // was offered.
        {"2.9.0.0", "2.80.230.0", false},
        {"2.80.230.0", "2.80.230.0", false},
        {"2.80.230", "2.80.230.0", false},   // the same version, shorter
        {"2.080.230.00", "2.80.230.0", false}, // leading zeros do not count
        {"2.80.229.99", "2.80.230.0", false},
        {"1.99.999.999", "2.80.230.0", false},
        // Texts that are not versions offer nothing, on either side; an empty
        // own version used to offer anything.
        {"2.80.231.0", "", false},
        {"", "2.80.230.0", false},
        {"2.80.231.0-beta", "2.80.230.0", false},
        {"v2.81", "2.80.230.0", false},
        {"2..81", "2.80.230.0", false},
        {"2.81.", "2.80.230.0", false},
        {".2.81", "2.80.230.0", false},
        {"2,81", "2.80.230.0", false},
        {"2.8 1", "2.80.230.0", false},
        {"-3.0", "2.80.230.0", false},
        {"+3.0", "2.80.230.0", false},
        {"\xd9\xa3.0", "2.80.230.0", false}, // an Arabic-Indic three
        {"9.0.0.0", "desconhecida", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.published) + " against " + c.own);
        // The texts are decoded as UTF-8 so that the two bytes of the Arabic-Indic digit arrive as
        // one character.
        EXPECT_EQ(dtmRemoto::OffersUpdate(QString::fromUtf8(c.published), QString::fromUtf8(c.own)), c.offered);
    }
}

TEST(VersionNumberTest, ComparesNumberByNumberWithMissingNumbersAsZero)
{
    // The order is checked as exactly -1, 0 or 1, not just by its sign. For "2.9" against "2.80"
    // the first numbers are equal and 9 is less than 80, which gives -1.
    const struct {
        const char* a;
        const char* b;
        int order;
    } cases[] = {
        {"2.80", "2.80.0.0", 0}, {"2.80.0.1", "2.80", 1},  {"2.9", "2.80", -1},
        {"0", "0.0.0", 0},       {"007.1", "7.01", 0},     {"1.10", "1.9", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
        const auto a = VersionNumber::parse(QLatin1String(c.a));
        const auto b = VersionNumber::parse(QLatin1String(c.b));
        // A text that does not parse gives an empty result, so both are checked before they are
        // dereferenced.
        ASSERT_TRUE(a && b);
        EXPECT_EQ(a->compare(*b), c.order);
        // Swapping the sides must reverse the answer, so each row tests both directions.
        EXPECT_EQ(b->compare(*a), -c.order);
    }
    // The text is rebuilt from the numbers, so leading zeros are gone.
    EXPECT_EQ(VersionNumber::parse(QStringLiteral("007.1"))->toString(), QStringLiteral("7.1"));
}

} // namespace
} // namespace pdv::test
