#pragma once

#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>

namespace pdv {

// What an open receivable costs the customer on a given day: the days it
// is late, the interest for those days, the fine, or else the discount for
// paying on time, and the amount due.
//
// Days late are today minus the due date, cut to whole days. A due date on
// a Saturday or Sunday may be paid on the next Monday without charges, so
// when the receivable is late the weekend days are taken off (2 for a
// Saturday, 1 for a Sunday). Interest (rate per day, percent) and the fine
// (percent) are each taken to four places first and then to cents with
// CentRound, as the head office computes them; a receivable without a due
// date is never late.
struct OverdueCharges {
    int days = 0;
    Currency interest;
    Currency fine;
    Currency discount;
    Currency due;

    static int DaysLate(const QDateTime& dueDate, const QDate& today);

    // `fixedDiscount` is the receivable's own discount for paying on time;
    // the rates are those of the finance configuration.
    static OverdueCharges Compute(const QDateTime& dueDate, const QDate& today, Currency document,
                                  Currency fixedDiscount, double interestRatePerDay, double fineRate);
};

} // namespace pdv
