#pragma once

#include <QString>
#include <QVariant>
#include <optional>

namespace pdv {

class Connection;

// The booklet ("carnê") numbers of store-credit instalments: each cash
// account (CTR_CONTASCAIXA) keeps the last number it gave in CD_DOCUMENTO.
//
// Several counters of a shop share the cash account, so a number is taken
// by a conditional update (the row changes only while it still holds the
// number read) and read again when another workstation got there first: no
// number is ever given twice. Each take commits on its own unless the
// caller has a transaction open.
class StoreCreditBookletNumber {
public:
    explicit StoreCreditBookletNumber(Connection& connection);

    // The cash account whose ID_PLANOCONTA is `chartAccountId` (the lowest
    // key when several are); nullopt when there is none or the read failed.
    std::optional<int> CashAccountOf(const QVariant& chartAccountId);

    // Takes the next number of cash account `cashAccountId`, writing it
    // back with the user and time stamps. The empty text when the account
    // is gone or the database failed (the error has been reported).
    QString Take(int cashAccountId, int userId);

    // The number after `last`: `last` read as a whole number (0 when it is
    // not one) plus 1, with at least as many digits as `last` had, never
    // cut: "0041" -> "0042", "0999" -> "1000", "999" -> "1000", "" -> "1".
    static QString Next(const QString& last);

private:
    Connection& m_connection;
};

} // namespace pdv
