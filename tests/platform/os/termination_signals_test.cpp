// The signals that ask a program to end: noted from the first moment (before the object that tells them on the
// event loop exists) and by the program alone, the exit status they give, and the last resort that ends a program
// whose close is held up, after its clean-up or without waiting for a clean-up that is held up too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <atomic>
#include <chrono>
#include <csignal>
#include <functional>
#include <thread>
#include <unistd.h>

#include "platform/os/termination_signals.h"

using os::TerminationSignals;

namespace {

// A signal sent to the process, as a scheduler or a terminal sends it, and the wait until the program's own
// thread has taken it (the signals are blocked in every other thread).
void Envia(int signal, const std::function<bool()>& tomado) {
    ASSERT_EQ(::kill(::getpid(), signal), 0);
    const QDeadlineTimer prazo(10000);
    while (!tomado() && !prazo.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(tomado()) << "signal " << signal << " not taken";
}

} // namespace

TEST(TerminationSignals, ASignalBeforeTheObjectIsToldOnceTheLoopRuns) {
    TerminationSignals::Install();
    Envia(SIGHUP, [] { return TerminationSignals::Received(); });
    {
        TerminationSignals sinais;
        QList<int> contados;
        QObject::connect(&sinais, &TerminationSignals::Requested, [&](int s) { contados << s; });
        Envia(SIGTERM, [&] { return contados.size() == 2; });
        EXPECT_EQ(contados, (QList<int>{SIGHUP, SIGTERM}));
        // The first signal gives the status, as a shell reports a program it ended: 128 + its number.
        EXPECT_EQ(TerminationSignals::First(), SIGHUP);
        EXPECT_EQ(TerminationSignals::ExitStatus(), 129);
        // Once the program says its work is done, an end by signal no longer counts it as failed.
        TerminationSignals::SetExitStatus(0);
        EXPECT_EQ(TerminationSignals::ExitStatus(), 0);
        TerminationSignals::SetExitStatus(-1);
    }
    EXPECT_FALSE(TerminationSignals::Received());
    EXPECT_EQ(TerminationSignals::ExitStatus(), 0);
    // After the object, while the program exits, a signal is still only noted (this process goes on); the next
    // object is told of nothing that came for the one before.
    Envia(SIGTERM, [] { return TerminationSignals::Received(); });
    EXPECT_EQ(TerminationSignals::First(), SIGTERM);
    EXPECT_EQ(TerminationSignals::ExitStatus(), 143);
    {
        TerminationSignals sinais;
        EXPECT_TRUE(TerminationSignals::Received()); // a signal before the object is the program's still
    }
    EXPECT_FALSE(TerminationSignals::Received());
    TerminationSignals sinais;
    bool contado = false;
    QObject::connect(&sinais, &TerminationSignals::Requested, [&](int) { contado = true; });
    QCoreApplication::processEvents(QEventLoop::AllEvents, 200);
    EXPECT_FALSE(contado);
}

namespace {
volatile sig_atomic_t tomadoPelaBiblioteca = 0;
extern "C" void biblioteca(int) {
    tomadoPelaBiblioteca = 1;
}
} // namespace

// Every thread started after the installation blocks the signals, so a handler a library installs (the database
// client library does as it attaches) never takes them: the program notes them all the same.
TEST(TerminationSignals, NoThreadStartedAfterTheInstallationRunsALibrarysHandler) {
    TerminationSignals::Install();
    TerminationSignals sinais;
    std::atomic<bool> bloqueados{false};
    std::thread([&] {
        sigset_t mascara;
        ::pthread_sigmask(SIG_BLOCK, nullptr, &mascara);
        bloqueados = sigismember(&mascara, SIGTERM) && sigismember(&mascara, SIGINT) && sigismember(&mascara, SIGHUP);
        std::signal(SIGTERM, biblioteca); // what the library does as it attaches
    }).join();
    EXPECT_TRUE(bloqueados);
    Envia(SIGTERM, [] { return TerminationSignals::Received(); });
    EXPECT_EQ(tomadoPelaBiblioteca, 0);
    TerminationSignals::Reinstall();
}

// The process is held (its close never comes): the last resort runs the clean-up, then ends the process with
// the signal's status, or the status set last (here by the clean-up); a clean-up that is held as well is given
// its time and no more.
TEST(TerminationSignalsDeathTest, TheLastResortEndsAHeldProgramAfterItsCleanUp) {
    // Each case in a process of its own started afresh: a forked copy would lack the thread that takes signals.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationSignals::Install();
            TerminationSignals::ExitUnlessDoneWithin(
                50, [] { TerminationSignals::SetExitStatus(3); }, 5000);
            ::kill(::getpid(), SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(60));
        },
        ::testing::ExitedWithCode(3), "");

    EXPECT_EXIT(
        {
            TerminationSignals::Install();
            TerminationSignals::ExitUnlessDoneWithin(
                50, [] { std::this_thread::sleep_for(std::chrono::seconds(60)); }, 200);
            ::kill(::getpid(), SIGINT);
            std::this_thread::sleep_for(std::chrono::seconds(60));
        },
        ::testing::ExitedWithCode(130), "");
}

// The status of the end is fixed once: a clean-up that fixed it keeps it although the program's outcome comes
// after (the program's own end then waits for the last resort), and a program that concluded before the last
// resort keeps its outcome although the clean-up sets another.
TEST(TerminationSignalsDeathTest, TheStatusFixedFirstIsTheOneTheProcessEndsWith) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            TerminationSignals::Install();
            TerminationSignals::SetExitStatus(2);
            static std::atomic<bool> fixado{false};
            TerminationSignals::ExitUnlessDoneWithin(
                50,
                [] {
                    TerminationSignals::SettleExitStatus();
                    fixado = true;
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                },
                5000);
            ::kill(::getpid(), SIGTERM);
            while (!fixado)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            TerminationSignals::SetExitStatus(0);
            std::exit(TerminationSignals::Conclude(0));
        },
        ::testing::ExitedWithCode(2), "");

    EXPECT_EXIT(
        {
            TerminationSignals::Install();
            TerminationSignals::SetExitStatus(2);
            TerminationSignals::ExitUnlessDoneWithin(
                50, [] { TerminationSignals::SetExitStatus(3); }, 5000);
            if (TerminationSignals::Conclude(1) != 1) std::exit(9);
            ::kill(::getpid(), SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(60)); // held on the way out
        },
        ::testing::ExitedWithCode(1), "");
}
