#include "ReportQueryRows.h"

namespace pdv {

QStringList ReportQueryRows::fieldNames() const
{
    QStringList names;
    for (const ColumnInfo& column : m_rows.columns)
        names.append(column.name);
    return names;
}

} // namespace pdv
