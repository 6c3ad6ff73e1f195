#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

class Dataset;

// The totals panel of "Gerência de Vendas" over the listed sales, cancelled
// ones ("X") left out: a sale above zero adds to "Vendas" when issued ("E")
// and to "Aguardando" when waiting ("A"); a sale of zero or less (a credit
// note, "vale") adds its absolute value to "Vales" whatever its state.
struct SalesDayTotals {
    Currency sales;    // "Vendas"
    Currency waiting;  // "Aguardando"
    Currency vouchers; // "Vales"

    void add(const QString& state, Currency total);
    // Every row `sales` lists (its filter applies); the current row is kept.
    static SalesDayTotals of(Dataset& sales);
};

} // namespace pdv
