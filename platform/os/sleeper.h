#pragma once

#include <functional>

namespace os {

// Every pause of the system goes through here, so tests can record pauses instead of waiting. A real pause
// ends early once a signal has asked the program to end (TerminationSignals).
using SleepFunction = std::function<void(int milliseconds)>;

void Sleep(int milliseconds);
// Replaces the sleeper (an empty function restores real sleeping) and returns the one it replaces.
SleepFunction SetSleeper(SleepFunction sleeper);

// Restores the previous sleeper when it goes out of scope.
class ScopedSleeper {
public:
    explicit ScopedSleeper(SleepFunction sleeper) : previous_(SetSleeper(std::move(sleeper))) {}
    ~ScopedSleeper() { SetSleeper(std::move(previous_)); }
    ScopedSleeper(const ScopedSleeper&) = delete;
    ScopedSleeper& operator=(const ScopedSleeper&) = delete;

private:
    SleepFunction previous_;
};

} // namespace os
