#pragma once

#include <QDateTime>
#include <functional>

namespace rtl {

// The one source of "now" for the whole system, so tests can fix the time.
using ClockFunction = std::function<QDateTime()>;

QDateTime CurrentDateTime();
// Replaces the clock (an empty function restores the system clock).
void SetClock(ClockFunction clock);

// Restores the previous clock when it goes out of scope (for tests).
class ScopedClock {
public:
    explicit ScopedClock(const QDateTime& fixed);
    explicit ScopedClock(ClockFunction clock);
    ~ScopedClock();
    ScopedClock(const ScopedClock&) = delete;
    ScopedClock& operator=(const ScopedClock&) = delete;

private:
    ClockFunction previous_;
};

} // namespace rtl
