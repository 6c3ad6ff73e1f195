#pragma once

#include "platform/text/Clock.h"

#include <QLoggingCategory>

namespace pdv {

Q_DECLARE_LOGGING_CATEGORY(lcClock)

// The machine's real clock. Setting it needs a privilege a cashier's account
// normally lacks (CAP_SYS_TIME on Linux, the system-time right on Windows);
// a refusal is logged as a warning in the "pdv.clock" category and reported
// as false, and the program carries on with the clock it has.
class SystemClock : public Clock {
public:
    QDateTime now() const override;
    bool setLocalClock(const QDateTime& value) override;
};

} // namespace pdv
