// The unattended run asked to end by a signal at a moment the test makes certain by a row it holds locked, so
// that the program waits there when the signal comes: inside a dealer's transaction of the conversion, in the
// login before the scheduled process begins, and in the end of the session after the process said it was done.
// The database is on a server of the test's own, so the test can hold the lock and watch.
#include <QSqlError>
#include <QSqlQuery>
#include <csignal>

#include "tests/apps/pelmar_fixture.h"
#include "tests/support/signal_taken.h"
#include "tests/support/test_server.h"

namespace {

// Company 1 with dealers 1 and 2, one stock item each; dealer 2 holds an opening row of the target month from
// before the run.
class PelmarSinalConversor : public Pelmar {
protected:
    void SetUp() override {
        Pelmar::SetUp();
        if (!servidor.Running()) GTEST_SKIP() << servidor.SkipReason().toStdString();
        banco = servidor.CreateDatabase(QStringLiteral("conversor"));
        const QDate alvo = QDate::currentDate().addMonths(1);
        ano = alvo.year();
        mes = alvo.month();
        servidor.Isql(banco, Dados() + QString("insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 2);\n"
                                               "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, "
                                               "PRECO_PUBLICO_ATUAL) values (1, 100, 55.5);\n"
                                               "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                                               "VAL_ESTOQUE, QTD_CONTABIL) values (1, 1, 100, 150.25, 7);\n"
                                               "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                                               "VAL_ESTOQUE, QTD_CONTABIL) values (1, 2, 100, 40, 2);\n"
                                               "insert into PEC_ESTOQUEINICIAL (EMPRESA, REVENDA, ITEM_ESTOQUE, "
                                               "ANO, MES, VAL_ESTOQUE) values (1, 2, 100, %1, %2, 999);\n"
                                               "commit;\n")
                                           .arg(ano)
                                           .arg(mes));
        Conexao(servidor.Url(banco));
        Escreve("senhabd.dat", EmbaralhaTexto(servidor.Password()));
    }
    QString ValorNoServidor(const QString& consulta) {
        return servidor.Isql(banco, "set heading off;\n" + consulta + ";\n").trimmed();
    }
    // The values of the opening rows of the target month of a dealer ("-" when none).
    QString Abertura(int revenda) {
        return ValorNoServidor(QString("select coalesce(cast(list(VAL_ESTOQUE) as varchar(100)), '-') from PEC_ESTOQUEINICIAL where "
                                       "EMPRESA = 1 and REVENDA = %1 and ANO = %2 and MES = %3")
                                   .arg(revenda)
                                   .arg(ano)
                                   .arg(mes));
    }
    // Whether another connection has a statement containing that text under way (waiting for the lock).
    bool EsperaComando(const QString& texto) {
        const QDeadlineTimer prazo(60000);
        while (!prazo.hasExpired()) {
            if (ValorNoServidor("select count(*) from MON$STATEMENTS where MON$STATE > 0 and MON$SQL_TEXT "
                                "containing '" + texto + "' and MON$ATTACHMENT_ID <> CURRENT_CONNECTION") != "0")
                return true;
            QThread::msleep(100);
        }
        return false;
    }
    bool EsperaExclusao() { return EsperaComando("Delete from Pec_estoqueinicial"); }

    testsupport::FirebirdServer servidor;
    QString banco;
    int ano = 0, mes = 0;
};

