#pragma once

#include "platform/text/Currency.h"

#include <QDate>

namespace pdv {

// What settling a store-credit instalment at the counter adds and takes
// off, from the amounts the head office agreed for it (its VL_BOLETO_
// columns) and the day it is received.
//
// Received on or before the due date, the fixed discount applies; after it,
// the agreed fine and the interest per day of delay (days x interest, four
// places). What does not apply keeps the instalment's stored value. The
// amount received is document + fine + interest + fee - discount.
struct InstalmentCharges {
    struct Instalment {
        QDate due;
        Currency document;       // VL_DOCUMENTO
        Currency agreedFine;     // VL_BOLETO_MULTA
        Currency interestPerDay; // VL_BOLETO_JUROS
        Currency fixedDiscount;  // VL_BOLETO_DESCONTO_FIXO
        Currency fee;            // VL_BOLETO_TAXA, added to every receipt
        Currency storedDiscount; // VL_DESCONTO
        Currency storedFine;     // VL_MULTA
        Currency storedInterest; // VL_JUROS
    };

    Currency discount; // VL_DESCONTO
    Currency fine;     // VL_MULTA
    Currency interest; // VL_JUROS
    Currency received; // VL_RECEBIMENTO

    static InstalmentCharges Compute(const Instalment& instalment, const QDate& receiptDate);
};

} // namespace pdv
