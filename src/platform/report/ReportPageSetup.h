#pragma once

#include <QSizeF>

namespace pdv {

// The paper of a report in millimetres: A4 by default, any size for slips
// and labels. The size is given as portrait; landscape swaps it.
struct ReportPageSetup {
    enum class Orientation { Portrait, Landscape };

    double widthMm = 210;
    double heightMm = 297;
    Orientation orientation = Orientation::Portrait;
    double marginLeftMm = 10;
    double marginTopMm = 10;
    double marginRightMm = 10;
    double marginBottomMm = 10;

    // The page as printed, orientation applied.
    QSizeF pageSizeMm() const
    {
        return orientation == Orientation::Portrait ? QSizeF(widthMm, heightMm) : QSizeF(heightMm, widthMm);
    }
    bool operator==(const ReportPageSetup&) const = default;
};

} // namespace pdv
