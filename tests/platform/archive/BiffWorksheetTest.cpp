#include "platform/archive/BiffWorksheet.h"

#include "support/RequiredPart.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

namespace pdv {
namespace {

QByteArray sampleSheet()
{
    BiffWorksheetWriter sheet;
    sheet.label(0, 0, QStringLiteral("ID_CLIENTE"));
    sheet.label(0, 1, QStringLiteral("TX_NOME"));
    sheet.label(0, 2, QStringLiteral("DT_CADASTRO"));
    sheet.label(0, 3, QStringLiteral("VL_LIMITE"));
    sheet.integer(1, 0, 7);
    sheet.label(1, 1, QStringLiteral("JOÃO DA SILVA"));
    sheet.integer(1, 2, 46006, BiffWorksheetWriter::Date); // 15/12/2025
    sheet.number(1, 3, 1234.5, BiffWorksheetWriter::Money);
    sheet.number(2, 0, 70000);
    sheet.label(2, 1, QString(300, QLatin1Char('A')));
    sheet.blank(2, 2);
    sheet.number(2, 3, 46006.75, BiffWorksheetWriter::DateTime);
    return *sheet.finish();
}

TEST(BiffWorksheetTest, WhatIsWrittenReadsBackCellByCell)
{
    QString error;
    const auto sheet = BiffWorksheetReader::read(sampleSheet(), &error);
    ASSERT_TRUE(sheet) << error.toStdString();
    ASSERT_EQ(sheet->rows.size(), 3u);
    EXPECT_EQ(sheet->rows[0][1].toString(), QStringLiteral("TX_NOME"));
    EXPECT_EQ(sheet->rows[1][0].toDouble(), 7.0);
    EXPECT_EQ(sheet->rows[1][1].toString(), QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(sheet->rows[1][2].toDouble(), 46006.0);
    EXPECT_EQ(sheet->rows[1][3].toDouble(), 1234.5);
    EXPECT_EQ(sheet->rows[2][0].toDouble(), 70000.0);
    EXPECT_EQ(sheet->rows[2][1].toString(), QString(255, QLatin1Char('A'))); // a label holds 255 characters
    EXPECT_TRUE(sheet->rows[2][2].isNull());
    EXPECT_EQ(sheet->rows[2][3].toDouble(), 46006.75);
}

// The sheet as a spreadsheet program's reader sees it: Debian's
// python3-xlrd, which reads the BIFF2 to BIFF8 formats.
TEST(BiffWorksheetTest, ASpreadsheetReaderOpensIt)
{
    const bool hasXlrd = QProcess::execute(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import xlrd")}) == 0;
    PDV_REQUIRE_PART(hasXlrd, "python3-xlrd (the spreadsheet reader the worksheets are checked with)");
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("clientes.xls")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(sampleSheet());
    file.close();
    QProcess reader;
    reader.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sys, json, xlrd\n"
                                 "book = xlrd.open_workbook(sys.argv[1], encoding_override='cp1252')\n"
                                 "s = book.sheet_by_index(0)\n"
                                 "print(json.dumps([[c.value for c in s.row(r)] for r in range(s.nrows)]))\n"),
                  file.fileName()});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    const QJsonArray rows = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[0].toArray()[2].toString(), QStringLiteral("DT_CADASTRO"));
    EXPECT_EQ(rows[1].toArray()[1].toString(), QStringLiteral("JOÃO DA SILVA"));
    EXPECT_EQ(rows[1].toArray()[2].toDouble(), 46006.0);
    EXPECT_EQ(rows[1].toArray()[3].toDouble(), 1234.5);
    EXPECT_EQ(rows[2].toArray()[1].toString().size(), 255);
    EXPECT_EQ(rows[2].toArray()[3].toDouble(), 46006.75);
}

TEST(BiffWorksheetTest, DamagedSheetsAreRefusedWithAReason)
{
    const QByteArray whole = sampleSheet();
    QByteArray longRecord = whole;
    // The DIMENSIONS record (after BOF and five FORMAT records) claims more
    // bytes than the file holds.
    longRecord[whole.indexOf(QByteArray("\x00\x02\x0A\x00", 4)) + 2] = char(0xFF);
    longRecord[whole.indexOf(QByteArray("\x00\x02\x0A\x00", 4)) + 3] = char(0x7F);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"empty", QByteArray(), "vazia"},
        {"not a sheet (another scrambler key)", QByteArray("\x37\x91\xA4\x02garbage", 11), "não começa"},
        {"cut inside a record", whole.left(whole.size() - 10), "passa do fim"},
        {"cut before EOF", whole.left(whole.size() - 4), "falta o registro de fim"},
        {"record longer than the file", longRecord, "passa do fim"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(BiffWorksheetReader::read(c.bytes, &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(BiffWorksheetTest, CellsBeyondTheFormatFailTheSheet)
{
    BiffWorksheetWriter sheet;
    sheet.label(0, 0, QStringLiteral("A"));
    sheet.integer(BiffWorksheetWriter::MaxRows, 0, 1);
    QString error;
    EXPECT_FALSE(sheet.finish(&error));
    EXPECT_FALSE(error.isEmpty());
}

} // namespace
} // namespace pdv
