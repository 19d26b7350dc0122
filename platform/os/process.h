#pragma once

#include <QString>
#include <QStringList>

namespace os {

// A child process started from a program and a list of arguments, never through a shell.
class Process {
public:
    Process() = default;
    // A process still running is left running; it is reaped in the background when it ends.
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    // A program without "/" is looked for in PATH. Returns 0, or the system error code (errno) when the
    // process cannot be started (2 for a missing program, 13 for one that may not be run).
    int start(const QString& program, const QStringList& arguments = {}, const QString& workingFolder = {});
    // Waits for the end for at most timeoutMs (a negative value waits for ever); true when it ended.
    bool waitForFinished(int timeoutMs = -1);
    bool isRunning() const { return pid_ > 0 && !finished_; }
    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; } // -1 until it ends normally
    bool crashed() const { return crashed_; }  // ended by a signal
    qint64 pid() const { return pid_; }
    void kill();

private:
    bool reap(bool block);

    int pid_ = 0;
    int pidfd_ = -1;
    bool finished_ = false;
    bool crashed_ = false;
    int exitCode_ = -1;
};

struct ProcessResult {
    int startError = 0;    // errno when it could not start
    bool finished = false; // false when the time ran out (the process is left running)
    int exitCode = -1;
    bool crashed = false;
};

// Starts the program and waits for it for at most timeoutMs.
ProcessResult RunProcess(const QString& program, const QStringList& arguments, int timeoutMs = -1,
                         const QString& workingFolder = {});

} // namespace os
