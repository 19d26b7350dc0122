// The signals that ask a program to end: noted from the first moment (before the object that tells them on the
// event loop exists), the exit status they give, and the last resort that ends a program whose close is held
// up, after its clean-up or without waiting for a clean-up that is held up too.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/os/termination_signals.h"

using os::TerminationSignals;

TEST(TerminationSignals, ASignalBeforeTheObjectIsToldOnceTheLoopRuns) {
    TerminationSignals::Install();
    std::raise(SIGHUP);
    EXPECT_TRUE(TerminationSignals::Received());
    {
        TerminationSignals sinais;
        QList<int> contados;
        QObject::connect(&sinais, &TerminationSignals::Requested, [&](int s) { contados << s; });
        std::raise(SIGTERM);
        const QDeadlineTimer prazo(10000);
        while (contados.size() < 2 && !prazo.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        EXPECT_EQ(contados, (QList<int>{SIGHUP, SIGTERM}));
        // The first signal gives the status, as a shell reports a program it ended: 128 + its number.
        EXPECT_EQ(TerminationSignals::First(), SIGHUP);
        EXPECT_EQ(TerminationSignals::ExitStatus(), 129);
    }
    EXPECT_FALSE(TerminationSignals::Received());
    EXPECT_EQ(TerminationSignals::ExitStatus(), 0);
    // After the object, while the program exits, a signal is still only noted (this process goes on); the next
    // object is told of nothing that came for the one before.
    std::raise(SIGTERM);
    EXPECT_EQ(TerminationSignals::First(), SIGTERM);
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

// A signal while the database client library attaches (and takes the signals for itself) waits, and reaches the
// program's handler once the attach is over.
TEST(TerminationSignals, ASignalDuringAnAttachWaitsForTheProgramsHandler) {
    TerminationSignals sinais;
    {
        const TerminationSignals::Held espera;
        std::signal(SIGTERM, biblioteca); // what the library does as it attaches
        std::raise(SIGTERM);
        EXPECT_FALSE(TerminationSignals::Received());
    }
    EXPECT_TRUE(TerminationSignals::Received());
    EXPECT_EQ(tomadoPelaBiblioteca, 0);
}

// The process is held (its close never comes): the last resort runs the clean-up, then ends the process with
// the signal's status; a clean-up that is held as well is given its time and no more.
TEST(TerminationSignalsDeathTest, TheLastResortEndsAHeldProgramAfterItsCleanUp) {
    QTemporaryDir pasta;
    const QString marca = pasta.filePath("limpo");
    EXPECT_EXIT(
        {
            TerminationSignals::Install();
            TerminationSignals::ExitUnlessDoneWithin(
                50,
                [marca] {
                    QFile f(marca);
                    f.open(QIODevice::WriteOnly);
                },
                5000);
            std::raise(SIGTERM);
            std::this_thread::sleep_for(std::chrono::seconds(60));
        },
        ::testing::ExitedWithCode(143), "");
    EXPECT_TRUE(QFile::exists(marca));

    EXPECT_EXIT(
        {
            TerminationSignals::Install();
            TerminationSignals::ExitUnlessDoneWithin(
                50, [] { std::this_thread::sleep_for(std::chrono::seconds(60)); }, 200);
            std::raise(SIGINT);
            std::this_thread::sleep_for(std::chrono::seconds(60));
        },
        ::testing::ExitedWithCode(130), "");
}
