/*
 * Turns the closing report into the byte stream for the slip printer. Lines() adds the control
 * lines around the text, Bytes() encodes them and Print() sends them to the device.
 */
#include "CashClosingPrintout.h"

#include "reports/TextLinesReport.h"

#include "platform/print/DevicePrinter.h"
#include "platform/text/TextRoutines.h"
#include "platform/text/Win1252.h"

namespace pdv {

const QString CashClosingPrintout::LineField = QStringLiteral("TX_LINHA");

namespace {

const QString kCondensed = QStringLiteral("\x0f");
const QString kCut = QStringLiteral("\x1b" "w");
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

} // namespace

QStringList CashClosingPrintout::Lines(const QStringList& report, const ReceiptPrinterSettings& printer)
{
    // The condensed code is a line of its own, so it too is followed by CR LF in Bytes().
    QStringList lines{kCondensed};
    for (const QString& line : report)
        lines << RemoveAccents(line);
    // Zero or a negative lineFeeds adds nothing. These lines come before the cut, so the paper
    // moves past the text first.
    for (int i = 0; i < printer.lineFeeds; ++i)
        lines << QStringLiteral(".");
    // Only a capital "S" turns cutting on.
    if (printer.cut == QLatin1String("S"))
        lines << kCut;
    return lines;
}

QByteArray CashClosingPrintout::Bytes(const QStringList& report, const ReceiptPrinterSettings& printer)
{
    QByteArray bytes;
    for (const QString& line : Lines(report, printer))
        bytes += Win1252::encode(line) + kLineEnd;
    return bytes;
}

FileStatus CashClosingPrintout::Print(const QStringList& report, const ReceiptPrinterSettings& printer)
{
    return DevicePrinter(printer.name).Write(Bytes(report, printer));
}

ReportLayout CashClosingPrintout::SystemPrinterLayout()
{
    return TextLinesReport::Layout(QStringLiteral("FechamentoCaixa"));
}

} // namespace pdv
