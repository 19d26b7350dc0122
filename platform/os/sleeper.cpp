/*
 * Sends every pause through a replaceable, process-wide function. When none is installed, it
 * sleeps in slices of at most 50 ms and stops early once a termination signal has been received.
 */
#include "platform/os/sleeper.h"

#include "platform/os/termination_signals.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace os {

namespace {

ReplaceableFunction<SleepFunction>& currentSleeper() {
    // A function-local static is built on first use; C++ makes that construction safe across
    // threads.
    static ReplaceableFunction<SleepFunction> sleeper;
    return sleeper;
}

} // namespace

void Sleep(int milliseconds) {
    // A copy taken under the lock, so a replacement made during the call does not affect it.
    const SleepFunction sleeper = currentSleeper().get();
    if (sleeper) {
        sleeper(milliseconds);
        return;
    }
    // A pause ends early once a signal asked the program to end: it is stopping.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!TerminationSignals::Received()) {
        const auto left = end - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) break;
        // A 120 ms pause sleeps 50, 50 and then 20 ms; zero or a negative value returns at once.
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(50)));
    }
}

SleepFunction SetSleeper(SleepFunction sleeper) {
    return currentSleeper().set(std::move(sleeper));
}

} // namespace os
