#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

namespace pdv {

// The rows of one received data file, read from its plain bytes: the
// column names of its first row, then every non-empty row with the line
// (text) or sheet row (worksheet) it came from, counted from 1. Values are
// QStrings, doubles (number cells) or null (empty cells).
struct ReceivedTable {
    enum class Format { Text, Worksheet };

    QStringList columns;
    std::vector<std::vector<QVariant>> rows;
    std::vector<int> rowNumbers;

    // Fails (nullopt, `error` in Portuguese) on a worksheet that is not one
    // or is cut, and on a file without a first row.
    static std::optional<ReceivedTable> read(const QByteArray& bytes, Format format, QString* error);
};

} // namespace pdv
