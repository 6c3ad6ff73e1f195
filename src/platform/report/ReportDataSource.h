#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>

namespace pdv {

// The rows a report reads: a count and a value by row and field name, read
// in any order and without moving any cursor. DatasetReportSource gives a
// Dataset's rows; ReportMemoryTable holds rows of its own;
// ReportSourceWithDetails adds the named detail lists a layout's
// sub-reports print.
class ReportDataSource {
public:
    virtual ~ReportDataSource() = default;

    virtual int rowCount() const = 0;
    // The value of `field` in row `row` (0-based); null outside the rows or
    // for a field the source does not have.
    virtual QVariant value(int row, const QString& field) const = 0;
    // The names of the fields it has, for the layout designer to offer;
    // empty when the source cannot tell.
    virtual QStringList fieldNames() const { return {}; }
    // The detail list a sub-report names (ReportSubReport::source); null
    // when the source has none of that name, which prints the sub-report
    // without rows.
    virtual const ReportDataSource* detailSource(const QString& name) const
    {
        Q_UNUSED(name);
        return nullptr;
    }
};

} // namespace pdv
