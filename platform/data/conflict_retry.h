#pragma once

#include <QString>

#include "platform/rtl/exceptions.h"

namespace dal {

// True when a statement failed only because another transaction got to the same row first: it changed or
// locked the row (Firebird's "update conflicts with concurrent update", a deadlock, a lock conflict or time-out)
// or inserted the same key meanwhile. Work that read what it writes may succeed when run again in a new
// transaction.
bool IsConcurrencyConflict(const QString& errorText);

// Waits a short, random while before attempt number `attempt` (1 for the first retry), so that two callers
// that keep meeting on the same row fall out of step.
void PauseBeforeRetry(int attempt);

// Runs the work; when it fails on a concurrency conflict, runs it again after a pause, up to `attempts` runs in
// all, and the last failure travels on. Each run must be a transaction of its own (a retry inside a transaction
// that outlives it would meet the same conflict again). Every conflict means another caller got through, so the
// bound only matters to a caller that keeps losing to busy neighbours: two workstations asking for numbers
// back to back need up to a dozen runs now and then.
template <typename F> auto RetryOnConflict(F&& work, int attempts = 100) {
    for (int attempt = 1;; ++attempt) {
        try {
            return work();
        } catch (const rtl::EDatabaseError& e) {
            if (attempt >= attempts || !IsConcurrencyConflict(e.Message)) throw;
        }
        PauseBeforeRetry(attempt);
    }
}

} // namespace dal
