#pragma once

#include "ColumnInfo.h"

#include <QByteArrayView>
#include <QList>
#include <QVariant>

namespace pdv {

// One fetched row, readable only while RowSink::row() runs.
class RowReader {
public:
    virtual ~RowReader() = default;
    virtual bool isNull(int column) const = 0;
    // Integer and BigInt columns.
    virtual qint64 integer(int column) const = 0;
    // Float columns, scaled numerics included.
    virtual double number(int column) const = 0;
    // Text columns as the engine sent them, in the connection's character
    // set; lets a reader keep texts without converting each one.
    virtual QByteArrayView engineText(int column) const = 0;
    // Any column as a value (texts decoded, blobs read, dates converted).
    virtual QVariant value(int column) const = 0;
};

// Receives the rows of a select one by one, so that a big result lands in
// its final storage without an intermediate copy of every value.
class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void begin(const QList<ColumnInfo>& columns) = 0;
    virtual void row(const RowReader& reader) = 0;
};

} // namespace pdv
