// The run log is a new file of the run's own: whatever already has its name (a link, a hard link, a pipe nobody
// reads, a folder, a device, an earlier log) is left as it was, without waiting and without writing through it,
// and the log takes the next free name; a folder that does not take the file sends it to the fallback folder.
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

#include "platform/os/termination_signals.h"
#include "tests/support/planted_name.h"
#include "updater/run_log.h"
#include "updater/updater_engine.h"

namespace {
const QString kNome = QStringLiteral("LogExecucao_20240131080000000.txt");

// When the held run's outcome (0) becomes known, against the last resort that ends the run.
enum class Desfecho { AntesDoUltimoRecurso, EnquantoALimpezaEspera, DepoisDaLimpeza };

// A held run that the last resort ends, in a process of its own. The clean-up then prints the run log as it
// stands, between "LOG<" and ">", on the error output.
void RunEndedByTheLastResort(Desfecho quando) {
    using os::TerminationSignals;
    TerminationSignals::Install();
    TerminationSignals::SetExitStatus(updater::ExitCodeOf(updater::RunResult::Stopped));
    static QTemporaryDir pasta;
    static updater::RunLog log;
    static std::atomic<bool> comecou{false}, fixado{false};
    if (!log.Open(kNome, pasta.path(), pasta.path(), nullptr)) std::exit(9);
    log.WriteLine(QStringLiteral("Base: x"));
    const updater::UpdaterTexts textos = updater::TextosDoIdioma(updater::IdiomaPadrao);
    const int espera = quando == Desfecho::EnquantoALimpezaEspera ? 4000 : 100;
    TerminationSignals::ExitUnlessDoneWithin(
        50,
        [textos, espera] {
            comecou = true;
            updater::RelataEncerramentoForcado(textos, espera);
            fixado = true;
            std::this_thread::sleep_for(std::chrono::milliseconds(300)); // the run goes on meanwhile
            QFile f(QDir(pasta.path()).filePath(kNome));
            const QString texto = f.open(QIODevice::ReadOnly) ? QStringDecoder("windows-1252").decode(f.readAll())
                                                             : QStringLiteral("?");
            std::fprintf(stderr, "LOG<%s>\n", texto.toUtf8().constData());
            pasta.remove(); // the process ends without its destructors
        },
        6000);
    if (quando == Desfecho::AntesDoUltimoRecurso) updater::DeclaraDesfecho(updater::RunResult::Completed);
    ::kill(::getpid(), SIGTERM);
    std::atomic<bool>& marco = quando == Desfecho::DepoisDaLimpeza ? fixado : comecou;
    while (!marco)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (quando == Desfecho::EnquantoALimpezaEspera) std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The run's end as the engine makes it: its outcome, then its log closed; then the program's end, or a
    // program held on its way out, which the last resort ends.
    updater::DeclaraDesfecho(updater::RunResult::Completed);
    log.Close();
    if (quando != Desfecho::DepoisDaLimpeza) std::this_thread::sleep_for(std::chrono::seconds(60));
    std::exit(TerminationSignals::Conclude(0));
}
} // namespace

// The last resort's line and the exit status agree: an outcome known before the last resort, or while its
// clean-up waits for it, is kept without the line; one that comes only after the clean-up fixed the end changes
// nothing, the program ends stopped (2) and the run log says it was cut.
TEST(RunLogDeathTest, TheLastResortsLineAndTheStatusAgree) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunEndedByTheLastResort(Desfecho::AntesDoUltimoRecurso), ::testing::ExitedWithCode(0),
                "LOG<Base: x\r\n>");
    EXPECT_EXIT(RunEndedByTheLastResort(Desfecho::EnquantoALimpezaEspera), ::testing::ExitedWithCode(0),
                "LOG<Base: x\r\n>");
    EXPECT_EXIT(RunEndedByTheLastResort(Desfecho::DepoisDaLimpeza), ::testing::ExitedWithCode(2),
                "LOG<Base: x\r\nExecu.+o interrompida pelo sinal 15: o programa foi encerrado sem esperar o banco "
                "de dados; os comandos n.+o confirmados n.+o foram gravados\\.\r\n>");
}

TEST(RunLog, ANameAlreadyTakenIsLeftAsItWasAndTheNextFreeOneTaken) {
    for (const testsupport::Planted tipo : testsupport::PlantedForWriters()) {
        SCOPED_TRACE(testsupport::PlantedName(tipo));
        QTemporaryDir pasta, reserva, fora;
        const testsupport::PlantedAtName plantado(tipo, QDir(pasta.path()).filePath(kNome), fora.path());
        if (!plantado.Made()) continue;
        updater::RunLog log;
        QString erro;
        ASSERT_TRUE(log.Open(kNome, pasta.path(), reserva.path(), &erro)) << erro.toStdString();
        EXPECT_EQ(log.Path(), QDir(pasta.path()).filePath("LogExecucao_20240131080000000_1.txt"));
        EXPECT_TRUE(log.WriteLine(QStringLiteral("Início")));
        log.Close();
        EXPECT_TRUE(plantado.Untouched());
        EXPECT_TRUE(QDir(reserva.path()).isEmpty());
    }

    // An earlier log, and its first free name too: both keep what they hold.
    QTemporaryDir pasta;
    for (const QString& nome : {kNome, QStringLiteral("LogExecucao_20240131080000000_1.txt")}) {
        QFile f(QDir(pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("anterior\r\n");
    }
    updater::RunLog log;
    QString erro;
    ASSERT_TRUE(log.Open(kNome, pasta.path(), pasta.path(), &erro)) << erro.toStdString();
    EXPECT_EQ(log.Path(), QDir(pasta.path()).filePath("LogExecucao_20240131080000000_2.txt"));
    log.Close();
    for (const QString& nome : {kNome, QStringLiteral("LogExecucao_20240131080000000_1.txt")}) {
        QFile f(QDir(pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "anterior\r\n");
    }
}

// A folder that does not exist (or may not be written) sends the log to the fallback folder; when that one does
// not take it either, the error names the last file tried and why.
TEST(RunLog, AFolderThatDoesNotTakeTheFileSendsItToTheFallbackOrIsTold) {
    QTemporaryDir pasta, reserva;
    const QString ausente = QDir(pasta.path()).filePath("nao/existe");
    updater::RunLog log;
    QString erro;
    ASSERT_TRUE(log.Open(kNome, ausente, reserva.path(), &erro)) << erro.toStdString();
    EXPECT_EQ(log.Path(), QDir(reserva.path()).filePath(kNome));
    log.Close();

    EXPECT_FALSE(log.Open(kNome, ausente, ausente, &erro));
    EXPECT_TRUE(erro.startsWith(QDir(ausente).filePath(kNome) + ": ")) << erro.toStdString();
    EXPECT_FALSE(log.IsOpen());
}

// A logged text cannot move the terminal that shows the log, nor start a line of its own: a line break in it goes
// on in an indented line, every other control character is "?".
TEST(RunLog, ControlCharactersInALineShowAsQuestionMarks) {
    QTemporaryDir pasta;
    updater::RunLog log;
    ASSERT_TRUE(log.Open(kNome, pasta.path(), pasta.path(), nullptr));
    ASSERT_TRUE(log.WriteLine(QStringLiteral("erro \x1b[1A\x1b[2Kfalso\rlinha\ttab")));
    log.Close();
    QFile f(log.Path());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("erro ?[1A?[2Kfalso\r\n    linha?tab\r\n"));
}
