#pragma once

// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), delivered on the event loop: the handler
// only notes the signal and writes one byte to a pipe, and a QSocketNotifier on the pipe's other end emits
// `Requested` where the program can close as it would when its user closes it. The database client library
// takes SIGINT and SIGTERM for itself when it attaches its first database (and then no longer ends the
// program on them); the handler is installed again after every connection is opened, and checked every
// second besides.

#include <QObject>

class QSocketNotifier;
class QTimer;

namespace os {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One per program. The signals keep being noted until the object is destroyed, which gives them back
    // their default action and forgets the signals received.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Installs the handler again for each signal whose handler something else replaced; nothing when no
    // TerminationSignals exists.
    static void Reinstall();
    // Whether one of the signals has arrived: for work that runs without returning to the event loop.
    static bool Received();
    // The first signal that arrived (0 when none).
    static int First();
    // Ends the process with `status` (no clean-up) when it is still running `milliseconds` from now: the
    // limit of a close that a signal started. Only the first call counts.
    static void ExitUnlessDoneWithin(int milliseconds, int status);

signals:
    // Once for each signal that arrives.
    void Requested(int signal);

private:
    void ReadPipe();

    QSocketNotifier* notifier_ = nullptr;
    QTimer* check_ = nullptr;
};

// Shuts down the database client library's engine (fb_shutdown) when the program has loaded it: the
// shutdown that the library's own signal handler would have started, done on the way out instead.
void ShutdownDatabaseEngine(bool bySignal);

} // namespace os
