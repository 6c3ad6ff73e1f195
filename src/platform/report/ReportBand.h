#pragma once

#include "ReportElement.h"

#include <vector>

namespace pdv {

// A horizontal strip of a report page with a fixed height. A band of height
// 0 prints nothing, which is how a layout leaves a band out.
struct ReportBand {
    double heightMm = 0;
    std::vector<ReportElement> elements;

    bool isPrinted() const { return heightMm > 0; }
    bool operator==(const ReportBand&) const = default;
};

} // namespace pdv
