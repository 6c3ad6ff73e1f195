#include "ResultRows.h"

namespace pdv {

int ResultRows::columnIndex(const QString& name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant ResultRows::value(int row, const QString& name) const
{
    const int column = columnIndex(name);
    if (column < 0 || row < 0 || row >= rows.size())
        return {};
    return rows.at(row).value(column);
}

} // namespace pdv
