#pragma once

#include "platform/text/Currency.h"

#include <QString>
#include <optional>

namespace pdv {

// The label a weighing scale prints: 13 characters starting with "2";
// characters 3 to 7 are the product code and characters 8 to 12 the price
// of the weighed item in cents (the last one is the EAN check digit, not
// checked: the scale and the shop agree on the layout, not on EAN rules).
struct ScaleLabel {
    QString productCode;
    Currency price; // 0 when the price digits are not a number

    // nullopt when `code` is not a scale label.
    static std::optional<ScaleLabel> Parse(const QString& code);
};

} // namespace pdv
