/*
 * Recognises concurrency conflicts and duplicate keys by searching error text for known phrases
 * (letter case ignored), and sleeps a short random while between retries.
 */
#include "platform/data/conflict_retry.h"

#include <QRandomGenerator>
#include <QThread>
#include <algorithm>

namespace dal {

bool IsConcurrencyConflict(const QString& errorText) {
    static const char* const pieces[] = {"update conflicts with concurrent update", "deadlock",
                                         "lock conflict on no wait transaction", "lock time-out on wait transaction",
                                         "violation of PRIMARY or UNIQUE KEY constraint"};
    for (const char* p : pieces)
        if (errorText.contains(QLatin1String(p), Qt::CaseInsensitive)) return true;
    return false;
}

bool IsDuplicateKey(const QString& errorText) {
    return errorText.contains(QLatin1String("violation of PRIMARY or UNIQUE KEY constraint"), Qt::CaseInsensitive);
}

void PauseBeforeRetry(int attempt) {
    // The bound grows by 3 ms per attempt up to attempt 10. Attempt 1 waits 1 to 5 ms, and attempt
    // 10 or later waits 1 to 32 ms.
    const int most = 2 + 3 * std::min(attempt, 10);
    QThread::msleep(QRandomGenerator::global()->bounded(1, most + 1));
}

} // namespace dal
