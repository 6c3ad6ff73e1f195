#include "platform/text/Win1252.h"

#include "QtPrinters.h"

#include <QSet>
#include <gtest/gtest.h>

namespace pdv {
namespace {

QByteArray allBytes()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes += static_cast<char>(i);
    return bytes;
}

TEST(Win1252Test, EveryByteSurvivesARoundTrip)
{
    const QByteArray bytes = allBytes();
    const QString text = Win1252::decode(bytes);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(QSet<QChar>(text.begin(), text.end()).size(), 256); // no two bytes share a character
    EXPECT_TRUE(Win1252::canEncode(text));
    EXPECT_EQ(Win1252::encode(text), bytes);
}

TEST(Win1252Test, DecodesTheWindowsRangeAndLatin1)
{
    const struct {
        unsigned char byte;
        char16_t character;
    } cases[] = {
        {0x41, u'A'},     {0x00, 0x0000},   {0x7F, 0x007F},
        {0x80, u'€'},     {0x82, u'‚'},     {0x83, u'ƒ'},     {0x84, u'„'},     {0x85, u'…'},
        {0x86, u'†'},     {0x87, u'‡'},     {0x88, u'ˆ'},     {0x89, u'‰'},     {0x8A, u'Š'},
        {0x8B, u'‹'},     {0x8C, u'Œ'},     {0x8E, u'Ž'},     {0x91, u'‘'},     {0x92, u'’'},
        {0x93, u'“'},     {0x94, u'”'},     {0x95, u'•'},     {0x96, u'–'},     {0x97, u'—'},
        {0x98, u'˜'},     {0x99, u'™'},     {0x9A, u'š'},     {0x9B, u'›'},     {0x9C, u'œ'},
        {0x9E, u'ž'},     {0x9F, u'Ÿ'},
        // The five bytes the code page leaves undefined keep their number.
        {0x81, 0x0081},   {0x8D, 0x008D},   {0x8F, 0x008F},   {0x90, 0x0090},   {0x9D, 0x009D},
        {0xA0, 0x00A0},   {0xC7, u'Ç'},     {0xE3, u'ã'},     {0xE7, u'ç'},     {0xFF, u'ÿ'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        const QByteArray byte(1, static_cast<char>(c.byte));
        EXPECT_EQ(Win1252::decode(byte), QString(QChar(c.character)));
        EXPECT_EQ(Win1252::encode(QString(QChar(c.character))), byte);
    }
}

TEST(Win1252Test, CharactersWithoutAByteBecomeOneQuestionMarkEach)
{
    EXPECT_EQ(Win1252::encode(QStringLiteral("Ação €5")), QByteArray("A\xE7\xE3o \x80" "5"));
    EXPECT_EQ(Win1252::encode(QStringLiteral("Ω日本")), QByteArray("???"));
    EXPECT_EQ(Win1252::encode(QStringLiteral("a\U0001F600b")), QByteArray("a?b")); // one character, two UTF-16 units
    EXPECT_EQ(Win1252::encode(QString(QChar(0x0080))), QByteArray("?")); // a C1 control the code page does not carry
    EXPECT_EQ(Win1252::encode(QString(QChar(0xD800)) + u'x'), QByteArray("?x")); // a lone surrogate
    EXPECT_EQ(Win1252::encode(QString()), QByteArray());
    EXPECT_EQ(Win1252::decode(QByteArray()), QString());
}

TEST(Win1252Test, CanEncodeTellsWhetherTextWouldLoseCharacters)
{
    EXPECT_TRUE(Win1252::canEncode(QStringLiteral("Promoção – “50%” • 2×")));
    EXPECT_FALSE(Win1252::canEncode(QStringLiteral("Ω")));
    EXPECT_FALSE(Win1252::canEncode(QStringLiteral("\U0001F600")));
}

} // namespace
} // namespace pdv
