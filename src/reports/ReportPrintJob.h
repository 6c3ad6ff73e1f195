#pragma once

#include "platform/report/ReportPage.h"
#include "platform/report/ReportStatus.h"

#include <functional>
#include <vector>

class QPrinter;

namespace pdv {

// Prints generated pages on a Qt printer (a real printer or the file the
// print dialog chose), each page on paper of its own size, within the
// printer's page range when the user chose one.
class ReportPrintJob {
public:
    // Called before each page with the page's 1-based number and the
    // number of pages to print; returning false stops the job.
    using Progress = std::function<bool(int page, int count)>;

    // Fails when there is nothing to print, the printer cannot start or the
    // job was stopped (the printer is then aborted).
    static ReportStatus print(QPrinter& printer, const std::vector<ReportPage>& pages, const Progress& progress = {});
};

} // namespace pdv
