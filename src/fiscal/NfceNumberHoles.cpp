/*
 * Finds unused note numbers by reading the taken ones from the sales and listing the gaps between
 * them.
 */
#include "fiscal/NfceNumberHoles.h"

#include "platform/db/Connection.h"

#include <algorithm>

namespace pdv {

QList<int> NfceNumberHoles::between(QList<int> used)
{
    std::sort(used.begin(), used.end());
    // unique() drops only neighbouring repeats, so the sort must come first.
    used.erase(std::unique(used.begin(), used.end()), used.end());
    QList<int> holes;
    for (qsizetype i = 1; i < used.size(); ++i)
        for (int n = used[i - 1] + 1; n < used[i]; ++n)
            holes << n;
    return holes;
}

std::optional<QList<int>> NfceNumberHoles::usedNumbers(Connection& db, const QDate& from, const QDate& to)
{
    // The upper bound is the start of the day after `to`, exclusive, so sales at any hour of the
    // last day count.
    const std::optional<ResultRows> rows = db.select(
        QStringLiteral("SELECT DISTINCT CD_NFCE FROM STR_VENDAS WHERE DT_VENDA >= ? AND DT_VENDA < ? "
                       "AND TP_VENDA = 'C' AND (COALESCE(CD_NFE_PROTOCOLO, '') <> '' OR COALESCE(CD_NFE_CHAVE, '') <> '')"),
        {from.startOfDay(), to.addDays(1).startOfDay()});
    if (!rows)
        return std::nullopt;
    QList<int> used;
    for (const QVariantList& row : rows->rows) {
        bool number = false;
        const int n = row.value(0).toString().trimmed().toInt(&number);
        // Zero and negative numbers are dropped as well: a stray 0 beside 5 would offer 1 to 4 as
        // holes.
        if (number && n > 0)
            used << n;
    }
    return used;
}

std::optional<QList<int>> NfceNumberHoles::find(Connection& db, const QDate& from, const QDate& to)
{
    std::optional<QList<int>> used = usedNumbers(db, from, to);
    // A failed query must not look like an empty period, which gives an empty list instead.
    if (!used)
        return std::nullopt;
    return between(*used);
}

} // namespace pdv
