/*
 * Sorts the listed sales into three sums by state and sign, reading the rows by number so that the
 * dataset's current row does not move.
 */
#include "sales/SalesDayTotals.h"

#include "platform/db/Dataset.h"

namespace pdv {

void SalesDayTotals::add(const QString& state, Currency total)
{
    if (state == QLatin1String("X"))
        return;
    // Tested before the state, so an issued sale of -30.00 raises vouchers by 30.00 and leaves
    // sales alone.
    if (total <= Currency()) {
        vouchers -= total;
        return;
    }
    if (state == QLatin1String("E"))
        sales += total;
    else if (state == QLatin1String("A"))
        waiting += total;
}

SalesDayTotals SalesDayTotals::of(Dataset& sales)
{
    SalesDayTotals totals;
    if (!sales.isActive())
        return totals;
    for (int row = 1; row <= sales.recordCount(); ++row)
        totals.add(sales.valueAt(row, QStringLiteral("TP_SITUACAO")).toString().trimmed(),
                   Currency::fromDouble(sales.valueAt(row, QStringLiteral("VL_TOTAL")).toDouble()));
    return totals;
}

} // namespace pdv
