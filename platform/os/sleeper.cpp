#include "platform/os/sleeper.h"

#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

namespace os {

namespace {

std::mutex& sleeperMutex() {
    static std::mutex m;
    return m;
}

SleepFunction& currentSleeper() {
    static SleepFunction sleeper;
    return sleeper;
}

} // namespace

void Sleep(int milliseconds) {
    SleepFunction sleeper;
    {
        std::lock_guard lock(sleeperMutex());
        sleeper = currentSleeper();
    }
    if (sleeper)
        sleeper(milliseconds);
    else if (milliseconds > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

SleepFunction SetSleeper(SleepFunction sleeper) {
    std::lock_guard lock(sleeperMutex());
    return std::exchange(currentSleeper(), std::move(sleeper));
}

} // namespace os
