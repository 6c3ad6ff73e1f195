#pragma once

#include "ReportDrawCommand.h"

#include <QSizeF>
#include <QStringList>
#include <vector>

namespace pdv {

// One generated page: its paper size and what to draw on it. A preview and
// a printer draw the same commands (ReportPagePainter).
struct ReportPage {
    QSizeF sizeMm;
    std::vector<ReportDrawCommand> commands;

    // The texts of the page in drawing order, for searching and checks.
    QStringList texts() const
    {
        QStringList all;
        for (const ReportDrawCommand& command : commands)
            if (command.kind == ReportDrawCommand::Kind::Text)
                all.append(command.text);
        return all;
    }
};

} // namespace pdv
