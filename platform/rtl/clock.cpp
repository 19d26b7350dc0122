#include "platform/rtl/clock.h"

#include <mutex>
#include <utility>

namespace rtl {

namespace {

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}

ClockFunction& currentClock() {
    static ClockFunction clock;
    return clock;
}

} // namespace

QDateTime CurrentDateTime() {
    ClockFunction clock;
    {
        std::lock_guard lock(clockMutex());
        clock = currentClock();
    }
    return clock ? clock() : QDateTime::currentDateTime();
}

void SetClock(ClockFunction clock) {
    std::lock_guard lock(clockMutex());
    currentClock() = std::move(clock);
}

ScopedClock::ScopedClock(const QDateTime& fixed) : ScopedClock(ClockFunction([fixed] { return fixed; })) {}

ScopedClock::ScopedClock(ClockFunction clock) {
    std::lock_guard lock(clockMutex());
    previous_ = std::exchange(currentClock(), std::move(clock));
}

ScopedClock::~ScopedClock() {
    SetClock(std::move(previous_));
}

} // namespace rtl
