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

    // A command at the element's place, moved by `origin`, in the element's
    // font, alignment, pen and fill. Lines and boxes are complete; the
    // caller gives texts their text and images and bar codes their kind
    // and contents.
    static ReportDrawCommand styledAs(const ReportElement& element, const QPointF& origin = {})
    {
        ReportDrawCommand command;
        if (element.kind == ReportElement::Kind::Line)
            command.kind = Kind::Line;
        else if (element.kind == ReportElement::Kind::Box)
            command.kind = Kind::Box;
        command.rectMm = element.rect.translated(origin);
        command.fontFamily = element.fontFamily;
        command.fontSize = element.fontSize;
        command.bold = element.bold;
        command.wordWrap = element.wordWrap;
        command.alignment = element.alignment;
        command.penWidthMm = element.penWidthMm;
        command.fillColor = element.fillColor;
        return command;
    }
};

} // namespace pdv
