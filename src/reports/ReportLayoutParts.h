#pragma once

#include "platform/report/ReportLayout.h"

namespace pdv::ReportLayoutParts {

// Small builders of the system's built-in report layouts.

inline double printableWidth(const ReportLayout& layout)
{
    return layout.page.pageSizeMm().width() - layout.page.marginLeftMm - layout.page.marginRightMm;
}

inline ReportElement text(const QString& content, const QRectF& rect, double size = 9, bool bold = false,
                          ReportElement::Alignment alignment = ReportElement::Alignment::Left,
                          const QString& picture = {})
{
    ReportElement element;
    element.text = content;
    element.rect = rect;
    element.fontSize = size;
    element.bold = bold;
    element.alignment = alignment;
    element.picture = picture;
    return element;
}

inline ReportElement line(double y, double width)
{
    ReportElement element;
    element.kind = ReportElement::Kind::Line;
    element.rect = QRectF(0, y, width, 0);
    return element;
}

// The printing date and the page number, under a rule.
inline ReportBand pageFooter(double width)
{
    ReportBand band;
    band.heightMm = 6;
    band.elements = {line(0, width), text(QStringLiteral("[DATE]"), QRectF(0, 1, 60, 5), 8),
                     text(QStringLiteral("Página [PAGE]"), QRectF(width - 60, 1, 60, 5), 8, false,
                          ReportElement::Alignment::Right)};
    return band;
}

} // namespace pdv::ReportLayoutParts
