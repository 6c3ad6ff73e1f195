#include "platform/text/ManualClock.h"

namespace pdv {

ManualClock::ManualClock(QDateTime start)
    : m_now(std::move(start))
{
}

bool ManualClock::setLocalClock(const QDateTime& value)
{
    m_changes.append(value);
    if (m_refuse)
        return false;
    m_now = value;
    return true;
}

} // namespace pdv
