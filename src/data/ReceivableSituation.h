#pragma once

#include "platform/text/Currency.h"

#include <QString>

namespace pdv {

// Whether a receivable is open ("A") or settled ("B"), decided again on
// every post from what was received against what was due.
//
// The difference d = received - (document - discount + fine + interest) is
// taken in four-place currency. A receivable marked as priority ("S") is
// settled within five cents either way, so a customer who paid a few cents
// short or over is not chased; any other receivable is settled only when d
// is exactly zero. Situations other than "A" and "B" (written by the head
// office: cancelled, renegotiated ...) are never touched.
class ReceivableSituation {
public:
    struct Amounts {
        Currency received;
        Currency document;
        Currency discount;
        Currency fine;
        Currency interest;
    };

    static constexpr Currency PriorityTolerance = Currency::fromCents(5);

    static QString Settle(const QString& situation, const QString& priority, const Amounts& amounts);
};

} // namespace pdv
