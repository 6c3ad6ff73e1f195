/*
 * Measures and draws the receipt in one column on a Qt paint device. heightMm() and paint() share
 * walk(), which moves a vertical position `y` down block by block and draws only when given a
 * painter, so both follow the same spacing and line-breaking rules. Settings in centimetres and
 * millimetres become pixels through the device's own resolution, horizontal and vertical apart. A
 * caller that sizes its page to the receipt asks for the height first and paints afterwards.
 */
#include "platform/nfe/DanfcePainter.h"

#include "platform/nfe/NfeQrCodeImage.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPen>

#include <algorithm>

namespace pdv {

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kLogoMaxHeightMm = 25;

QFont fontFor(const DanfceBlock& block, const DanfceSettings& s)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setStyleHint(QFont::SansSerif);
    // A size setting below 4, zero included, still gives a valid font. The address size replaces
    // it only when above zero, and is then taken as it is.
    int points = std::max(s.fontSize, 4);
    if (block.font == DanfceBlock::Font::Address && s.addressFontSize > 0)
        points = s.addressFontSize;
    if (block.font == DanfceBlock::Font::Condensed) {
        // The 54 characters of the grouped key must fit 80 mm paper.
        points = std::max(points - 1, 4);
        font.setStretch(QFont::Condensed);
    }
    font.setPointSize(points);
    font.setBold(block.bold);
    return font;
}

Qt::Alignment qtAlign(DanfceBlock::Align align)
{
    switch (align) {
    case DanfceBlock::Align::Center: return Qt::AlignHCenter;
    case DanfceBlock::Align::Right: return Qt::AlignRight;
    case DanfceBlock::Align::Left: break;
    }
    return Qt::AlignLeft;
}

} // namespace

DanfcePainter::DanfcePainter(QList<DanfceBlock> blocks, DanfceSettings settings)
    : m_blocks(std::move(blocks))
    , m_settings(std::move(settings))
{
}

double DanfcePainter::heightMm(const QPaintDevice& device, double widthMm) const
{
    // With no painter there are no page breaks, so the result is one continuous height. It already
    // includes the top margin, and only the bottom one is added, times 10 from centimetres to
    // millimetres. At 1200 dpi a width of 80 mm is about 3780 pixels.
    const double bottom = walk(device, widthMm * device.logicalDpiX() / kMmPerInch, nullptr);
    return bottom * kMmPerInch / device.logicalDpiY() + m_settings.marginBottomCm * 10;
}

bool DanfcePainter::paint(QPaintDevice& device) const
{
    const double paper = m_settings.paperWidthMm * device.logicalDpiX() / kMmPerInch;
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // A wide device still gets a column no wider than the paper, and a narrower one sets the limit
    // itself. Lines break as in heightMm() only if that was asked for the same width.
    walk(device, std::min<double>(device.width(), paper), &painter);
    return painter.end();
}

double DanfcePainter::walk(const QPaintDevice& device, double widthPixels, QPainter* painter) const
{
    const double xDots = device.logicalDpiX() / kMmPerInch;
    const double yDots = device.logicalDpiY() / kMmPerInch;
    const double left = m_settings.marginLeftCm * 10 * xDots;
    // Margins wider than the paper would make this negative, so at least one pixel is kept. With
    // the default settings the text gets 80 - 6 - 5.1 = 68.9 mm.
    const double width = std::max(1.0, widthPixels - left - m_settings.marginRightCm * 10 * xDots);
    const double top = m_settings.marginTopCm * 10 * yDots;
    const double pageBottom = device.height() - m_settings.marginBottomCm * 10 * yDots;
    // Null when only measuring or when the device has no pages, such as an image; `reserve` then
    // does nothing.
    auto* paged = painter ? dynamic_cast<QPagedPaintDevice*>(painter->device()) : nullptr;
    double y = top;

    // Starts a new page when `height` does not fit below `y`.
    const auto reserve = [&](double height) {
        // At the top of a page nothing is moved, so a block taller than a page is drawn there and
        // leaves no blank page before it. newPage() must stay last in the condition, since it
        // acts; if it fails, drawing goes on down the same page.
        if (paged && y > top && y + height > pageBottom && paged->newPage())
            y = top;
    };

    for (const DanfceBlock& block : m_blocks) {
        const QFont font = fontFor(block, m_settings);
        const QFontMetricsF metrics(font, &device);
        switch (block.kind) {
        case DanfceBlock::Kind::Separator: {
            const double height = metrics.height() * 0.6;
            reserve(height);
            if (painter) {
                // The rule is 0.2 mm thick but at least one pixel: at 96 dpi 0.2 mm is only about
                // 0.76 pixels.
                painter->setPen(QPen(Qt::black, std::max(1.0, 0.2 * yDots), Qt::DashLine));
                painter->drawLine(QPointF(left, y + height / 2), QPointF(left + width, y + height / 2));
            }
            y += height;
            break;
        }
        case DanfceBlock::Kind::Logo: {
            const QImage logo(block.text);
            // Leaves the switch before `y` moves, so an unreadable logo takes no space.
            if (logo.isNull() || logo.width() == 0)
                break;
            // Scales the logo to the full column width first, enlarging a small one, then shrinks
            // it to the height limit if needed, keeping its proportions. A square logo in a 68.9
            // mm column ends up 25 by 25 mm.
            double w = width;
            double h = w * logo.height() / logo.width();
            if (h > kLogoMaxHeightMm * yDots) {
                h = kLogoMaxHeightMm * yDots;
                w = h * logo.width() / logo.height();
            }
            reserve(h);
            if (painter)
                painter->drawImage(QRectF(left + (width - w) / 2, y, w, h), logo);
            y += h + metrics.height() * 0.3;
            break;
        }
        case DanfceBlock::Kind::QrCode: {
            const double side = std::min(m_settings.qrSizeMm * xDots, width);
            reserve(side);
            if (painter) {
                const QImage symbol = NfeQrCodeImage::render(block.text, 4);
                // Smoothing would blur the edges between dark and light modules when the symbol is
                // scaled to its printed size.
                painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
                painter->drawImage(QRectF(left + (width - side) / 2, y, side, side), symbol);
            }
            y += side;
            break;
        }
        case DanfceBlock::Kind::Text: {
            const auto measure = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
            const QList<DanfceLayout::Line> lines =
                DanfceLayout::breakLines(block.text, block.right, width, metrics.averageCharWidth(), measure);
            for (const DanfceLayout::Line& line : lines) {
                // Space is reserved line by line, so a long text can continue on the next page,
                // while a logo or QR code moves as a whole.
                reserve(metrics.height());
                if (painter) {
                    painter->setFont(font);
                    painter->setPen(Qt::black);
                    const QRectF row(left, y, width, metrics.height());
                    // Both parts share one row; breakLines has already made sure that they fit
                    // side by side. The value goes flush right whatever the block's alignment.
                    if (!line.left.isEmpty())
                        painter->drawText(row, int(qtAlign(block.align) | Qt::AlignVCenter), line.left);
                    if (!line.right.isEmpty())
                        painter->drawText(row, int(Qt::AlignRight | Qt::AlignVCenter), line.right);
                }
                y += metrics.height();
            }
            break;
        }
        }
    }
    // The bottom margin is not included. After a page break this is the position on the last page,
    // not the total height.
    return y;
}

} // namespace pdv
