#include "DanfceTestNotes.h"
#include "platform/nfe/DanfceEscPos.h"
#include "platform/nfe/DanfceLayout.h"

#include <gtest/gtest.h>

#include <QFile>

namespace pdv {
namespace {

// Bytes as a reviewable text: printable ASCII as it is, every other byte
// as {hex}, a new line after each LF.
QString readable(const QByteArray& bytes)
{
    QString text;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7F)
            text += QLatin1Char(c);
        else
            text += QStringLiteral("{%1}").arg(b, 2, 16, QLatin1Char('0'));
        if (b == 0x0A)
            text += u'\n';
    }
    return text;
}

QByteArray receipt(bool contingency, const DanfceSettings& settings = {})
{
    QString error;
    const std::optional<DanfceModel> model =
        DanfceModel::build(test::danfceNote(contingency), test::danfceStatus(contingency), &error);
    EXPECT_TRUE(model) << error.toStdString();
    return model ? DanfceEscPos::render(DanfceLayout::blocks(*model, settings), settings) : QByteArray();
}

// Compares with the golden file; PDV_UPDATE_GOLDEN=1 writes it instead
// (then review the file's diff).
void expectGolden(const QByteArray& bytes, const QString& name)
{
    const QString path = QStringLiteral(PDV_SOURCE_DIR "/tests/platform/nfe/golden/") + name;
    if (qEnvironmentVariableIntValue("PDV_UPDATE_GOLDEN") == 1) {
        QFile out(path);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(readable(bytes).toUtf8());
        return;
    }
    QFile in(path);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(readable(bytes).toStdString(), QString::fromUtf8(in.readAll()).toStdString());
}

TEST(DanfceEscPosTest, AuthorisedNoteMatchesItsGoldenBytes)
{
    expectGolden(receipt(false), QStringLiteral("danfce-autorizada.escpos.txt"));
}

TEST(DanfceEscPosTest, ContingencyNoteMatchesItsGoldenBytes)
{
    expectGolden(receipt(true), QStringLiteral("danfce-contingencia.escpos.txt"));
}

TEST(DanfceEscPosTest, NoticesDependOnEnvironmentAndEmissionType)
{
    // PC860: "Ê" is 0x89, "Ç" 0x80, "Ã" 0x8E.
    const QByteArray contingencyNotice("EMITIDA EM CONTING\x89NCIA");
    const QByteArray homologationNotice("EMITIDA EM AMBIENTE DE HOMOLOGA\x80\x8eO - SEM VALOR");
    const QByteArray authorised = receipt(false);
    const QByteArray offline = receipt(true);
    EXPECT_FALSE(authorised.contains(contingencyNotice));
    EXPECT_TRUE(offline.contains(contingencyNotice));
    EXPECT_TRUE(authorised.contains(homologationNotice));
    EXPECT_TRUE(authorised.contains("Protocolo de autoriza\x87\x84o: 333240000000123"));
    EXPECT_FALSE(offline.contains("Protocolo"));
}

TEST(DanfceEscPosTest, QrCodeIsSentWithTheGsParenKFunctions)
{
    const NfeDocument note = test::danfceNote(false);
    const QByteArray data = note.supplement->qrCode.toUtf8();
    const qsizetype length = data.size() + 3;
    const QByteArray expected = QByteArray::fromHex("1d286b040031413200"      // 165 model 2
                                                    "1d286b03003143" "04"     // 167 module 4 dots
                                                    "1d286b03003145" "31")    // 169 level M
        + QByteArray::fromHex("1d286b") + char(length & 0xFF) + char(length >> 8) + QByteArray::fromHex("315030")
        + data + QByteArray::fromHex("1d286b0300315130" "0a");  // 181 print, then LF
    EXPECT_TRUE(receipt(false).contains(expected));
}

TEST(DanfceEscPosTest, LinesKeepToTheColumnsOfEachFont)
{
    for (const int columns : {48, 32}) {
        SCOPED_TRACE(columns);
        DanfceSettings settings;
        settings.columns = columns;
        settings.condensedColumns = columns == 48 ? 64 : 42;
        const QByteArray bytes = receipt(false, settings);
        // Text lines, with the commands before them removed.
        const qsizetype qr = bytes.indexOf("\x1d(k");
        const qsizetype qrEnd = bytes.indexOf("1Q0", qr) + 3;
        const QByteArray text = bytes.left(qr) + bytes.mid(qrEnd);
        for (QByteArray line : text.split('\n')) {
            line.replace(QByteArray::fromHex("1b4d01"), "").replace(QByteArray::fromHex("1b4d00"), "");
            for (const char* command : {"\x1b" "a", "\x1b" "E", "\x1b" "t"}) {
                qsizetype at;
                while ((at = line.indexOf(command)) >= 0)
                    line.remove(at, 3);
            }
            line.replace("\x1b@", "");
            EXPECT_LE(line.size(), settings.condensedColumns) << line.toStdString();
        }
        EXPECT_TRUE(bytes.contains(QByteArray(columns, '-') + '\n'));
        EXPECT_TRUE(bytes.endsWith(QByteArray::fromHex("0a 1b6404 1d5601")));
    }
}

} // namespace
} // namespace pdv
