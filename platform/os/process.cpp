/*
 * Starts a child program with posix_spawnp, tracks it by pid and, where the system offers one, a
 * process descriptor, and collects its end with waitpid. start builds the argument vector, sets
 * the working folder and resets the child's signals. waitForFinished then waits on the descriptor
 * with poll, or else checks every 5 ms, and both paths end in reap, which records the exit code or
 * a crash. The destructor closes the descriptor and leaves a running child to a detached thread
 * that reaps it. RunProcess joins start and waitForFinished into one ProcessResult.
 */
#include "platform/os/process.h"

#include <QElapsedTimer>
#include <QFile>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// Passed to posix_spawnp so the child inherits this process's environment.
extern char** environ;

namespace os {

namespace {

int openPidfd(int pid) {
#ifdef SYS_pidfd_open
    // On failure the syscall returns -1, which makes waitForFinished use its timed checks instead.
    return int(syscall(SYS_pidfd_open, pid, 0));
#else
    return -1;
#endif
}

} // namespace

Process::~Process() {
    if (pidfd_ >= 0) ::close(pidfd_);
    if (isRunning()) {
        const int pid = pid_;
        // The pid is copied because the object is gone once the destructor returns; the thread
        // blocks until the child ends, then collects it.
        std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    }
}

int Process::start(const QString& program, const QStringList& arguments, const QString& workingFolder) {
    // pid_ is never reset, so a second start on the same object returns EBUSY even after the first
    // child ended.
    if (pid_ > 0) return EBUSY;
    // The encoded bytes must outlive posix_spawnp, because argv points into them.
    std::vector<QByteArray> encoded;
    encoded.push_back(QFile::encodeName(program));
    for (const QString& a : arguments)
        encoded.push_back(QFile::encodeName(a));
    std::vector<char*> argv;
    for (QByteArray& a : encoded)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const QByteArray folder = QFile::encodeName(workingFolder);
    // With no folder the child inherits the current directory; folder lives outside the if so its
    // bytes outlive the spawn.
    if (!workingFolder.isEmpty()) posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
    // The program blocks the signals that ask it to end in all its threads (TerminationSignals); a program it
    // starts begins with none blocked and their default actions, as if started from a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, ending;
    sigemptyset(&none);
    sigemptyset(&ending);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&ending, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &ending);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = 0;
    // posix_spawnp returns the error number itself rather than setting errno.
    const int error = posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return error;
    pid_ = pid;
    finished_ = crashed_ = false;
    exitCode_ = -1;
    pidfd_ = openPidfd(pid);
    return 0;
}

bool Process::reap(bool block) {
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child still runs.
    const int r = ::waitpid(pid_, &status, block ? 0 : WNOHANG);
    if (r == 0) return false;
    finished_ = true;
    if (r < 0) { // reaped elsewhere; the outcome is unknown
        crashed_ = true;
        return true;
    }
    if (WIFEXITED(status)) {
        exitCode_ = WEXITSTATUS(status);
    } else {
        crashed_ = true;
    }
    return true;
}

bool Process::waitForFinished(int timeoutMs) {
    if (pid_ <= 0) return false;
    if (finished_) return true;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            // The remaining time is recomputed after each EINTR; with a 1000 ms limit and 300 ms
            // gone, poll waits 700 ms, never less than 0.
            const int left = timeoutMs < 0 ? -1 : int(std::max<qint64>(0, timeoutMs - timer.elapsed()));
            const int r = ::poll(&p, 1, left);
            // A readable descriptor means the child ended, so the blocking waitpid returns at
            // once.
            if (r > 0) return reap(true);
            // Time ran out: one last check without blocking.
            if (r == 0) return reap(false);
            // Any other poll error falls through to the timed checks below.
            if (errno != EINTR) break;
        }
    }
    // Without process descriptors: look now and then.
    QElapsedTimer timer;
    timer.start();
    while (!reap(false)) {
        // A limit of 0 gives a single check and then false.
        if (timeoutMs >= 0 && timer.elapsed() >= timeoutMs) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

void Process::kill() {
    if (isRunning()) ::kill(pid_, SIGKILL);
}

ProcessResult RunProcess(const QString& program, const QStringList& arguments, int timeoutMs,
                         const QString& workingFolder) {
    ProcessResult result;
    Process process;
    result.startError = process.start(program, arguments, workingFolder);
    if (result.startError != 0) return result;
    result.finished = process.waitForFinished(timeoutMs);
    // After a timeout these stay -1 and false, and the destructor leaves the child running.
    result.exitCode = process.exitCode();
    result.crashed = process.crashed();
    return result;
}

} // namespace os
