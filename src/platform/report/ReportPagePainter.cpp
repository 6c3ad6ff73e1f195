#include "ReportPagePainter.h"

#include <QFont>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>

namespace pdv {

namespace {

constexpr double kMmPerInch = 25.4;

Qt::Alignment textAlignment(const ReportDrawCommand& command)
{
    Qt::Alignment vertical = Qt::AlignTop;
    switch (command.alignment) {
    case ReportElement::Alignment::Center:
        return Qt::AlignHCenter | vertical;
    case ReportElement::Alignment::Right:
        return Qt::AlignRight | vertical;
    case ReportElement::Alignment::Left:
        break;
    }
    return Qt::AlignLeft | vertical;
}

} // namespace

void ReportPagePainter::paint(QPainter& painter, const ReportPage& page)
{
    const QPaintDevice* device = painter.device();
    const double xScale = device->logicalDpiX() / kMmPerInch;
    const double yScale = device->logicalDpiY() / kMmPerInch;
    const auto toDevice = [&](const QRectF& mm) {
        return QRectF(mm.x() * xScale, mm.y() * yScale, mm.width() * xScale, mm.height() * yScale);
    };

    painter.save();
    for (const ReportDrawCommand& command : page.commands) {
        const QRectF rect = toDevice(command.rectMm);
        switch (command.kind) {
        case ReportDrawCommand::Kind::Text: {
            QFont font(command.fontFamily);
            font.setPointSizeF(command.fontSize);
            font.setBold(command.bold);
            painter.setFont(font);
            painter.setPen(Qt::black);
            int flags = static_cast<int>(textAlignment(command));
            if (command.wordWrap)
                flags |= Qt::TextWordWrap;
            painter.save();
            painter.setClipRect(rect);
            painter.drawText(rect, flags, command.text);
            painter.restore();
            break;
        }
        case ReportDrawCommand::Kind::Line:
            painter.setPen(QPen(Qt::black, command.penWidthMm * xScale));
            painter.drawLine(rect.topLeft(), rect.bottomRight());
            break;
        case ReportDrawCommand::Kind::Box:
            painter.setPen(command.penWidthMm > 0 ? QPen(Qt::black, command.penWidthMm * xScale) : QPen(Qt::NoPen));
            painter.setBrush(command.fillColor.isValid() ? QBrush(command.fillColor) : QBrush(Qt::NoBrush));
            painter.drawRect(rect);
            painter.setBrush(Qt::NoBrush);
            break;
        case ReportDrawCommand::Kind::Image:
            painter.setRenderHint(QPainter::SmoothPixmapTransform, !command.sharpImage);
            painter.drawImage(rect, command.image);
            break;
        }
    }
    painter.restore();
}

} // namespace pdv
