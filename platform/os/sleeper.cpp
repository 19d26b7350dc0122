#include "platform/os/sleeper.h"

#include "platform/os/termination_signals.h"

#include <algorithm>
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
    if (sleeper) {
        sleeper(milliseconds);
        return;
    }
    // A pause ends early once a signal asked the program to end: it is stopping.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!TerminationSignals::Received()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
    }
}

SleepFunction SetSleeper(SleepFunction sleeper) {
    std::lock_guard lock(sleeperMutex());
    return std::exchange(currentSleeper(), std::move(sleeper));
}

} // namespace os
