#include "platform/os/termination_signals.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <future>
#include <mutex>
#include <semaphore.h>
#include <thread>
#include <unistd.h>

namespace os {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

volatile sig_atomic_t firstSignal = 0;
// The status an end by signal gives when the program has set one (-1: 128 + the signal's number), and once the
// end's status is fixed (by the last resort, or by the program's own end), that status, which then stays: the
// lock makes the fixing and a status the program sets meanwhile one before the other.
std::atomic<int> statusSet{-1};
std::mutex settleLock;
bool settled = false;
// The signal the last resort started on (the program may forget its signals on its way out meanwhile), and
// whether the last resort is ending the process now.
std::atomic<int> lastResortSignal{0};
std::atomic<bool> lastResortUnderWay{false};
int pipeFds[2] = {-1, -1};
std::atomic<bool> active{false};
std::atomic<bool> instance{false};
std::atomic<bool> exitArmed{false};
// Posted by the handler once the last resort is armed: sem_post may be called from a signal handler.
sem_t lastResortStart;
std::atomic<bool> lastResortArmed{false};

extern "C" void noteSignal(int signal) {
    const int savedErrno = errno;
    if (firstSignal == 0) firstSignal = signal;
    const char byte = char(signal);
    if (pipeFds[1] >= 0) {
        const ssize_t written = ::write(pipeFds[1], &byte, 1); // a full pipe has enough bytes already
        (void)written;
    }
    if (lastResortArmed) ::sem_post(&lastResortStart);
    errno = savedErrno;
}

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    return set;
}

void install(int signal) {
    struct sigaction action {};
    action.sa_handler = noteSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
}

// The one thread that takes the signals: they are blocked in every other thread, so they wait for it. Its name
// tells it apart (while it waits for them, the system shows them open in this thread alone).
void takeSignals() {
    ::pthread_setname_np(::pthread_self(), "signals");
    const sigset_t set = terminationSet();
    for (;;) {
        int signal = 0;
        if (::sigwait(&set, &signal) == 0) noteSignal(signal);
    }
}

int statusFor(int signal) {
    const int set = statusSet;
    return set >= 0 ? set : 128 + signal;
}

} // namespace

void TerminationSignals::Install() {
    if (active) return;
    if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) qFatal("TerminationSignals: no pipe (errno %d)", errno);
    active = true;
    // Blocked in this thread, and so in every thread started after it (a thread inherits its creator's mask):
    // no thread of a library (the display connection's, the bus's, the database client's) runs a handler for
    // them, whatever handler the library installs; they wait until the taker thread takes them.
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread(takeSignals).detach();
    // For a thread started before (in a program that installs late) the handler notes them the same way.
    for (int s : kSignals)
        install(s);
}

TerminationSignals::TerminationSignals(QObject* parent) : QObject(parent) {
    if (instance.exchange(true)) qFatal("TerminationSignals: only one per program");
    Install();
    // A signal noted before this object existed left its byte in the pipe: it is told once the loop runs.
    notifier_ = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationSignals::ReadPipe);
    check_ = new QTimer(this);
    check_->setInterval(1000);
    connect(check_, &QTimer::timeout, this, [] { Reinstall(); });
    check_->start();
}

TerminationSignals::~TerminationSignals() {
    // The handler and its pipe stay until the process ends: a signal in the last moments of the program's exit is
    // noted, never the end of the process by the signal's default action (nor a byte written to a file that took
    // the pipe's number). What came for this object is read off the pipe, so that a later one starts with none.
    delete notifier_;
    notifier_ = nullptr;
    char bytes[64];
    while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
    }
    instance = false;
    firstSignal = 0;
}

void TerminationSignals::Reinstall() {
    if (!active) return;
    for (int s : kSignals) {
        struct sigaction current {};
        ::sigaction(s, nullptr, &current);
        if (current.sa_handler != noteSignal) install(s);
    }
}

TerminationSignals::Held::Held() {
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

TerminationSignals::Held::~Held() {
    Reinstall();
    ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

bool TerminationSignals::Received() {
    return firstSignal != 0;
}

int TerminationSignals::First() {
    return firstSignal;
}

int TerminationSignals::ExitStatus() {
    return firstSignal != 0 ? statusFor(firstSignal) : 0;
}

void TerminationSignals::SetExitStatus(int status) {
    const std::lock_guard<std::mutex> lock(settleLock);
    if (!settled) statusSet = status < 0 ? -1 : status;
}

int TerminationSignals::SettleExitStatus() {
    const std::lock_guard<std::mutex> lock(settleLock);
    if (!settled) {
        const int signal = lastResortSignal != 0 ? int(lastResortSignal) : int(firstSignal);
        statusSet = signal != 0 ? statusFor(signal) : std::max(int(statusSet), 0);
        settled = true;
    }
    return statusSet;
}

int TerminationSignals::Conclude(int status) {
    {
        const std::lock_guard<std::mutex> lock(settleLock);
        if (!settled) {
            statusSet = status;
            settled = true;
            return status;
        }
        if (!lastResortUnderWay) return statusSet;
    }
    // The last resort fixed another status first: it ends the process with it, once its clean-up has said why.
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

void TerminationSignals::ExitUnlessDoneWithin(int milliseconds, std::function<void()> cleanup, int cleanupMs) {
    if (exitArmed.exchange(true)) return;
    ::sem_init(&lastResortStart, 0, 0);
    lastResortArmed = true;
    if (firstSignal != 0) ::sem_post(&lastResortStart); // a signal that came before the arming
    std::thread([milliseconds, cleanup = std::move(cleanup), cleanupMs] {
        // The signals are the other threads' to take (this one is never held up where they are waited for).
        const sigset_t set = terminationSet();
        ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
        while (::sem_wait(&lastResortStart) != 0 && errno == EINTR) {
        }
        // Read now: the program may forget its signals on its way out while this waits; a status it sets
        // meanwhile (its work done while the signal was on its way) counts until the status is fixed.
        lastResortSignal = firstSignal != 0 ? int(firstSignal) : SIGTERM;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        lastResortUnderWay = true;
        if (cleanup) {
            // The clean-up may wait on the database (a locked row); the end does not wait for it beyond its time.
            auto done = std::make_shared<std::promise<void>>();
            std::future<void> finished = done->get_future();
            std::thread([cleanup, done] {
                try {
                    cleanup();
                } catch (...) {
                }
                done->set_value();
            }).detach();
            finished.wait_for(std::chrono::milliseconds(cleanupMs));
        }
        std::_Exit(SettleExitStatus());
    }).detach();
}

void TerminationSignals::ReadPipe() {
    char bytes[16];
    ssize_t n;
    while ((n = ::read(pipeFds[0], bytes, sizeof bytes)) > 0)
        for (ssize_t i = 0; i < n; ++i)
            emit Requested(int(bytes[i]));
}

void ShutdownDatabaseEngine(bool bySignal) {
    // Only a library the program has already loaded: nothing to shut down otherwise.
    void* library = ::dlopen("libfbclient.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (!library) return;
    using Shutdown = int (*)(unsigned int timeoutMs, int reason);
    if (auto shutdown = reinterpret_cast<Shutdown>(::dlsym(library, "fb_shutdown"))) {
        constexpr int kAppStopped = -3, kSignal = -5; // fb_shutrsn_app_stopped, fb_shutrsn_signal
        shutdown(5000, bySignal ? kSignal : kAppStopped);
    }
    ::dlclose(library);
}

} // namespace os
