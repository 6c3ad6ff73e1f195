#pragma once

#include "ColumnInfo.h"

#include <QList>
#include <QVariant>

namespace pdv {

// Every row of one select, read at once. A null column is an invalid
// QVariant; integers are int or qlonglong, scaled numerics and floats are
// double, timestamps QDateTime, text and text blobs QString, binary blobs
// QByteArray.
struct ResultRows {
    QList<ColumnInfo> columns;
    QList<QVariantList> rows;

    int columnIndex(const QString& name) const;
    bool isEmpty() const { return rows.isEmpty(); }
    // The value of `name` in row `row`; null when the row or column is missing.
    QVariant value(int row, const QString& name) const;
};

} // namespace pdv
