#pragma once

#include "ReportElement.h"

#include <vector>

namespace pdv {

// A horizontal strip of a report page with a fixed height. A band of height
// 0 prints nothing, which is how a layout leaves a band out.
//
// A detail band may print its rows side by side: with `columns` above 1
// the rows fill one line of the page from left to right (a sheet of
// labels), each column `columnWidthMm` wide, or an equal share of the
// width between the margins when that is 0. The other bands print in one
// column whatever they say.
struct ReportBand {
    double heightMm = 0;
    std::vector<ReportElement> elements;
    int columns = 1;
    double columnWidthMm = 0;

    bool isPrinted() const { return heightMm > 0; }
    // The distance from one column to the next; `printableWidthMm` is the
    // width between the page's margins.
    double columnPitchMm(double printableWidthMm) const
    {
        return columnWidthMm > 0 ? columnWidthMm : printableWidthMm / (columns > 0 ? columns : 1);
    }
    bool operator==(const ReportBand&) const = default;
};

} // namespace pdv
