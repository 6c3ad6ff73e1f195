#include "platform/text/CentRound.h"

namespace pdv {

Currency CentRound(Currency amount)
{
    // x * 100 + 0.5 in units of 1/10000 of a cent is units + 50, over 100.
    // Integer division truncates towards zero, so step down for negatives
    // that do not divide evenly to get the floor.
    const qint64 shifted = amount.units() + 50;
    qint64 cents = shifted / 100;
    if (shifted % 100 != 0 && shifted < 0)
        --cents;
    return Currency::fromCents(cents);
}

} // namespace pdv
