/*
 * Turns one day's movements at one cost centre into the drawer's cash and expense figures with two
 * queries that share a parameter list. If either query fails, the read returns nothing, so a
 * caller cannot mistake a partial result for a day of zeros.
 */
#include "CashDayTotals.h"

#include "cash/CashClosingReport.h"

#include "platform/db/Connection.h"

namespace pdv {

std::optional<CashDayTotals> CashDayTotals::Read(Connection& connection, const QDate& day, int costCentre)
{
    // Both queries compare for equality with midnight of the day, so the dates they match carry no
    // time of day.
    const QVariantList params{day.startOfDay(), costCentre};
    const std::optional<ResultRows> forms = connection.select(
        QStringLiteral("SELECT F.TX_DESCRICAO, SUM(R.VL_DOCUMENTO) AS VL_TOTAL FROM CTR_RECEBIMENTOS R "
                       "LEFT JOIN CTR_FORMASRECEBIMENTO F ON F.ID_FORMARECEBIMENTO = R.ID_FORMA_DEBITO "
                       "WHERE R.DT_EMISSAO = ? AND R.ID_CENTROCUSTO = ? GROUP BY F.TX_DESCRICAO"),
        params);
    if (!forms)
        return std::nullopt;
    const std::optional<QVariant> expenses = connection.selectValue(
        QStringLiteral("SELECT SUM(VL_DOCUMENTO) FROM CTR_PAGAMENTOS WHERE DT_PAGAMENTO = ? AND ID_CENTROCUSTO = ?"),
        params);
    if (!expenses)
        return std::nullopt;

    CashDayTotals totals;
    for (int row = 0; row < forms->rows.size(); ++row)
        if (CashClosingReport::IsCashForm(forms->value(row, QStringLiteral("TX_DESCRICAO")).toString()))
            totals.cash = Currency::fromDouble(forms->value(row, QStringLiteral("VL_TOTAL")).toDouble());
    totals.expenses = Currency::fromDouble(expenses->toDouble());
    return totals;
}

} // namespace pdv
