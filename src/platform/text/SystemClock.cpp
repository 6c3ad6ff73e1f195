#include "platform/text/SystemClock.h"

#include <QtGlobal>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(Q_OS_UNIX)
#include <cerrno>
#include <cstring>
#include <ctime>
#endif

namespace pdv {

Q_LOGGING_CATEGORY(lcClock, "pdv.clock")

QDateTime SystemClock::now() const
{
    return QDateTime::currentDateTime();
}

bool SystemClock::setLocalClock(const QDateTime& value)
{
    // The fields are what the caller means, whatever Qt::TimeSpec the value
    // carries: read them as local wall-clock time.
    const QDateTime local(value.date(), value.time(), Qt::LocalTime);
    if (!local.isValid()) {
        qCWarning(lcClock) << "Clock not set: invalid date and time" << value;
        return false;
    }
#if defined(Q_OS_WIN)
    SYSTEMTIME st = {};
    st.wYear = static_cast<WORD>(local.date().year());
    st.wMonth = static_cast<WORD>(local.date().month());
    st.wDay = static_cast<WORD>(local.date().day());
    st.wHour = static_cast<WORD>(local.time().hour());
    st.wMinute = static_cast<WORD>(local.time().minute());
    st.wSecond = static_cast<WORD>(local.time().second());
    st.wMilliseconds = static_cast<WORD>(local.time().msec());
    if (!SetLocalTime(&st)) {
        qCWarning(lcClock) << "Clock not set to" << local << "- system error" << GetLastError();
        return false;
    }
    return true;
#elif defined(Q_OS_UNIX)
    const qint64 msecs = local.toMSecsSinceEpoch();
    timespec ts = {};
    ts.tv_sec = static_cast<time_t>(msecs / 1000);
    ts.tv_nsec = static_cast<long>(msecs % 1000) * 1000000L;
    if (clock_settime(CLOCK_REALTIME, &ts) != 0) {
        const int error = errno;
        qCWarning(lcClock) << "Clock not set to" << local << "-" << std::strerror(error);
        return false;
    }
    return true;
#else
    qCWarning(lcClock) << "Clock not set: not supported on this system";
    return false;
#endif
}

} // namespace pdv
