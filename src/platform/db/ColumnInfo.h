#pragma once

#include <QString>

namespace pdv {

// What the engine says about one column of a select.
struct ColumnInfo {
    enum class Kind { Integer, BigInt, Float, Text, DateTime, Date, Time, TextBlob, BinaryBlob, Boolean };

    QString name;     // the column's name in the select (its alias)
    QString field;    // the table column it comes from, empty for expressions
    QString relation; // the table it comes from, empty for expressions
    Kind kind = Kind::Text;
    int length = 0;   // characters for texts, bytes otherwise
    int scale = 0;    // negative for scaled numerics (read as Float)
    bool nullable = true;
};

} // namespace pdv
