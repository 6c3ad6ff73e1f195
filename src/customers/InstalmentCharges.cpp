/*
 * Works out what one instalment costs when received on a given day, from the amounts passed in
 * alone; StoreCreditReceipts calls it and writes the result to the receivable.
 */
#include "InstalmentCharges.h"

namespace pdv {

InstalmentCharges InstalmentCharges::Compute(const Instalment& instalment, const QDate& receiptDate)
{
    InstalmentCharges c;
    c.discount = instalment.due >= receiptDate ? instalment.fixedDiscount : instalment.storedDiscount;
    if (instalment.due < receiptDate) {
        c.fine = instalment.agreedFine;
        // Due on the 10th and received on the 13th, daysTo gives 3, so 0.50 a day adds 1.50.
        c.interest = instalment.interestPerDay * static_cast<double>(instalment.due.daysTo(receiptDate));
    } else {
        c.fine = instalment.storedFine;
        c.interest = instalment.storedInterest;
    }
    c.received = instalment.document + c.fine + c.interest + instalment.fee - c.discount;
    return c;
}

} // namespace pdv
