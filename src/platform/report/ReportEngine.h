#pragma once

#include "ReportDataPipeline.h"
#include "ReportLayout.h"
#include "ReportPage.h"
#include "ReportStatus.h"
#include "ReportTextExpander.h"

#include <QDateTime>
#include <QHash>
#include <QImage>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace pdv {

// How far a generation has come: first the bands are laid out row by row,
// then the pages are drawn (when the number of pages is known).
struct ReportProgress {
    enum class Phase { Layout, Drawing };
    Phase phase = Phase::Layout;
    int done = 0;
    int total = 0;
};

// The outcome of ReportEngine::run: the pages, or why there are none.
struct ReportRun {
    ReportStatus status;
    bool cancelled = false;
    std::vector<ReportPage> pages;
};

// Generates the pages of a report from its layout and its detail rows.
//
// Generation runs in two passes: the first places every band on its page
// (bands keep their height; a band that does not fit below the last one
// goes to a new page, and the page footer keeps its place at the bottom;
// a detail band of several columns puts its rows side by side, left to
// right, and any other band starts a new line below them),
// the second draws the pages, so that "[PAGE] de [PAGES]" is right on every
// page. SUM and COUNT cover, by band: the group's rows in a group header or
// footer, the rows so far in the detail, the page's rows in the page header
// and footer, every row in the title and summary.
//
// Cancellation is checked between bands; a cancelled run returns no pages.
// The layout and the source must outlive the engine.
class ReportEngine {
public:
    using ProgressHandler = std::function<void(const ReportProgress&)>;

    // A null source gives a report without detail rows.
    ReportEngine(const ReportLayout& layout, const ReportDataSource* source);
    ~ReportEngine();

    // The moment [DATE] and [TIME] show; by default the clock's now at run().
    void setPrintedAt(const QDateTime& moment) { m_printedAt = moment; }
    // Called between bands, on the thread that runs; it may call cancel()
    // (a preview lets the user's Cancel button through from here).
    void setProgressHandler(ProgressHandler handler) { m_progress = std::move(handler); }
    // Safe from any thread.
    void cancel() { m_cancelled = true; }

    ReportRun run();

private:
    struct Placement {
        const ReportBand* band;
        double y;
        int row;
        int firstRow;
        int lastRow;
        double x = 0; // from the left margin: the column of a detail row
        // The rows the band reads; null: the report's own.
        const ReportDataPipeline* data = nullptr;
    };
    struct SubReportRows;
    // The detail rows of each sub-report by link value, built at the first
    // row that needs them.
    using DetailIndex = QHash<QString, std::vector<int>>;
    struct PagePlan {
        std::vector<Placement> bands;
        int firstDetailRow = -1;
        int lastDetailRow = -1;
    };

    bool layOut();
    void startPage();
    void place(const ReportBand& band, int row, int firstRow, int lastRow,
               const ReportDataPipeline* data = nullptr);
    void placeSubReports(int row);
    std::vector<int> subReportRows(size_t index, const ReportDataSource& detail, int row);
    bool draw(std::vector<ReportPage>* pages);
    void drawBand(const Placement& placement, int pageNumber, int pageCount, ReportPage* page);
    void drawElement(const ReportElement& element, const QPointF& origin, const ReportExpressionContext& context,
                     ReportPage* page);
    bool checkpoint(ReportProgress::Phase phase, int done, int total);

    const ReportLayout& m_layout;
    const ReportDataSource* m_source;
    ReportDataPipeline m_data;
    ReportTextExpander m_expander;
    QDateTime m_printedAt;
    ProgressHandler m_progress;
    std::atomic<bool> m_cancelled{false};

    std::vector<PagePlan> m_plans;
    double m_y = 0;
    // The detail line being filled: the next free column (0: start a new
    // line) and the top of that line.
    int m_column = 0;
    double m_lineY = 0;
    QHash<const ReportElement*, QImage> m_images;
    std::vector<std::unique_ptr<SubReportRows>> m_subReportRows;
    std::vector<std::optional<DetailIndex>> m_detailIndexes;
};

} // namespace pdv
