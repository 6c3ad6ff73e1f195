#pragma once

#include "platform/report/ReportPage.h"

#include <QScrollArea>
#include <vector>

namespace pdv {

// The preview area of the report viewer: one generated page at a time,
// drawn by ReportPagePainter at the zoom in effect, inside scroll bars.
//
// The zoom is a mode: the whole page in view, the page's width in view
// (both follow the size of the area), or a fixed percentage, where 100 %
// is the paper's real size at the screen's resolution. Pages count from 1;
// paging past either end stays on the first or last page.
class ReportPreview final : public QScrollArea {
    Q_OBJECT

public:
    enum class ZoomMode { WholePage, PageWidth, Percentage };

    explicit ReportPreview(QWidget* parent = nullptr);
    ~ReportPreview() override;

    void setPages(std::vector<ReportPage> pages);
    const std::vector<ReportPage>& pages() const { return m_pages; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // 0 when there are no pages.
    int currentPage() const { return m_pages.empty() ? 0 : m_current + 1; }
    const ReportPage* currentPageData() const;
    // Clamped to the pages.
    void setCurrentPage(int page);
    void firstPage() { setCurrentPage(1); }
    void priorPage() { setCurrentPage(currentPage() - 1); }
    void nextPage() { setCurrentPage(currentPage() + 1); }
    void lastPage() { setCurrentPage(pageCount()); }

    // The paper the zoom modes measure while there are no pages yet.
    void setPaperSizeMm(const QSizeF& size);

    ZoomMode zoomMode() const { return m_mode; }
    void setZoomMode(ZoomMode mode);
    // Switches to ZoomMode::Percentage; kept between 10 and 400.
    void setZoomPercent(int percent);
    // The percentage in effect, whatever the mode.
    int zoomPercent() const;

    // "Página 2 de 3", or the empty text without pages.
    QString statusText() const;

signals:
    // The page or the zoom changed.
    void viewChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Canvas;

    QSizeF paperSizeMm() const;
    QSizeF paperSizePixelsAt100() const;
    double scale() const;
    void updateCanvas();

    Canvas* m_canvas;
    std::vector<ReportPage> m_pages;
    int m_current = 0;
    QSizeF m_paperMm{210, 297};
    ZoomMode m_mode = ZoomMode::PageWidth;
    int m_percent = 100;
};

} // namespace pdv
