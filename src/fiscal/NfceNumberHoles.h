#pragma once

#include <QDate>
#include <QList>

#include <optional>

namespace pdv {

class Connection;

// The NFC-e numbers of a period that no note took: the candidates for a
// voiding ("Selecionar" of "Inutilizar Notas Não Emitidas").
//
// A number is taken by every fiscal sale (TP_VENDA 'C') of the period whose
// note reached the authority or may have: one with a protocol, and one with
// an access key, which an offline note not yet transmitted and a note sent
// without an answer carry. Voiding such a number would make the customer's
// note impossible to transmit, so it is never offered.
class NfceNumberHoles {
public:
    // The numbers missing between the smallest and the largest of `used`,
    // in ascending order: {1, 2, 5, 8} gives {3, 4, 6, 7}. Repeats and
    // order of `used` do not matter; fewer than two numbers give none.
    static QList<int> between(QList<int> used);

    // The taken numbers of the sales dated `from` to `to` (both whole days);
    // nullopt when the query failed (the error went to the handler). CD_NFCE
    // texts that are not numbers are skipped.
    static std::optional<QList<int>> usedNumbers(Connection& db, const QDate& from, const QDate& to);

    // between(usedNumbers(...)); nullopt when the query failed.
    static std::optional<QList<int>> find(Connection& db, const QDate& from, const QDate& to);
};

} // namespace pdv
