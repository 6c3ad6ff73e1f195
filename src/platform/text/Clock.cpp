#include "platform/text/Clock.h"

#include "platform/text/SystemClock.h"

namespace pdv {

namespace {

Clock* installedClock = nullptr;

} // namespace

QDate Clock::today() const
{
    return now().date();
}

Clock& Clock::instance()
{
    if (installedClock)
        return *installedClock;
    static SystemClock systemClock;
    return systemClock;
}

void Clock::setInstance(Clock* clock)
{
    installedClock = clock;
}

bool SetClock(const QDateTime& value)
{
    const QTime time = value.time();
    const QDateTime wholeSeconds(value.date(), QTime(time.hour(), time.minute(), time.second()));
    return Clock::instance().setLocalClock(wholeSeconds);
}

} // namespace pdv
