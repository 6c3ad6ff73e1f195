#include "DatasetReportSource.h"

#include "platform/db/Dataset.h"

namespace pdv {

int DatasetReportSource::rowCount() const
{
    return m_dataset.isActive() ? m_dataset.recordCount() : 0;
}

QVariant DatasetReportSource::value(int row, const QString& field) const
{
    return m_dataset.valueAt(row + 1, field);
}

} // namespace pdv
