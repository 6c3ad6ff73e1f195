#include "platform/text/TextMask.h"

namespace pdv {

namespace {

constexpr QChar kPlace = QLatin1Char('#');

} // namespace

QString ApplyMask(const QString& text, const QString& mask)
{
    QString out;
    int next = 0;
    for (const QChar m : mask) {
        if (m != kPlace) {
            if (next >= text.size())
                break;
            out += m;
            continue;
        }
        if (next >= text.size())
            break;
        out += text.at(next++);
    }
    return out;
}

} // namespace pdv
