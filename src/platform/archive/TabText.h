#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace pdv {

// Tab-separated text as the head office's files carry it: Windows-1252,
// lines ended by CR LF, the first line holding the column names.
class TabText {
public:
    // One line of fields, tabs between them, CR LF at the end. Fields are
    // written as they are: a tab or a line break inside a field would split
    // it, so they become blanks.
    static QByteArray line(const QStringList& fields);

    struct Table {
        QStringList columns;                 // the first line
        std::vector<QStringList> rows;       // the other non-empty lines
        std::vector<int> lineNumbers;        // 1-based line of each row in the file
    };
    // Reads a whole file's bytes. Empty lines are skipped; a field enclosed
    // in double quotes loses them (a doubled quote inside stands for one).
    // A line ended by LF alone is taken too. Rows keep the number of fields
    // they had; the reader of the table decides what a short row means.
    static Table read(const QByteArray& bytes);
};

} // namespace pdv
