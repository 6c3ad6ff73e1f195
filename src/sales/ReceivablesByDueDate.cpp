/*
 * Sorts row positions instead of the rows themselves, leaving the dataset untouched.
 */
#include "ReceivablesByDueDate.h"

#include "platform/db/Dataset.h"

#include <algorithm>

namespace pdv {

std::vector<int> ReceivablesByDueDate(const Dataset& receivables)
{
    std::vector<int> order;
    // A closed dataset gives an empty list.
    for (int recNo = 1; receivables.isActive() && recNo <= receivables.recordCount(); ++recNo)
        order.push_back(recNo);
    const QString due = QStringLiteral("DT_VENCIMENTO");
    // Rows due on the 10th, 5th and 10th give 2, 1, 3.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return receivables.valueAt(a, due).toDateTime() < receivables.valueAt(b, due).toDateTime();
    });
    return order;
}

} // namespace pdv
