#pragma once

#include "platform/text/Currency.h"
#include "platform/text/FormatSettings.h"

#include <QString>
#include <optional>

namespace pdv {

// Numbers as people type them and as the program shows them: "1.234,56",
// "12,5", "-3", ",5". Blanks around the number are ignored; a leading "+"
// or "-" is allowed. Thousands separators may appear only before the
// decimal separator and only in whole groups of three ("1.234.567,8";
// "12.34,5" is refused).
//
// A "." typed where the decimal separator is ",": when the text holds no
// decimal separator and exactly one ".", that point is the decimal point
// ("12.5" is twelve and a half, also "1.234" is one point two three four).
// Several points and no comma are thousands groups ("1.234.567").
//
// Anything else (letters, an empty text, two decimal separators, an
// exponent, a number beyond the double range) gives nullopt; the caller keeps its default with value_or.
std::optional<double> ParseDouble(const QString& text,
                                  const FormatSettings& settings = FormatSettings::standard());

// The same reading, straight into Currency without passing through a
// double: digits beyond the fourth decimal are rounded half away from zero.
// nullopt also when the amount is outside Currency's range.
std::optional<Currency> ParseCurrency(const QString& text,
                                      const FormatSettings& settings = FormatSettings::standard());

} // namespace pdv
