#pragma once

#include <mutex>
#include <utility>

namespace os {

// A process-wide function that tests may replace (the sleeper, the opener of files): read and swapped under a
// lock, so a caller on another thread sees either the old function or the new one. An empty function means
// the real behaviour.
template <typename Function> class ReplaceableFunction {
public:
    Function get() const {
        std::lock_guard lock(mutex_);
        return function_;
    }
    // Installs the function and returns the one it replaces.
    Function set(Function function) {
        std::lock_guard lock(mutex_);
        return std::exchange(function_, std::move(function));
    }

private:
    mutable std::mutex mutex_;
    Function function_;
};

// Installs a replacement for the lifetime of the guard, then puts the previous one back.
template <typename Function, Function (*Set)(Function)> class ScopedReplacement {
public:
    explicit ScopedReplacement(Function function) : previous_(Set(std::move(function))) {}
    ~ScopedReplacement() { Set(std::move(previous_)); }
    ScopedReplacement(const ScopedReplacement&) = delete;
    ScopedReplacement& operator=(const ScopedReplacement&) = delete;

private:
    Function previous_;
};

} // namespace os
