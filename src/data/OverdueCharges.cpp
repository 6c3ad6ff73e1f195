#include "OverdueCharges.h"

#include "platform/text/CentRound.h"

namespace pdv {

int OverdueCharges::DaysLate(const QDateTime& dueDate, const QDate& today)
{
    if (!dueDate.isValid() || !today.isValid())
        return 0;
    constexpr qint64 msecsPerDay = 24LL * 60 * 60 * 1000;
    // Cut towards zero, like the whole-day difference of two timestamps: a
    // due date later today is not a day early.
    int days = static_cast<int>(dueDate.msecsTo(today.startOfDay()) / msecsPerDay);
    if (days > 0) {
        if (dueDate.date().dayOfWeek() == Qt::Saturday)
            days -= 2;
        else if (dueDate.date().dayOfWeek() == Qt::Sunday)
            days -= 1;
    }
    return days;
}

OverdueCharges OverdueCharges::Compute(const QDateTime& dueDate, const QDate& today, Currency document,
                                       Currency fixedDiscount, double interestRatePerDay, double fineRate)
{
    OverdueCharges c;
    const int days = DaysLate(dueDate, today);
    if (days > 0) {
        c.days = days;
        c.interest = CentRound(Currency::fromDouble(document.toDouble() * interestRatePerDay / 100.0 * days));
        c.fine = CentRound(Currency::fromDouble(document.toDouble() * fineRate / 100.0));
        c.due = document + c.interest + c.fine;
    } else {
        c.discount = fixedDiscount;
        c.due = document - fixedDiscount;
    }
    return c;
}

} // namespace pdv
