#pragma once

#include "platform/text/Clock.h"

#include <QList>

namespace pdv {

// A clock for tests: time stands still until the test moves it, and every
// request to set the local clock is recorded. Install it with
// Clock::setInstance(&clock) and put the system clock back with
// Clock::setInstance(nullptr) when done.
class ManualClock : public Clock {
public:
    explicit ManualClock(QDateTime start = QDateTime(QDate(2024, 1, 15), QTime(10, 0)));

    QDateTime now() const override { return m_now; }
    // Records the request; when accepted (the default) now() becomes
    // `value`, as the real clock would.
    bool setLocalClock(const QDateTime& value) override;

    void setNow(const QDateTime& value) { m_now = value; }
    void advanceSeconds(qint64 seconds) { m_now = m_now.addSecs(seconds); }
    // Makes setLocalClock answer false and leave now() alone, as a
    // workstation without the privilege does.
    void setRefuseChanges(bool refuse) { m_refuse = refuse; }

    // Every value passed to setLocalClock, accepted or refused, in order.
    const QList<QDateTime>& clockChanges() const { return m_changes; }

private:
    QDateTime m_now;
    bool m_refuse = false;
    QList<QDateTime> m_changes;
};

} // namespace pdv
