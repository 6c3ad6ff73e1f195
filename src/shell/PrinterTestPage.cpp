/*
 * Builds a printer test page in three layers: Lines() composes the text, Bytes() encodes it for
 * the device and Print() writes the result in one call.
 */
#include "shell/PrinterTestPage.h"

#include "platform/print/DevicePrinter.h"
#include "platform/text/Win1252.h"

namespace pdv {

const QString PrinterTestPage::FailureMessage = QStringLiteral("Falha na impressão!");

namespace {

// 39 characters, the same width as the test title line between the two rules.
const QString kRule = QString(39, QLatin1Char('='));
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QString kCut = QStringLiteral("\x1b" "w");

} // namespace

QStringList PrinterTestPage::Lines(const ReceiptPrinterSettings& printer)
{
    const bool cut = printer.cut == QLatin1String("S");
    QStringList lines{
        kRule,
        QString(),
        QStringLiteral("    S I S T E M A  T A R M E L U X"),
        QString(),
        QStringLiteral("===       TESTE DA IMPRESSORA       ==="),
        QString(),
        QStringLiteral("IMPRESSORA: %1").arg(printer.name),
        QStringLiteral("AVANCO: %1 LINHAS").arg(printer.lineFeeds),
        QStringLiteral("CORTE: %1").arg(cut ? QStringLiteral("SIM") : QStringLiteral("NAO")),
        QString(),
        kRule,
    };
    // The bound is inclusive: a count of 3 adds four empty lines, 0 adds one and -1 adds none.
    for (int i = 0; i <= printer.lineFeeds; ++i)
        lines << QString();
    // The cut comes after the feeds. With 3 feeds and cutting on, the page has 11 + 4 + 1 = 16
    // entries.
    if (cut)
        lines << kCut;
    return lines;
}

QByteArray PrinterTestPage::Bytes(const ReceiptPrinterSettings& printer)
{
    QByteArray bytes;
    for (const QString& line : Lines(printer))
        bytes += Win1252::encode(line) + kLineEnd;
    return bytes;
}

FileStatus PrinterTestPage::Print(const ReceiptPrinterSettings& printer)
{
    return DevicePrinter(printer.name).Write(Bytes(printer));
}

} // namespace pdv
