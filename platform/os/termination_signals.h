#pragma once

// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), delivered on the event loop: the handler
// only notes the signal and writes one byte to a pipe, and a QSocketNotifier on the pipe's other end emits
// `Requested` where the program can close as it would when its user closes it. The database client library
// takes SIGINT and SIGTERM for itself when it attaches its first database (and then no longer ends the
// program on them); the handler is installed again after every connection is opened, and checked every
// second besides.

#include <QObject>
#include <csignal>
#include <functional>

class QSocketNotifier;
class QTimer;

namespace os {

class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // One at a time. Its end forgets the signals received; the handler stays installed until the process ends,
    // so a signal while the program exits is noted and changes nothing.
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;
    TerminationSignals(const TerminationSignals&) = delete;
    TerminationSignals& operator=(const TerminationSignals&) = delete;

    // Installs the handler now (once): the first thing a program does, so that a signal that arrives while it
    // starts is noted and `Requested` once the object exists and the event loop runs, instead of the signal's
    // default action ending the program half-way.
    static void Install();
    // Installs the handler again for each signal whose handler something else replaced; nothing when the
    // handler is not installed.
    static void Reinstall();
    // While it lives the signals wait in the calling thread (the database client library takes them for itself
    // while it attaches a database); at its end the handler is installed again and a signal that waited
    // reaches it.
    class Held {
    public:
        Held();
        ~Held();
        Held(const Held&) = delete;
        Held& operator=(const Held&) = delete;

    private:
        sigset_t previous_;
    };
    // Whether one of the signals has arrived: for work that runs without returning to the event loop.
    static bool Received();
    // The first signal that arrived (0 when none).
    static int First();
    // The exit status of a program that a signal ended: 128 + the first signal's number (143 for SIGTERM), as a
    // shell reports it; 0 when none arrived.
    static int ExitStatus();
    // The last resort, armed once (later calls change nothing): when the process is still running
    // `milliseconds` after the first signal (the user-interface thread held in a long call), `cleanup` runs on
    // a thread of its own for at most `cleanupMs`, then the process ends with ExitStatus() without any other
    // clean-up. The clean-up must not touch what the held thread uses.
    static void ExitUnlessDoneWithin(int milliseconds, std::function<void()> cleanup = {}, int cleanupMs = 0);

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
