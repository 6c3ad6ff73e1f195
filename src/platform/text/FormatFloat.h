#pragma once

#include "platform/text/Currency.h"
#include "platform/text/FormatSettings.h"

#include <QString>

namespace pdv {

// Number pictures as the program writes them ("#,##0.00", "0.00%", "00000"):
//
//   0      a digit that is always shown (a leading or trailing zero if need be)
//   #      a digit shown only when significant; a "#" after the first "0" of
//          the integer part, or before the last "0" of the decimals, acts
//          like a "0"
//   .      the decimal point (the first one; shown as the decimal separator,
//          and only when decimals follow)
//   ,      anywhere in the picture: group the integer digits by thousands
//          (the comma itself is not shown)
//   'x' "x" quoted literal text
//   ;      separates sections: positive;negative;zero. The negative section
//          shows the magnitude without a minus sign; a missing or empty
//          section falls back to the first.
//   any other character (%, spaces, letters) is copied as it stands; "%"
//   does not scale the number.
//
// The value is rounded half away from zero on its decimal value (the
// shortest text of a double, the exact value of a Currency) to the picture's
// decimal places. More integer digits than placeholders are all shown; a
// value that rounds to zero shows no minus sign. "###" of 0 is the empty
// text. An empty picture gives the shortest decimal text of the value
// without grouping. Scientific pictures ("0.00E+00") are not supported:
// their letters are copied as literals. NaN and infinities give "NAN",
// "INF" and "-INF".
QString FormatFloat(const QString& picture, double value,
                    const FormatSettings& settings = FormatSettings::standard());
QString FormatFloat(const QString& picture, Currency value,
                    const FormatSettings& settings = FormatSettings::standard());

} // namespace pdv
