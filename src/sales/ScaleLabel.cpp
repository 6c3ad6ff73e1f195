/*
 * Splits a 13-character scale code into product code and price.
 */
#include "ScaleLabel.h"

namespace pdv {

std::optional<ScaleLabel> ScaleLabel::Parse(const QString& code)
{
    if (code.size() != 13 || code.front() != QLatin1Char('2'))
        return std::nullopt;
    bool numeric = false;
    const qint64 cents = code.mid(7, 5).toLongLong(&numeric);
    // For example, 2000123015990 gives product code 00123 and price 15.99.
    return ScaleLabel{code.mid(2, 5), Currency::fromCents(numeric ? cents : 0)};
}

} // namespace pdv
