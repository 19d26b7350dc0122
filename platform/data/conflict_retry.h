#pragma once

#include <QDateTime>
#include <QString>

#include "platform/rtl/exceptions.h"

namespace dal {

// True when a statement failed only because another transaction got to the same row first: it changed or
// locked the row (Firebird's "update conflicts with concurrent update", a deadlock, a lock conflict or time-out)
// or inserted the same key meanwhile. Work that read what it writes may succeed when run again in a new
// transaction.
bool IsConcurrencyConflict(const QString& errorText);

// True when a statement failed because the key it writes is taken already (a primary or unique key).
bool IsDuplicateKey(const QString& errorText);

// Writes a row whose key holds a moment: `insert` runs with the instant; when the key is taken (a row of that
// moment is there, or a neighbour has just written one), it runs again with the instant one millisecond later,
// up to `attempts` runs, and the last failure travels on. Returns the instant written. Inside a transaction a
// refused run leaves the transaction as it was: the database undoes that one statement.
template <typename F> QDateTime InsertAtFreeInstant(QDateTime instant, F&& insert, int attempts = 1000) {
    for (int attempt = 1;; ++attempt) {
        try {
            insert(instant);
            return instant;
        } catch (const rtl::EDatabaseError& e) {
            if (attempt >= attempts || !IsDuplicateKey(e.Message)) throw;
        }
        instant = instant.addMSecs(1);
    }
}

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
