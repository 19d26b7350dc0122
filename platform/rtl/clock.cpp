#include "platform/rtl/clock.h"

#include <mutex>
#include <utility>

namespace rtl {

struct ClockState {
    std::mutex mutex;
    ClockFunction clock;
};

} // namespace rtl

// The clock's state has one home per process: the programs export this symbol, so the stand-in libraries,
// which carry a copy of this runtime, read the program's clock instead of one of their own.
extern "C" rtl::ClockState* pelmar_rtl_clock_state() {
    static rtl::ClockState state;
    return &state;
}

namespace rtl {

namespace {

std::mutex& clockMutex() {
    return pelmar_rtl_clock_state()->mutex;
}

ClockFunction& currentClock() {
    return pelmar_rtl_clock_state()->clock;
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
