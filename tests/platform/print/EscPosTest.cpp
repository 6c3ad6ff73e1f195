#include "platform/print/EscPos.h"
#include "platform/print/EscPosCodePage.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace pdv {
namespace {

QByteArray hex(const char* text)
{
    return QByteArray::fromHex(text);
}

TEST(EscPosTest, EachCommandHasTheReferenceBytes)
{
    struct Case {
        const char* name;
        std::function<void(EscPos&)> build;
        const char* expectedHex;
    };
    const std::vector<Case> cases{
        {"initialise keeps the table", [](EscPos& p) { p.initialise(); }, "1b40 1b7403"},
        {"table 1252", [](EscPos& p) { p.codePage(EscPosCodePage::Wpc1252); }, "1b7410"},
        {"table 850", [](EscPos& p) { p.codePage(EscPosCodePage::Pc850); }, "1b7402"},
        {"bold", [](EscPos& p) { p.bold(true).bold(false); }, "1b4501 1b4500"},
        {"alignment", [](EscPos& p) { p.align(EscPos::Align::Center).align(EscPos::Align::Right).align(EscPos::Align::Left); },
         "1b6101 1b6102 1b6100"},
        {"condensed", [](EscPos& p) { p.condensed(true).condensed(false); }, "1b4d01 1b4d00"},
        {"line", [](EscPos& p) { p.line(QStringLiteral("Ok")).line(); }, "4f6b0a 0a"},
        {"feed within a byte", [](EscPos& p) { p.feed(3).feed(300).feed(-1); }, "1b6403 1b64ff 1b6400"},
        {"cuts", [](EscPos& p) { p.cut().cut(false); }, "1d5601 1d5600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EscPos printer;
        c.build(printer);
        EXPECT_EQ(printer.bytes().toHex(), hex(c.expectedHex).toHex());
    }
}

TEST(EscPosTest, QrCodeFollowsTheFiveFunctionsOfGsParenK)
{
    EscPos printer;
    ASSERT_TRUE(printer.qrCode(QStringLiteral("https://x.br/?p=1"), 5, EscPos::QrErrorLevel::Q));
    const QByteArray data("https://x.br/?p=1");
    QByteArray expected = hex("1d286b 0400 31 41 32 00"   // 165: model 2
                              "1d286b 0300 31 43 05"      // 167: module of 5 dots
                              "1d286b 0300 31 45 32");    // 169: level Q
    expected += hex("1d286b") + char(data.size() + 3) + char(0) + hex("31 50 30") + data;  // 180
    expected += hex("1d286b 0300 31 51 30");  // 181
    EXPECT_EQ(printer.bytes().toHex(), expected.toHex());
}

TEST(EscPosTest, QrCodeLengthUsesBothLengthBytes)
{
    EscPos printer;
    const QString data(300, u'A');
    ASSERT_TRUE(printer.qrCode(data, 40));
    // 303 = 0x012F: pL 2F, pH 01; the module size is kept at 16 dots.
    EXPECT_TRUE(printer.bytes().contains(hex("1d286b 2f01 31 50 30")));
    EXPECT_TRUE(printer.bytes().contains(hex("1d286b 0300 31 43 10")));
}

TEST(EscPosTest, QrCodeRefusesWhatNoSymbolHolds)
{
    for (const QString& data : {QString(), QString(EscPos::MaxQrData + 1, u'9')}) {
        EscPos printer;
        EXPECT_FALSE(printer.qrCode(data));
        EXPECT_TRUE(printer.bytes().isEmpty());
    }
}

TEST(EscPosTextTest, PortugueseLettersInEachTable)
{
    const QString text = QStringLiteral("ÇÃOçãoÉÊÍÓÔÕÚáâàéêíóôõúü ºª");
    struct Case {
        EscPosCodePage page;
        const char* expectedHex;
    };
    const std::vector<Case> cases{
        {EscPosCodePage::Pc860, "808e4f87846f90898b9f8c9996a083858288a1a29394a38120a7a6"},
        {EscPosCodePage::Pc850, "80c74f87c66f90d2d6e0e2e5e9a083858288a1a293e4a38120a7a6"},
        {EscPosCodePage::Wpc1252, "c7c34fe7e36fc9cacdd3d4d5dae1e2e0e9eaedf3f4f5fafc20baaa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.page));
        EXPECT_EQ(EscPosText::encode(text, c.page).toHex(), hex(c.expectedHex).toHex());
    }
}

TEST(EscPosTextTest, UnknownLettersLoseTheirAccentAndControlsBecomeBlanks)
{
    struct Case {
        const char* name;
        QString text;
        EscPosCodePage page;
        QByteArray expected;
    };
    const std::vector<Case> cases{
        // PC860 has no Ä: the plain letter is printed.
        {"accent dropped", QStringLiteral("Ä"), EscPosCodePage::Pc860, "A"},
        {"no plain form", QStringLiteral("¤"), EscPosCodePage::Pc860, "?"},
        {"escape sequence in a name", QStringLiteral("A\x1B" "dB\nC"), EscPosCodePage::Pc860, "A dB C"},
        {"DEL", QString(QChar(0x7F)), EscPosCodePage::Wpc1252, " "},
        {"euro in 1252", QStringLiteral("€"), EscPosCodePage::Wpc1252, "\x80"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(EscPosText::encode(c.text, c.page).toHex(), c.expected.toHex());
    }
}

} // namespace
} // namespace pdv
