#pragma once

#include "platform/nfe/NfePayment.h"
#include "platform/nfe/NfeWebServiceTypes.h"
#include "platform/text/Currency.h"

#include <QList>
#include <QVariant>

namespace pdv {

class Dataset;

// The payments of the note (group pag) from the sale's receivables, and
// the payment indicator.
//
// tPag comes from the payment form's CD_FORMARECEBIMENTO read as a whole
// number: 1..5 and 10..13 are the standard's own codes, 99 (or a code that
// is not a number, or a form that is not found) is "outros", and any other
// number is 01, the default of a new entry.
//
// Layout 4.00 keeps the change given back in pag/vTroco and wants it to be
// the sum of the payments less the note's total. The receivables hold what
// was due, so under 4.00 the change is added to the first cash payment (the
// money handed over) and written as vTroco; without a cash payment there is
// no handed-over amount to show and no change is written. 3.10 has no place
// for it.
class NfcePaymentMapping {
public:
    // The standard's code for a stored CD_FORMARECEBIMENTO.
    static int paymentCode(const QVariant& storedCode);

    // ide/indPag: 0 for a term of one instalment due at once, 2 for a term
    // without instalments due at once, 2 whenever the sale has no
    // receivables (this last test wins), otherwise 0. `term` is null when
    // the sale's term was not found.
    static int paymentIndicator(const Dataset* term, bool hasReceivables);

    // One payment per row of `receivables` (walked from the first; left at
    // its end), its form located in `paymentForms` by ID_FORMA_DEBITO.
    static QList<NfePayment> payments(Dataset& receivables, Dataset& paymentForms);

    // Moves the sale's change (VL_TROCO) into the payments for `layout` as
    // the class comment says; the change to write as vTroco.
    static Currency placeChange(QList<NfePayment>& payments, Currency change, NfeLayout layout);
};

} // namespace pdv
