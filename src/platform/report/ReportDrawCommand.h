#pragma once

#include "ReportElement.h"

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>

namespace pdv {

// One drawing step of a generated page, in millimetres from the page's
// top-left corner, with every expression already expanded.
struct ReportDrawCommand {
    enum class Kind { Text, Line, Box, Image };

    Kind kind = Kind::Text;
    QRectF rectMm;
    QString text;
    QString fontFamily;
    double fontSize = 10;
    bool bold = false;
    bool wordWrap = false;
    ReportElement::Alignment alignment = ReportElement::Alignment::Left;
    double penWidthMm = 0;
    QColor fillColor;
    QImage image;
    // Bar codes are scaled without smoothing so that bars stay sharp.
    bool sharpImage = false;
};

} // namespace pdv
