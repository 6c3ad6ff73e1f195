#pragma once

#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>

namespace pdv {

class Connection;

// The 43-column closing report of one cash day of a point of sale, as the
// closing window shows it, prints it and hands it to the data export:
// summary by payment form and the cash balance, sales, exchange vouchers,
// cancelled and waiting sales, sellers, products sold and returned,
// expenses, the issue stamp, the sellers' tear-off list and the feed lines
// before the cut.
//
// Every movement is limited to the day and the point of sale's cost centre;
// the sale-based sections follow the sale-kind filter. Values are bound
// parameters. Money is summed as Currency and shown "0.00" with the
// program's decimal comma; counts and quantities "0".
class CashClosingReport {
public:
    // Sale-kind filter: fiscal coupons, counter sales, or every kind.
    static const QString FiscalCoupon; // "C"
    static const QString CounterSale;  // "B"
    static const QString AllKinds;     // "T"

    struct Input {
        QDate date;
        int costCentre = 0;
        QString saleKind = AllKinds;
        Currency openingBalance; // "Saldo Inicial"
        Currency finalBalance;   // "Saldo Final" as the cashier left it
        Currency cashTotal;      // "Total Dinheiro" before the report
        Currency expensesTotal;  // "Total Despesas"
        int cutLines = 0;        // NR_LINHAS_CORTE
        QDateTime issuedAt;
    };

    struct Result {
        QStringList lines;
        // "Total Dinheiro" after the report: the summary's "DINHEIRO" line
        // when there is one, otherwise the input's.
        Currency cashTotal;
    };

    // nullopt when a query failed (the engine error already went to the
    // connection's handler).
    static std::optional<Result> Build(Connection& connection, const Input& input);

    // The status text of a sale-kind filter: "Cupom Fiscal", "Venda Balcão",
    // "Todas".
    static QString KindCaption(const QString& saleKind);
    // F11: "C" -> "B" -> "T" -> "C".
    static QString NextKind(const QString& saleKind);

    // The payment form whose receipts are the drawer's cash.
    static bool IsCashForm(const QString& description);
};

} // namespace pdv
