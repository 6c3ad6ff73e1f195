#include "platform/print/EscPosCodePage.h"

#include <gtest/gtest.h>

namespace pdv {
namespace {

TEST(EscPosSpellingTest, SignsATableLacksAreSpeltAndTheRestKeepTheirByte)
{
    const struct {
        const char* name;
        QString text;
        EscPosCodePage page;
        QByteArray bytes;
    } cases[] = {
        {"euro on PC860", QStringLiteral("5 €"), EscPosCodePage::Pc860, "5 EUR"},
        {"euro on PC850", QStringLiteral("5 €"), EscPosCodePage::Pc850, "5 EUR"},
        {"euro on WPC1252 has its byte", QStringLiteral("5 €"), EscPosCodePage::Wpc1252, "5 \x80"},
        {"quotes and dashes on PC860", QStringLiteral("“a” ‘b’ – — …"), EscPosCodePage::Pc860, "\"a\" 'b' - - ..."},
        {"quotes on WPC1252 have their bytes", QStringLiteral("“a”"), EscPosCodePage::Wpc1252, "\x93" "a\x94"},
        {"a sign without a spelling", QStringLiteral("¤ ✓"), EscPosCodePage::Pc860, "? ?"},
        {"a letter the table has keeps its byte", QStringLiteral("Ñ"), EscPosCodePage::Pc860, "\xA5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscPosText::encode(c.text, c.page), c.bytes);
    }
}

} // namespace
} // namespace pdv
