#include "ReportDataPipeline.h"

#include <utility>

namespace pdv {

ReportDataPipeline::ReportDataPipeline(const ReportDataSource* source, QStringList groupFields)
    : m_source(source), m_groupFields(std::move(groupFields)), m_rowCount(source ? source->rowCount() : 0)
{
    m_groupStarts.assign(static_cast<size_t>(m_groupFields.size()), std::vector<bool>(static_cast<size_t>(m_rowCount)));
    for (int row = 0; row < m_rowCount; ++row) {
        bool outerStarted = row == 0;
        for (int level = 0; level < groupCount(); ++level) {
            const QString& field = m_groupFields.at(level);
            const bool started = outerStarted || value(row, field) != value(row - 1, field);
            m_groupStarts[static_cast<size_t>(level)][static_cast<size_t>(row)] = started;
            outerStarted = started;
        }
    }
}

QVariant ReportDataPipeline::value(int row, const QString& field) const
{
    if (!m_source || row < 0 || row >= m_rowCount)
        return {};
    return m_source->value(row, field);
}

bool ReportDataPipeline::startsGroup(int level, int row) const
{
    if (level < 0 || level >= groupCount() || row < 0 || row >= m_rowCount)
        return false;
    return m_groupStarts[static_cast<size_t>(level)][static_cast<size_t>(row)];
}

bool ReportDataPipeline::endsGroup(int level, int row) const
{
    if (row < 0 || row >= m_rowCount)
        return false;
    return row == m_rowCount - 1 || startsGroup(level, row + 1);
}

int ReportDataPipeline::groupLastRow(int level, int row) const
{
    int last = row;
    while (last < m_rowCount - 1 && !startsGroup(level, last + 1))
        ++last;
    return last;
}

Currency ReportDataPipeline::sum(const QString& field, int first, int last) const
{
    Currency total;
    for (int row = first; row <= last; ++row) {
        const QVariant cell = value(row, field);
        if (!cell.isNull())
            total += Currency::fromDouble(cell.toDouble());
    }
    return total;
}

} // namespace pdv
