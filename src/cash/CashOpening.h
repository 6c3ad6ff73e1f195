#pragma once

#include "platform/text/Currency.h"

#include <QDate>
#include <QDateTime>
#include <QString>

namespace pdv {

class Dataset;

// The rules of opening the cash day of a point of sale: which dates the
// cashier may choose, and what the opening writes on the point of sale's
// own row (there is no cash-register table: the point of sale is open for
// whatever DT_CAIXA holds).
class CashOpening {
public:
    // A cash date on or before this day counts as never opened; a chosen
    // date before it is refused.
    static QDate NeverOpenedDate();

    // The range the date picker allows. Only "LOJA" limits it: ten days
    // from the current cash date, or from today when the point of sale was
    // never opened. Other modes leave the picker free (`limited` false).
    struct DateLimits {
        bool limited = false;
        QDate minimum;
        QDate maximum;
    };
    static DateLimits PickerLimits(const QString& pointOfSaleMode, const QDateTime& cashDate, const QDate& today);
    // The range after a refused date: from the never-opened date to ten
    // days after today.
    static DateLimits LimitsAfterRefusal(const QDate& today);

    static bool IsInconsistent(const QDate& chosen) { return chosen < NeverOpenedDate(); }

    // True when the limits leave today out because the point of sale stayed
    // closed longer than the window: the picker would otherwise hold the
    // window's last day, and the day's sales would carry a past cash date.
    static bool TodayBeyondLimits(const DateLimits& limits, const QDate& today)
    {
        return limits.limited && today > limits.maximum;
    }
    // The range offered then: the window's first day to ten days after
    // today. Days past the window's last need an administrator.
    static DateLimits LimitsBeyondWindow(const DateLimits& window, const QDate& today);
    static QString BeyondWindowMessage(const DateLimits& window);

    static QString InconsistentDateMessage(const QDate& chosen);
    static QString ConfirmationQuestion(const QDate& today, const QDate& chosen);

    // Writes the cash date and the same amount as opening and final balance
    // on the current row of `pointOfSale` and posts it (the record defaults
    // stamp user and time). A failed post (the engine error already shown)
    // returns false and leaves the row in edit with the new values.
    static bool Open(Dataset& pointOfSale, const QDate& cashDate, Currency openingBalance);

private:
    static constexpr int kDaysAhead = 10;
};

} // namespace pdv
