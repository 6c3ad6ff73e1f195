#pragma once

#include "ReportDataSource.h"

#include <QStringList>
#include <QVariantList>
#include <vector>

namespace pdv {

// Rows held in memory, for reports fed by computed data (a booklet of
// instalments, a summary built in code) rather than by a select.
class ReportMemoryTable : public ReportDataSource {
public:
    explicit ReportMemoryTable(QStringList fields);

    // Appends a row with one value per field, in the order of the fields;
    // missing values are null, extra values are ignored.
    void appendRow(const QVariantList& values);

    int rowCount() const override { return static_cast<int>(m_rows.size()); }
    QVariant value(int row, const QString& field) const override;
    QStringList fieldNames() const override { return m_fields; }

private:
    QStringList m_fields;
    std::vector<QVariantList> m_rows;
};

} // namespace pdv
