// A Quindle run and a Pelmar session on the same server database at the same time: the run waits for the rows
// Pelmar holds, reports the conflict in its log and leaves Pelmar's data as Pelmar wrote it; a later run
// completes. A run stopped by a signal while its command waits undoes that command.
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStringDecoder>
#include <QThread>
#include <csignal>

#include "tests/shared/fixture.h"
#include "tests/support/signal_taken.h"

class QuindleConcurrencyTest : public SharedServerTest {
protected:
    void SetUp() override {
        SharedServerTest::SetUp();
        if (IsSkipped()) return;
        Run(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"));
        for (int revenda : {1, 2})
            Run(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, UTILIZA_VEP) values "
                               "(1, %1, 'REVENDA %1', 'N')")
                    .arg(revenda));
    }
    void StartQuindle(QProcess& quindle) {
        quindle.setWorkingDirectory(dir.path()); // its run log
        quindle.start(testsupport::binDir() + QStringLiteral("/quindle"),
                      {QStringLiteral("/DIR=") + serverFolder, QStringLiteral("/EXE=AUTO")});
    }
    // A run that meets nobody's rows completes and sets the VEP flag of every dealer.
    void NextRunCompletes() {
        QProcess quindle;
        StartQuindle(quindle);
        ASSERT_TRUE(quindle.waitForFinished(120000));
        EXPECT_EQ(quindle.exitCode(), 0);
        EXPECT_EQ(Value(QStringLiteral("select count(*) from GER_REVENDA where UTILIZA_VEP = 'S'")), "2");
    }
    // Whether another connection has a statement on the dealers' VEP flag under way (waiting for a lock).
    bool WaitsForTheRows() {
        const QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired()) {
            if (Value(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE > 0 and MON$SQL_TEXT "
                                     "containing 'UTILIZA_VEP' and MON$ATTACHMENT_ID <> CURRENT_CONNECTION")) != "0")
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    // The lines of the run logs written so far (windows-1252).
    QStringList LogLines() {
        QStringList linhas;
        const QDir pasta(dir.path());
        for (const QString& nome : pasta.entryList({QStringLiteral("LogExecucao_*.txt")}, QDir::Files, QDir::Name)) {
            QFile f(pasta.filePath(nome));
            if (f.open(QIODevice::ReadOnly))
                linhas << QString(QStringDecoder("windows-1252").decode(f.readAll())).split(QStringLiteral("\r\n"));
        }
        return linhas;
    }
};

TEST_F(QuindleConcurrencyTest, RunMeetingPelmarsTransactionLogsTheConflictAndCorruptsNothing) {
    auto pelmar = Connected(QStringLiteral("estacao1"));
    ASSERT_TRUE(pelmar->conexao->IniciaTransacao());
    ASSERT_TRUE(pelmar->conexao->ExecutaDML(
        QStringLiteral("update GER_REVENDA set RAZAO_SOCIAL = 'AUTO SUL', UTILIZA_VEP = 'N' where REVENDA = 1")));

    QProcess quindle;
    StartQuindle(quindle);
    ASSERT_TRUE(WaitsForTheRows()) << "Quindle's update never met Pelmar's transaction";
    ASSERT_TRUE(pelmar->conexao->ComitaTransacao()) << pelmar->conexao->GetMensagemErro().toStdString();
    ASSERT_TRUE(quindle.waitForFinished(120000));
    EXPECT_EQ(quindle.exitCode(), 1); // some commands failed, as its log says
    const QStringList log = LogLines();
    EXPECT_EQ(log.filter(QStringLiteral("UTILIZA_VEP"))
                  .filter(QStringLiteral("update conflicts with concurrent update"))
                  .size(),
              1)
        << log.join(QLatin1Char('\n')).toStdString();

    // Pelmar's committed change stands, and Quindle's statement changed no row at all.
    EXPECT_EQ(Value(QStringLiteral("select RAZAO_SOCIAL from GER_REVENDA where REVENDA = 1")), "AUTO SUL");
    EXPECT_EQ(Value(QStringLiteral("select count(*) from GER_REVENDA where UTILIZA_VEP = 'S'")), "0");

    // Once nobody holds the rows, a run completes.
    NextRunCompletes();
    EXPECT_EQ(Value(QStringLiteral("select RAZAO_SOCIAL from GER_REVENDA where REVENDA = 1")), "AUTO SUL");
}

// SIGTERM while the script's update waits for the rows Pelmar holds: once the update has got through, the run
// stops there, undoes it, says so in its log and ends with status 2; the next run completes.
TEST_F(QuindleConcurrencyTest, RunStoppedBySigtermUndoesTheCommandUnderWayAndEndsWith2) {
    auto pelmar = Connected(QStringLiteral("estacao1"));
    ASSERT_TRUE(pelmar->conexao->IniciaTransacao());
    ASSERT_TRUE(pelmar->conexao->ExecutaDML(QStringLiteral("update GER_REVENDA set RAZAO_SOCIAL = 'AUTO SUL'")));

    QProcess quindle;
    StartQuindle(quindle);
    ASSERT_TRUE(WaitsForTheRows()) << "Quindle's update never met Pelmar's transaction";
    ASSERT_EQ(::kill(pid_t(quindle.processId()), SIGTERM), 0);
    // Pelmar lets the rows go only once the run has the signal, however late its signal thread runs.
    ASSERT_TRUE(testsupport::SignalTaken(pid_t(quindle.processId()), SIGTERM));
    // A second signal changes nothing.
    ASSERT_EQ(::kill(pid_t(quindle.processId()), SIGTERM), 0);
    ASSERT_TRUE(pelmar->conexao->RollbackTransacao()) << pelmar->conexao->GetMensagemErro().toStdString();
    ASSERT_TRUE(quindle.waitForFinished(60000));
    EXPECT_EQ(quindle.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(quindle.exitCode(), 2);
    const QStringList log = LogLines();
    EXPECT_EQ(log.filter(QStringLiteral("Execução interrompida pelo sinal 15 no comando: update GER_REVENDA set "
                                        "UTILIZA_VEP = 'S';"))
                  .size(),
              1)
        << log.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Value(QStringLiteral("select count(*) from GER_REVENDA where UTILIZA_VEP = 'S'")), "0");

    NextRunCompletes();
}
