#include "ReportSourceWithDetails.h"

#include <algorithm>

namespace pdv {

QStringList ReportSourceWithDetails::fieldNames() const
{
    QStringList names = m_master ? m_master->fieldNames() : QStringList();
    // In the order of the lists' names, so that the designer's list does
    // not change from one opening to the next.
    QStringList lists = m_details.keys();
    std::sort(lists.begin(), lists.end());
    for (const QString& list : lists) {
        const ReportDataSource* detail = m_details.value(list);
        if (!detail)
            continue;
        for (const QString& field : detail->fieldNames())
            if (!names.contains(field))
                names.append(field);
    }
    return names;
}

} // namespace pdv
