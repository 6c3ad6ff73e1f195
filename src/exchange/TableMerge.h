#pragma once

#include "ImportFiles.h"
#include "ReceivedTable.h"

#include <QString>
#include <functional>

namespace pdv {

class Connection;

// The outcome of merging one received file.
struct MergeResult {
    bool ok = false;
    int stored = 0;  // rows written (all of them, or none on failure)
    int row = 0;     // on failure: the file's line or sheet row, 0 when not about a row
    QString reason;  // on failure, in Portuguese
};

// Merges the rows of one received file into its table by key: the row with
// the same key is updated with the received columns, otherwise inserted
// with them, key included. Only the columns of the file that the table has
// and the file definition takes are written; a column the file does not
// carry keeps its value; an empty value stores null. No record default or
// stamp runs: ID_USUARIO and DT_ATUALIZACAO are stored as received.
//
// The step before the merge (inactivation, deletion), every row and
// `finish` (run last, inside the same transaction) are one transaction: a
// row that cannot be stored (a value that does not convert, a row with
// fewer fields than the first line, a key missing, a value the database
// refuses) rolls the whole file back and names the row and the reason, so
// the table is exactly as before the file.
//
// Column names come from the file only to be matched against the table's
// own names; every value is a bound parameter.
class TableMerge {
public:
    using Finish = std::function<bool(Connection&, QString* reason)>;

    TableMerge(Connection& connection, const ImportFile& file);

    MergeResult merge(const ReceivedTable& received, const Finish& finish = {});

private:
    Connection& m_connection;
    const ImportFile& m_file;
};

} // namespace pdv
