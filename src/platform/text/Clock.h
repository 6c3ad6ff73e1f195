#pragma once

#include <QDate>
#include <QDateTime>

namespace pdv {

// The workstation's clock as a service: what day and time it is, and setting
// the local clock (the program sets it from the database server's time).
// Code that needs "now" asks Clock::instance(), so tests install a
// ManualClock and control time without touching the machine.
//
// Not thread-safe: the program reads and swaps the clock on the user
// interface thread only.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // The date of now().
    virtual QDate today() const;
    // Sets the local clock to the date and time of `value` read as local
    // time. False when the system refused (no privilege); the clock is then
    // unchanged. Never fatal.
    virtual bool setLocalClock(const QDateTime& value) = 0;

    // The clock in use: the one installed with setInstance, otherwise the
    // system clock.
    static Clock& instance();
    // Installs `clock` (not owned; it must outlive its use). nullptr puts the
    // system clock back.
    static void setInstance(Clock* clock);
};

// Sets the workstation clock, through the installed Clock, to the year,
// month, day, hour, minute and second of `value`, milliseconds 0. False when
// the clock refused.
bool SetClock(const QDateTime& value);

} // namespace pdv
