#include "ReportPrintJob.h"

#include "platform/report/ReportPagePainter.h"

#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <algorithm>

namespace pdv {

namespace {

QPageSize pageSizeOf(const ReportPage& page)
{
    return QPageSize(page.sizeMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
}

} // namespace

ReportStatus ReportPrintJob::print(QPrinter& printer, const std::vector<ReportPage>& pages, const Progress& progress)
{
    const int count = static_cast<int>(pages.size());
    int first = 1;
    int last = count;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = std::max(1, printer.fromPage());
        last = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
    }
    if (count == 0 || first > last)
        return ReportStatus::failure(QStringLiteral("O relatório não tem páginas para imprimir."));

    // The pages are laid out from the paper's corner; the printer's own
    // margins are already in the layout.
    printer.setFullPage(true);
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(pageSizeOf(pages[static_cast<size_t>(first - 1)]));
    QPainter painter;
    if (!painter.begin(&printer))
        return ReportStatus::failure(QStringLiteral("Não foi possível iniciar a impressão."));
    for (int number = first; number <= last; ++number) {
        if (progress && !progress(number - first + 1, last - first + 1)) {
            printer.abort();
            painter.end();
            return ReportStatus::failure(QStringLiteral("Impressão cancelada."));
        }
        const ReportPage& page = pages[static_cast<size_t>(number - 1)];
        if (number > first) {
            printer.setPageSize(pageSizeOf(page));
            printer.newPage();
        }
        ReportPagePainter::paint(painter, page);
    }
    painter.end();
    return ReportStatus::success();
}

} // namespace pdv
