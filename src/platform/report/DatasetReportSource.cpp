#include "DatasetReportSource.h"

#include "platform/db/Dataset.h"
#include "platform/db/Field.h"

namespace pdv {

int DatasetReportSource::rowCount() const
{
    return m_dataset.isActive() ? m_dataset.recordCount() : 0;
}

QVariant DatasetReportSource::value(int row, const QString& field) const
{
    return m_dataset.valueAt(row + 1, field);
}

QStringList DatasetReportSource::fieldNames() const
{
    QStringList names;
    for (int i = 0; i < m_dataset.fieldCount(); ++i)
        names.append(m_dataset.fieldAt(i).name());
    return names;
}

} // namespace pdv
