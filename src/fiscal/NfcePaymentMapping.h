#pragma once

#include "platform/nfe/NfePayment.h"
#include "platform/nfe/NfeWebServiceTypes.h"
#include "platform/text/Currency.h"

#include <QList>
#include <QMap>
#include <QVariant>

#include <optional>

namespace pdv {

class Dataset;

// The payments of the note (group pag) from the sale's receivables, and
// the payment indicator.
//
// tPag comes from the payment form's CD_FORMARECEBIMENTO when it holds one
// of the standard's current codes (PIX "17" included); otherwise from the
// workstation's code for that form (ProgramSettings::nfcePaymentCodes);
// otherwise, and for a form that is not found, it is 99 "outros" with the
// form's description. A code is never guessed: passing an unknown form off
// as cash would misstate the shop's takings.
//
// Layout 4.00 keeps the change given back in pag/vTroco and wants it to be
// the sum of the payments less the note's total. The receivables hold what
// was due, so under 4.00 the change is added to the first cash payment (the
// money handed over) and written as vTroco; without a cash payment there is
// no handed-over amount to show and no change is written. 3.10 has no place
// for it.
class NfcePaymentMapping {
public:
    // The standard's code for a stored CD_FORMARECEBIMENTO, nullopt when it
    // holds none.
    static std::optional<int> paymentCode(const QVariant& storedCode);

    // ide/indPag from the sale's payment term: 1 (a prazo) for more than one
    // instalment or a first instalment due later; 2 for a term without
    // instalments due at once; otherwise 0 (à vista). `term` is null when
    // the sale has no term or it was not found: 0.
    static int paymentIndicator(const Dataset* term);

    // One payment per row of `receivables` (walked from the first; left at
    // its end), its form located in `paymentForms` by ID_FORMA_DEBITO;
    // `formCodes` holds the workstation's tPag by ID_FORMARECEBIMENTO. A
    // code `layout` does not know (3.10 predates PIX, 15 and above) is 99.
    static QList<NfePayment> payments(Dataset& receivables, Dataset& paymentForms, const QMap<int, int>& formCodes,
                                      NfeLayout layout);

    // Moves the sale's change (VL_TROCO) into the payments for `layout` as
    // the class comment says; the change to write as vTroco.
    static Currency placeChange(QList<NfePayment>& payments, Currency change, NfeLayout layout);
};

} // namespace pdv
