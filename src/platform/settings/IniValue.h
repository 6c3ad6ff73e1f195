#pragma once

#include <QString>

#include <optional>

namespace pdv {

// Conversions between the text of an INI value and the types callers read,
// with the leniency of the Windows profile functions the files were made for.
// Each conversion gives nothing for text it cannot take, so that the caller
// falls back to its default.
class IniValue {
public:
    // Decimal whole number with an optional sign; surrounding blanks ignored.
    static std::optional<int> toInteger(const QString& text);
    // A whole number counts as "value <> 0"; "S"/"N" and "true"/"false"
    // (any case) are taken too.
    static std::optional<bool> toBool(const QString& text);
    // Takes "," or "." as the decimal separator; no thousands separators,
    // no infinities.
    static std::optional<double> toFloat(const QString& text);

    // Shortest text that reads back as the same number, with "," as the
    // decimal separator the rest of the suite writes.
    static QString fromFloat(double value);
    // "1" or "0", as the Windows profile writer stores a boolean.
    static QString fromBool(bool value);
};

} // namespace pdv
