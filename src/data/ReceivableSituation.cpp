#include "ReceivableSituation.h"

namespace pdv {

QString ReceivableSituation::Settle(const QString& situation, const QString& priority, const Amounts& a)
{
    if (situation != QLatin1String("A") && situation != QLatin1String("B"))
        return situation;
    const Currency d = a.received - (a.document - a.discount + a.fine + a.interest);
    const bool settled = priority == QLatin1String("S") ? -PriorityTolerance <= d && d <= PriorityTolerance
                                                         : d.isZero();
    return settled ? QStringLiteral("B") : QStringLiteral("A");
}

} // namespace pdv
