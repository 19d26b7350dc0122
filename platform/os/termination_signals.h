#pragma once

// The signals that ask a program to end (SIGTERM, SIGINT, SIGHUP), delivered on the event loop. They are blocked
// in every thread of the program (blocked first thing in `main`, before any thread exists, so every thread
// inherits the mask) and one thread of ours takes them with sigwait; it notes the signal and writes one byte to a
// pipe, and a QSocketNotifier on the pipe's other end emits `Requested` where the program can close as it would
// when its user closes it. So no handler another library installs ever takes them: the database client library
// installs its own for SIGINT and SIGTERM when it attaches its first database. The program's handler is installed
// as well, for a thread started before the mask (a program that installs late, such as a test), and installed
// again after every connection is opened and checked every second.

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

    // Blocks the signals in the calling thread, starts the thread that takes them and installs the handler, now
    // (once): the first thing a program does, before any thread exists, so that every thread inherits the mask
    // and a signal that arrives while it starts is noted and `Requested` once the object exists and the event
    // loop runs, instead of the signal's default action ending the program half-way.
    static void Install();
    // Installs the handler again for each signal whose handler something else replaced; nothing when the
    // handler is not installed.
    static void Reinstall();
    // While it lives the signals wait in the calling thread, as they do in every thread of a program that
    // installed first; in one that installed late, it keeps the database client library's handler from taking
    // them while it attaches a database. At its end the handler is installed again and a signal that waited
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
    // shell reports it, or the status the program set; 0 when none arrived.
    static int ExitStatus();
    // The status an end by signal gives from now on, for the rest of the process: 0 once the program's work is
    // done, so that a signal while it exits does not count it as failed, or a status of the program's own; a
    // negative one gives 128 + the signal's number again. Nothing once the end's status is fixed (below).
    static void SetExitStatus(int status);
    // The last resort, armed once (later calls change nothing): when the process is still running
    // `milliseconds` after the first signal (the user-interface thread held in a long call), `cleanup` runs on
    // a thread of its own for at most `cleanupMs`, then the process ends with SettleExitStatus() without any
    // other clean-up. The clean-up must not touch what the held thread uses.
    static void ExitUnlessDoneWithin(int milliseconds, std::function<void()> cleanup = {}, int cleanupMs = 0);
    // For the last resort and its clean-up: fixes the status the process ends with to the one in force (the
    // status set last, or 128 + the number of the signal the last resort started on) and returns it; from then
    // on SetExitStatus changes nothing, so what the clean-up says and the status agree. Later calls return the
    // same status.
    static int SettleExitStatus();
    // The program's own end, its outcome known: `status` is fixed as the status the process ends with, whatever
    // signal or last resort comes after, and returned. When the last resort fixed another one first, the call
    // waits for it to end the process with that one.
    static int Conclude(int status);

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
