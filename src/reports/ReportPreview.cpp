#include "ReportPreview.h"

#include "platform/report/ReportPagePainter.h"

#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace pdv {

namespace {
constexpr int MinPercent = 10;
constexpr int MaxPercent = 400;
constexpr int PaperMargin = 8; // pixels of grey around the paper
} // namespace

// Paints the current page; sized by the preview to the page at the zoom.
class ReportPreview::Canvas final : public QWidget {
public:
    explicit Canvas(ReportPreview& preview) : QWidget(nullptr), m_preview(preview) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Mid));
        const ReportPage* page = m_preview.currentPageData();
        if (!page)
            return;
        const double s = m_preview.scale();
        const QSizeF px = m_preview.paperSizePixelsAt100() * s;
        painter.translate(PaperMargin, PaperMargin);
        painter.fillRect(QRectF(QPointF(0, 0), px), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // Scaling the painter keeps texts in proportion with the rest of
        // the page: fonts are sized in points against the same resolution
        // as the millimetres.
        painter.scale(s, s);
        ReportPagePainter::paint(painter, *page);
    }

private:
    ReportPreview& m_preview;
};

ReportPreview::ReportPreview(QWidget* parent) : QScrollArea(parent), m_canvas(new Canvas(*this))
{
    setWidget(m_canvas);
    setWidgetResizable(false);
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setBackgroundRole(QPalette::Mid);
    updateCanvas();
}

ReportPreview::~ReportPreview() = default;

void ReportPreview::setPages(std::vector<ReportPage> pages)
{
    m_pages = std::move(pages);
    m_current = 0;
    updateCanvas();
}

const ReportPage* ReportPreview::currentPageData() const
{
    return m_pages.empty() ? nullptr : &m_pages[static_cast<size_t>(m_current)];
}

void ReportPreview::setCurrentPage(int page)
{
    if (m_pages.empty())
        return;
    m_current = std::clamp(page, 1, pageCount()) - 1;
    verticalScrollBar()->setValue(0);
    updateCanvas();
}

void ReportPreview::setPaperSizeMm(const QSizeF& size)
{
    m_paperMm = size;
    updateCanvas();
}

void ReportPreview::setZoomMode(ZoomMode mode)
{
    m_mode = mode;
    updateCanvas();
}

void ReportPreview::setZoomPercent(int percent)
{
    m_mode = ZoomMode::Percentage;
    m_percent = std::clamp(percent, MinPercent, MaxPercent);
    updateCanvas();
}

int ReportPreview::zoomPercent() const
{
    return static_cast<int>(std::lround(scale() * 100));
}

QString ReportPreview::statusText() const
{
    if (m_pages.empty())
        return {};
    return QStringLiteral("Página %1 de %2").arg(currentPage()).arg(pageCount());
}

void ReportPreview::resizeEvent(QResizeEvent* event)
{
    QScrollArea::resizeEvent(event);
    if (m_mode != ZoomMode::Percentage)
        updateCanvas();
}

QSizeF ReportPreview::paperSizeMm() const
{
    const ReportPage* page = currentPageData();
    return page && !page->sizeMm.isEmpty() ? page->sizeMm : m_paperMm;
}

QSizeF ReportPreview::paperSizePixelsAt100() const
{
    const QSizeF mm = paperSizeMm();
    return QSizeF(mm.width() / 25.4 * m_canvas->logicalDpiX(), mm.height() / 25.4 * m_canvas->logicalDpiY());
}

double ReportPreview::scale() const
{
    if (m_mode == ZoomMode::Percentage)
        return m_percent / 100.0;
    const QSizeF paper = paperSizePixelsAt100();
    if (paper.isEmpty())
        return 1;
    // The scroll bar's width is kept free so that fitting the width does
    // not bring up a horizontal bar once the vertical one shows.
    const QSize room = viewport()->size() - QSize(2 * PaperMargin + verticalScrollBar()->sizeHint().width(),
                                                   2 * PaperMargin);
    double s = room.width() / paper.width();
    if (m_mode == ZoomMode::WholePage)
        s = std::min(s, room.height() / paper.height());
    return std::clamp(s, MinPercent / 100.0, MaxPercent / 100.0);
}

void ReportPreview::updateCanvas()
{
    const QSizeF px = paperSizePixelsAt100() * scale();
    m_canvas->resize(static_cast<int>(std::ceil(px.width())) + 2 * PaperMargin,
                     static_cast<int>(std::ceil(px.height())) + 2 * PaperMargin);
    m_canvas->update();
    emit viewChanged();
}

} // namespace pdv
