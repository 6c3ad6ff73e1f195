#pragma once

#include "platform/text/Currency.h"

#include <QDate>
#include <optional>

namespace pdv {

class Connection;

// The drawer's figures of one cash day of a point of sale (its cost
// centre): the receipts in the payment form "DINHEIRO" of every origin
// issued that day, and the expenses paid that day.
struct CashDayTotals {
    // Unset when no cash receipt was issued that day: the closing window
    // then keeps the amount it shows.
    std::optional<Currency> cash;
    Currency expenses;

    // nullopt when a query failed (the engine error already went to the
    // connection's handler).
    static std::optional<CashDayTotals> Read(Connection& connection, const QDate& day, int costCentre);

    // The money to leave in the drawer: opening balance plus cash minus
    // expenses.
    static Currency FinalBalance(Currency openingBalance, Currency cash, Currency expenses)
    {
        return openingBalance + cash - expenses;
    }
};

} // namespace pdv