TEST_F(PelmarSinalConversor, SigtermInADealersTransactionUndoesThatDealerOnly) {
    const QStringList agendada{"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"};
    {
        // The test holds dealer 2's opening row: the conversion's delete of that dealer waits for it.
        QSqlDatabase trava = servidor.Open(QStringLiteral("trava"), banco);
        ASSERT_TRUE(trava.transaction());
        QSqlQuery q(trava);
        ASSERT_TRUE(q.exec("update PEC_ESTOQUEINICIAL set VAL_ESTOQUE = VAL_ESTOQUE where REVENDA = 2"))
            << q.lastError().text().toStdString();

        QProcess pelmar;
        Inicia(pelmar, agendada);
        ASSERT_TRUE(EsperaExclusao()) << "the conversion never reached dealer 2: "
                                      << pelmar.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(pelmar.processId()), SIGTERM), 0);
        ASSERT_TRUE(testsupport::SignalTaken(pid_t(pelmar.processId()), SIGTERM));
        // The delete goes through once the lock is gone; the next safe point sees the signal.
        q.finish();
        ASSERT_TRUE(trava.rollback());
        ASSERT_TRUE(pelmar.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(pelmar.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pelmar.exitCode(), 143);
    }
    // Dealer 1 finished before the signal and stays converted; dealer 2 is as before the run; the version is
    // not marked, the schedule's period not counted; the session and the address are gone.
    EXPECT_EQ(Abertura(1), "150.25");
    EXPECT_EQ(Abertura(2), "999.00");
    EXPECT_EQ(ValorNoServidor("select ATUALIZADO from GER_DBVERSAO"), "N");
    EXPECT_EQ(ValorNoServidor("select cast(ULTIMA_GERACAO as varchar(24)) from GER_AGENDAMENTO"),
              "2024-01-31 08:00:00.0000");
    EXPECT_EQ(ValorNoServidor("select count(*) from GER_SESSAO_USUARIO"), "0");
    EXPECT_EQ(ValorNoServidor("select coalesce(IP, 'vazio') from GER_USUARIO where USUARIO = 1"), "vazio");
    const QStringList log = Log("logbrisar.txt");
    EXPECT_EQ(log, QStringList({"Conversão interrompida pelo sinal 15 (Empresa 1, revenda 2: desfeita); o "
                                "conversor deve ser executado novamente.",
                                "Processo agendado interrompido pelo sinal 15. Menu [982000] Contador [1]."}))
        << log.join('|').toStdString();

    // The next run converts every dealer and marks the version.
    QFile::remove(Caminho("logbrisar.txt"));
    EXPECT_EQ(Executa(agendada), 0);
    EXPECT_EQ(Log("logbrisar.txt"),
              QStringList({"Conversão realizada!", "Processo agendado concluído. Menu [982000] Contador [1]."}));
    EXPECT_EQ(Abertura(1), "150.25");
    EXPECT_EQ(Abertura(2), "40.00");
    EXPECT_EQ(ValorNoServidor("select ATUALIZADO from GER_DBVERSAO"), "S");
    EXPECT_EQ(ValorNoServidor("select count(*) from GER_SESSAO_USUARIO"), "0");
}

// A signal before the scheduled process begins (the login waits for the user's row) ends the run with 143 and the
// log line that says the process was interrupted; one that comes once the process has said it was done (the end of
// the session waits) leaves the run's status 0. Either way the session and the address are gone.
TEST_F(PelmarSinalConversor, TheStatusAndTheLogSayWhetherTheProcessWasDone) {
    servidor.Isql(banco, "create table TST_TRAVA (ID integer);\ninsert into TST_TRAVA values (1);\nset term ^;\n"
                         "create trigger TST_TRAVA_SESSAO for GER_SESSAO_USUARIO after delete as begin update "
                         "TST_TRAVA set ID = ID; end^\nset term ;^\ncommit;\n");
    struct Caso {
        const char* nome;
        QString trava;    // the row the test holds
        QString comando;  // the program's statement that waits for it
        int codigo;
        QStringList log;
        QString atualizado;
    };
    const Caso casos[] = {
        {"before the process",
         "update GER_USUARIO set IP = IP where USUARIO = 1",
         "update GER_USUARIO set IP",
         143,
         {"Processo agendado interrompido pelo sinal 15. Menu [982000] Contador [1]."},
         "N"},
        {"after the process said it was done",
         "update TST_TRAVA set ID = ID",
         "GER_SESSAO_USUARIO",
         0,
         {"Conversão realizada!", "Processo agendado concluído. Menu [982000] Contador [1]."},
         "S"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        servidor.Isql(banco, "update GER_DBVERSAO set ATUALIZADO = 'N';\ncommit;\n");
        QFile::remove(Caminho("logbrisar.txt"));
        QSqlDatabase trava = servidor.Open(QStringLiteral("trava_") + c.nome, banco);
        ASSERT_TRUE(trava.transaction());
        QSqlQuery q(trava);
        ASSERT_TRUE(q.exec(c.trava)) << q.lastError().text().toStdString();

        QProcess pelmar;
        Inicia(pelmar, {"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"});
        ASSERT_TRUE(EsperaComando(c.comando)) << pelmar.readAllStandardError().toStdString();
        ASSERT_EQ(::kill(pid_t(pelmar.processId()), SIGTERM), 0);
        ASSERT_TRUE(testsupport::SignalTaken(pid_t(pelmar.processId()), SIGTERM));
        q.finish();
        ASSERT_TRUE(trava.rollback());
        ASSERT_TRUE(pelmar.waitForFinished(60000)) << "the program did not end";
        EXPECT_EQ(pelmar.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pelmar.exitCode(), c.codigo);
        EXPECT_EQ(Log("logbrisar.txt"), c.log) << Log("logbrisar.txt").join('|').toStdString();
        EXPECT_EQ(ValorNoServidor("select ATUALIZADO from GER_DBVERSAO"), c.atualizado);
        EXPECT_EQ(ValorNoServidor("select count(*) from GER_SESSAO_USUARIO"), "0");
        EXPECT_EQ(ValorNoServidor("select coalesce(IP, 'vazio') from GER_USUARIO where USUARIO = 1"), "vazio");
    }
}

} // namespace

