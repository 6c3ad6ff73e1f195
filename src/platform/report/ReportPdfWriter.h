#pragma once

#include "ReportPage.h"
#include "ReportStatus.h"

#include <QString>
#include <vector>

namespace pdv {

// Writes generated pages to a PDF file, each page at its own paper size,
// texts as vector text (searchable, readable by pdftotext).
class ReportPdfWriter {
public:
    // Replaces `path`. Fails, with the file name in the message, when the
    // file cannot be written or there are no pages; a failed write may leave
    // a partial file behind.
    static ReportStatus write(const std::vector<ReportPage>& pages, const QString& path,
                              const QString& title = {});
};

} // namespace pdv
