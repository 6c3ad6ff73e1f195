#include "StoreFixture.h"

#include "data/SaleActionLog.h"
#include "platform/text/FileScrambler.h"
#include "platform/text/Win1252.h"

#include <QFile>

namespace pdv::test {
namespace {

class SaleActionLogTest : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        addSalesperson(3, QStringLiteral("JOÃO"));
        ASSERT_TRUE(store->tblVendedores.open());
        ASSERT_TRUE(insert(QStringLiteral("STR_VENDAS"), {{"ID_VENDA", 1},
                                                          {"CD_VENDA", QStringLiteral("00012")},
                                                          {"CD_NFCE", QStringLiteral("000345")},
                                                          {"ID_VENDEDOR", 3}}));
        ASSERT_TRUE(store->tblVendas.open());
    }

    QByteArray fileBytes()
    {
        QFile file(store->SaleActionLogPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // The file unscrambled here, independently of the log's own reader.
    QStringList unscrambledLines()
    {
        const QString text = Win1252::decode(FileScrambler(sistema->installation().scrambler).unscramble(fileBytes()));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }
};

TEST_F(SaleActionLogTest, AMissingLogStartsEmptyAndEveryLineSurvivesTheScrambler)
{
    ASSERT_FALSE(QFile::exists(store->SaleActionLogPath()));
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Lancou")));
    clock.advanceSeconds(75);
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Emitiu balcao")));

    EXPECT_EQ(store->SaleActionLogPath(), programFolder.path() + QStringLiteral("/sys86.dll"));
    EXPECT_EQ(unscrambledLines(),
              (QStringList{QStringLiteral("[2026-12-15 10:30:00] Venda: 00012; NFCe: 000345; Vendendor:JOÃO; Ação:Lancou"),
                           QStringLiteral("[2026-12-15 10:31:15] Venda: 00012; NFCe: 000345; Vendendor:JOÃO; Ação:Emitiu balcao")}));
    // Never in the clear on disk.
    EXPECT_FALSE(fileBytes().contains("Venda:"));
}

TEST_F(SaleActionLogTest, LinesWrittenBeforeAreKept)
{
    const QByteArray earlier = "[2026-12-14 18:00:00] Venda: 00011; NFCe: ; Vendendor:; A\xe7\xe3o:Cancelou\r\n";
    QFile file(store->SaleActionLogPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(FileScrambler(sistema->installation().scrambler).scramble(earlier));
    file.close();

    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Imprimiu")));
    const QStringList lines = unscrambledLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], QStringLiteral("[2026-12-14 18:00:00] Venda: 00011; NFCe: ; Vendendor:; Ação:Cancelou"));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("Ação:Imprimiu")));
}

// Lines are appended from the key at the end of the file; the file must stay
// what scrambling its whole text gives, also when another writer (a second
// program on the same folder) added to it between two lines of ours.
TEST_F(SaleActionLogTest, AppendedLinesScrambleAsTheWholeTextWouldEvenAfterAnotherWriter)
{
    const FileScrambler scrambler(sistema->installation().scrambler);
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Criou")));
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Lancou")));
    QByteArray text = scrambler.unscramble(fileBytes());
    EXPECT_EQ(fileBytes(), scrambler.scramble(text));

    // Someone else rewrites the log with one more line.
    text += "[2026-12-15 10:30:00] Venda: 00099; NFCe: ; Vendendor:; A\xe7\xe3o:Imprimiu\r\n";
    {
        QFile file(store->SaleActionLogPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(scrambler.scramble(text));
    }
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Emitiu balcao")));
    const QStringList lines = unscrambledLines();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[2].contains(QStringLiteral("00099")));
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("Ação:Emitiu balcao")));
    EXPECT_EQ(fileBytes(), scrambler.scramble(scrambler.unscramble(fileBytes())));
}

// A program killed while appending leaves part of a line: every earlier
// line reads as before and the next line starts on a line of its own.
TEST_F(SaleActionLogTest, ALineCutByACrashLeavesTheEarlierLinesAndTheNextLineWhole)
{
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Criou")));
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Lancou")));
    {
        QFile file(store->SaleActionLogPath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(file.size() - 9));
    }
    QStringList lines = unscrambledLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Ação:Criou")));

    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Imprimiu")));
    lines = unscrambledLines();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Ação:Criou")));
    EXPECT_EQ(lines[2], QStringLiteral("[2026-12-15 10:30:00] Venda: 00012; NFCe: 000345; Vendendor:JOÃO; Ação:Imprimiu"));
}

TEST_F(SaleActionLogTest, ASalespersonNotFoundLeavesTheNameEmpty)
{
    ASSERT_TRUE(sql(QStringLiteral("UPDATE STR_VENDAS SET ID_VENDEDOR = 9")));
    ASSERT_TRUE(store->tblVendas.refresh());
    ASSERT_TRUE(store->LogSaleAction(QStringLiteral("Cancelou")));
    EXPECT_EQ(unscrambledLines(),
              QStringList{QStringLiteral("[2026-12-15 10:30:00] Venda: 00012; NFCe: 000345; Vendendor:; Ação:Cancelou")});
}

TEST_F(SaleActionLogTest, ALogThatCannotBeWrittenIsReportedToTheCaller)
{
    // The program folder lies under a plain file: nothing can be created in it.
    QFile blocker(programFolder.filePath(QStringLiteral("blocker")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    Paths::SetExeDir(blocker.fileName() + QStringLiteral("/pdv/"));
    const FileStatus status = store->LogSaleAction(QStringLiteral("Imprimiu"));
    EXPECT_FALSE(status);
    EXPECT_TRUE(status.message().contains(QStringLiteral("blocker"))) << status.message().toStdString();
}

} // namespace
} // namespace pdv::test
