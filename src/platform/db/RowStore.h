#pragma once

#include "ColumnInfo.h"
#include "RowSink.h"

#include <QList>
#include <QVariant>
#include <memory>
#include <vector>

namespace pdv {

// The rows a Dataset holds, kept column by column in typed arrays. A shop's
// product list is 100 000 rows of more than a hundred columns, most of them
// empty: one QVariant per cell would cost hundreds of megabytes, typed
// columns cost a few bytes a cell. Texts stay in the engine's character set
// until read.
//
// Rows are addressed by a stable id; removing a row frees its contents but
// never renumbers the others.
class RowStore {
public:
    RowStore();
    ~RowStore();
    RowStore(const RowStore&) = delete;
    RowStore& operator=(const RowStore&) = delete;

    // Forgets every row and sets up one column per entry of `columns`
    // followed by `extraColumns` free-form columns (calculated fields).
    void reset(const QList<ColumnInfo>& columns, int extraColumns);

    int columnCount() const { return static_cast<int>(m_columns.size()); }
    int rowCount() const { return m_rows; }

    int addRow();                     // a new row, every value null
    int addRow(const RowReader& row); // a fetched row (the typed columns)

    bool isNull(int row, int column) const;
    QVariant value(int row, int column) const;
    void setValue(int row, int column, const QVariant& value);

    QVariantList rowValues(int row) const;
    void setRowValues(int row, const QVariantList& values);
    void release(int row);

    class Column;

private:
    std::vector<std::unique_ptr<Column>> m_columns;
    int m_rows = 0;
    int m_fetched = 0;
};

} // namespace pdv
