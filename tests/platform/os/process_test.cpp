/*
 * Exercises the process runner, the memory queries and the replaceable sleeper. RunProcess returns
 * a ProcessResult with startError (an errno value, 0 once the program started), finished, crashed
 * and exitCode. Process reports the same through start, waitForFinished, kill and isRunning.
 * ScopedSleeper sends every Sleep call to its callback for as long as it lives.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <vector>

#include "platform/os/memory.h"
#include "platform/os/process.h"
#include "platform/os/sleeper.h"

using namespace os;

TEST(Process, PassesArgumentsVerbatimWithoutAShell) {
    QTemporaryDir dir;
    // The name holds a space, a semicolon, a command substitution and a glob; a shell would split
    // or expand them, so exactly one file with this whole name shows the argument reached touch
    // unchanged.
    const QString tricky = dir.filePath("a b; touch injected $(id) *");
    const ProcessResult r = RunProcess("touch", {tricky});
    EXPECT_EQ(r.startError, 0);
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(QFile::exists(tricky));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList({"a b; touch injected $(id) *"}));

    // The fourth argument sets the working folder, so the relative name lands inside dir.
    const ProcessResult inFolder = RunProcess("touch", {"relative.txt"}, -1, dir.path());
    EXPECT_EQ(inFolder.exitCode, 0);
    EXPECT_TRUE(QFile::exists(dir.filePath("relative.txt")));
}

// The program blocks the signals that ask it to end in every thread; a program it starts is not left with them
// blocked: a SIGTERM it sends itself ends it, as it would when started from a shell.
TEST(Process, AStartedProgramBeginsWithTheEndingSignalsOpen) {
    sigset_t set, previous;
    sigemptyset(&set);
    for (int s : {SIGTERM, SIGINT, SIGHUP})
        sigaddset(&set, s);
    ::pthread_sigmask(SIG_BLOCK, &set, &previous);
    // Each kill targets the shell itself; with the signals open in the child, the first one,
    // SIGTERM, ends it before exit 7 can run.
    const ProcessResult r = RunProcess("sh", {"-c", "kill -TERM $$; kill -INT $$; kill -HUP $$; exit 7"}, 60000);
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    EXPECT_TRUE(r.finished);
    EXPECT_TRUE(r.crashed); // ended by the signal, not by "exit 7"
}

TEST(Process, ReportsExitCodesAndStartErrors) {
    EXPECT_EQ(RunProcess("true", {}).exitCode, 0);
    EXPECT_EQ(RunProcess("false", {}).exitCode, 1);
    EXPECT_EQ(RunProcess("/no/such/program", {}).startError, ENOENT);
    EXPECT_EQ(RunProcess("no-such-program-anywhere", {}).startError, ENOENT);

    QTemporaryDir dir;
    QFile plain(dir.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // A file that exists but has no execute permission fails to start with EACCES, unlike a
    // missing one.
    EXPECT_EQ(RunProcess(plain.fileName(), {}).startError, EACCES);
    // A missing working folder is a start error, not an exit code of the program.
    EXPECT_EQ(RunProcess("true", {}, -1, dir.filePath("missing-folder")).startError, ENOENT);
}

TEST(Process, TimeoutLeavesItRunningUntilKilled) {
    Process p;
    ASSERT_EQ(p.start("sleep", {"30"}), 0);
    EXPECT_GT(p.pid(), 0);
    // The 20 ms wait returns false and leaves the child running; only kill ends it.
    EXPECT_FALSE(p.waitForFinished(20));
    EXPECT_TRUE(p.isRunning());
    p.kill();
    EXPECT_TRUE(p.waitForFinished(-1));
    EXPECT_TRUE(p.crashed());
    // A killed child reports crashed and an exit code of -1.
    EXPECT_EQ(p.exitCode(), -1);
    EXPECT_FALSE(p.isRunning());
}

TEST(Memory, WorkingSetFollowsTouchedMemory) {
    const qint64 before = WorkingSetKB();
    EXPECT_GT(before, 0);
    std::vector<char> block(64 * 1024 * 1024, 1);
    // Filling the 64 MB block must raise the working set by at least 32 MB.
    EXPECT_GE(WorkingSetKB(), before + 32 * 1024);
    block = {};
    TrimWorkingSet();
    EXPECT_GT(WorkingSetKB(), 0);
}

TEST(Sleeper, TestsRecordPausesInsteadOfWaiting) {
    std::vector<int> pauses;
    {
        ScopedSleeper fake([&](int ms) { pauses.push_back(ms); });
        Sleep(3600000);
        Sleep(150);
    }
    EXPECT_EQ(pauses, (std::vector<int>{3600000, 150}));
    // Once the scope has ended the fake is gone, so this Sleep adds nothing to pauses.
    Sleep(0); // the real sleeper is back
    EXPECT_EQ(pauses.size(), 2u);
}
