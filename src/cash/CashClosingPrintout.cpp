#include "CashClosingPrintout.h"

#include "platform/print/DevicePrinter.h"
#include "platform/report/ReportLayout.h"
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
    QStringList lines{kCondensed};
    for (const QString& line : report)
        lines << RemoveAccents(line);
    for (int i = 0; i < printer.lineFeeds; ++i)
        lines << QStringLiteral(".");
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
    ReportLayout layout;
    layout.name = QStringLiteral("FechamentoCaixa");
    layout.page.marginLeftMm = layout.page.marginTopMm = layout.page.marginRightMm = layout.page.marginBottomMm = 0;
    layout.detail.heightMm = 4.5;
    ReportElement line;
    line.rect = QRectF(0, 0, layout.page.widthMm, layout.detail.heightMm);
    line.text = QStringLiteral("[%1]").arg(LineField);
    line.fontFamily = QStringLiteral("Courier New");
    line.fontSize = 10;
    layout.detail.elements.push_back(line);
    return layout;
}

} // namespace pdv
