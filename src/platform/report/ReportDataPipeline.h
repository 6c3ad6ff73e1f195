#pragma once

#include "ReportDataSource.h"

#include "platform/text/Currency.h"

#include <QStringList>
#include <vector>

namespace pdv {

// Feeds a report's detail band: every row of its source in order, where
// each group (by the value of a field, outermost first) starts and ends,
// and the sums and counts of a range of rows.
//
// A change in an outer group also starts every inner group, even when the
// inner field keeps its value (two customers may both have an instalment 1).
// The source must outlive the pipeline and not change while it is used.
class ReportDataPipeline {
public:
    // A null source is a report without rows.
    ReportDataPipeline(const ReportDataSource* source, QStringList groupFields);

    int rowCount() const { return m_rowCount; }
    QVariant value(int row, const QString& field) const;

    int groupCount() const { return static_cast<int>(m_groupFields.size()); }
    // Whether `row` is the first or the last row of its group at `level`
    // (0 = outermost).
    bool startsGroup(int level, int row) const;
    bool endsGroup(int level, int row) const;
    // The last row of the group at `level` that `row` belongs to.
    int groupLastRow(int level, int row) const;

    // Rows first..last inclusive; an empty range (last < first) sums to 0.
    // Null values are skipped by the sum; the count counts rows.
    Currency sum(const QString& field, int first, int last) const;
    static int count(int first, int last) { return last < first ? 0 : last - first + 1; }

private:
    const ReportDataSource* m_source;
    QStringList m_groupFields;
    int m_rowCount = 0;
    // m_groupStarts[level][row]: the group at `level` starts at `row`.
    std::vector<std::vector<bool>> m_groupStarts;
};

} // namespace pdv
