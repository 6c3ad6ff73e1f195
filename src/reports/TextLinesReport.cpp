/*
 * Prints plain lines of text as a report: Layout places one field on each detail row and Rows
 * fills that field, LineField being the name they share.
 */
#include "TextLinesReport.h"

namespace pdv {

const QString TextLinesReport::LineField = QStringLiteral("TX_LINHA");

ReportLayout TextLinesReport::Layout(const QString& templateName)
{
    ReportLayout layout;
    layout.name = templateName;
    layout.page.marginLeftMm = layout.page.marginTopMm = layout.page.marginRightMm = layout.page.marginBottomMm = 0;
    // At 4.5 mm a line, an A4 page of 297 mm holds 66 lines.
    layout.detail.heightMm = 4.5;
    ReportElement line;
    line.rect = QRectF(0, 0, layout.page.widthMm, layout.detail.heightMm);
    line.text = QStringLiteral("[%1]").arg(LineField);
    line.fontFamily = QStringLiteral("Courier New");
    line.fontSize = 10;
    layout.detail.elements.push_back(line);
    return layout;
}

ReportMemoryTable TextLinesReport::Rows(const QStringList& lines)
{
    ReportMemoryTable rows({LineField});
    for (const QString& line : lines)
        rows.appendRow({line});
    return rows;
}

} // namespace pdv
