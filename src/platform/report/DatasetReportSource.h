#pragma once

#include "ReportDataSource.h"

namespace pdv {

class Dataset;

// The rows of an open Dataset, in its filter and order, read by position so
// that printing never moves the dataset's current row (a window showing the
// same dataset does not scroll while its report is generated).
//
// The dataset must outlive this source and stay open while the report runs.
class DatasetReportSource : public ReportDataSource {
public:
    explicit DatasetReportSource(const Dataset& dataset) : m_dataset(dataset) {}

    int rowCount() const override;
    QVariant value(int row, const QString& field) const override;
    QStringList fieldNames() const override;

private:
    const Dataset& m_dataset;
};

} // namespace pdv
