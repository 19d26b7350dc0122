#pragma once

#include <functional>

#include "platform/os/replaceable_function.h"

namespace os {

// Every pause of the system goes through here, so tests can record pauses instead of waiting. A real pause
// ends early once a signal has asked the program to end (TerminationSignals).
using SleepFunction = std::function<void(int milliseconds)>;

void Sleep(int milliseconds);
// Replaces the sleeper (an empty function restores real sleeping) and returns the one it replaces.
SleepFunction SetSleeper(SleepFunction sleeper);

// Restores the previous sleeper when it goes out of scope.
using ScopedSleeper = ScopedReplacement<SleepFunction, &SetSleeper>;

} // namespace os
