#include "platform/text/TextMask.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(TextMaskTest, PlacesAreFilledInOrderAndLiteralsKept)
{
    const struct {
        const char* text;
        const char* mask;
        const char* masked;
    } cases[] = {
        {"01001000", "#####-###", "01001-000"},
        {"52998224725", "###.###.###-##", "529.982.247-25"},
        {"12ABC34501DE35", "##.###.###/####-##", "12.ABC.345/01DE-35"}, // the new letters pass through
        {"0100", "#####-###", "0100"},                                   // short: no literal dangles
        {"01001", "#####-###", "01001"},
        {"0100100099", "#####-###", "01001-000"},                        // extra characters dropped
        {"", "#####-###", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ApplyMask(QString::fromLatin1(c.text), QString::fromLatin1(c.mask)), QString::fromLatin1(c.masked));
    }
}

} // namespace
} // namespace pdv
