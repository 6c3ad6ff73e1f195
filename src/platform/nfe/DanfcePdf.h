#pragma once

#include "platform/nfe/DanfceLayout.h"
#include "platform/nfe/DanfceSettings.h"

#include <QList>
#include <QString>

namespace pdv {

// The receipt as a PDF file: one page `paperWidthMm` wide and as tall as
// the receipt, drawn by DanfcePainter. The e-mail of a note attaches it.
class DanfcePdf {
public:
    // Writes `path`, replacing a file there; creates its folder. False with
    // the reason (Portuguese) in `error` when the folder or the file cannot
    // be written.
    static bool write(const QString& path, const QList<DanfceBlock>& blocks, const DanfceSettings& settings,
                      QString* error = nullptr);

    // The file of a note in `folder` (the "Pdf" folder under the program
    // folder): the access key followed by "-nfe.pdf".
    static QString filePath(const QString& folder, const QString& accessKey);
};

} // namespace pdv
