#pragma once

#include "ReportDataSource.h"

#include "platform/db/ResultRows.h"

namespace pdv {

// The rows of a select, held by value: for reports that read their data
// themselves rather than through a dataset a window shows.
class ReportQueryRows : public ReportDataSource {
public:
    explicit ReportQueryRows(ResultRows rows = {}) : m_rows(std::move(rows)) {}

    int rowCount() const override { return static_cast<int>(m_rows.rows.size()); }
    QVariant value(int row, const QString& field) const override { return m_rows.value(row, field); }
    QStringList fieldNames() const override;

private:
    ResultRows m_rows;
};

} // namespace pdv
