#pragma once

// Waits until a process has taken a signal sent to it: the signal has left the process's pending set (the
// "ShdPnd" mask of /proc/<pid>/status), so the program's own thread has it. A test that then lets the program go
// on knows the program saw the signal first, however late the system ran that thread.

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <sys/types.h>

namespace testsupport {

inline bool SignalTaken(pid_t pid, int signal, int milliseconds = 60000) {
    const QDeadlineTimer prazo(milliseconds);
    for (;;) {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid));
        if (!status.open(QIODevice::ReadOnly)) return false; // the process is gone
        for (const QByteArray& linha : status.readAll().split('\n')) {
            if (!linha.startsWith("ShdPnd:")) continue;
            bool ok = false;
            const qulonglong pendentes = linha.mid(7).trimmed().toULongLong(&ok, 16);
            if (ok && (pendentes & (1ULL << (signal - 1))) == 0) return true;
        }
        if (prazo.hasExpired()) return false;
        QThread::msleep(5);
    }
}

} // namespace testsupport
