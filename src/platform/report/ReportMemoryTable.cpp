#include "ReportMemoryTable.h"

#include <utility>

namespace pdv {

ReportMemoryTable::ReportMemoryTable(QStringList fields) : m_fields(std::move(fields)) {}

void ReportMemoryTable::appendRow(const QVariantList& values)
{
    QVariantList row = values.mid(0, m_fields.size());
    while (row.size() < m_fields.size())
        row.append(QVariant());
    m_rows.push_back(std::move(row));
}

QVariant ReportMemoryTable::value(int row, const QString& field) const
{
    if (row < 0 || row >= rowCount())
        return {};
    // Field names are matched as the database matches column names.
    for (qsizetype column = 0; column < m_fields.size(); ++column)
        if (m_fields.at(column).compare(field, Qt::CaseInsensitive) == 0)
            return m_rows[static_cast<size_t>(row)].at(column);
    return {};
}

} // namespace pdv
