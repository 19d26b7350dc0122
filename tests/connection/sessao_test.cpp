// The session row: insert at login, refresh and purge by the session timer, delete at the end.
#include <QDeadlineTimer>
#include <QThread>
#include <thread>

#include "connection/fim_sessao.h"
#include "platform/data/values.h"
#include "platform/rtl/clock.h"
#include "tests/connection/fixture.h"

using namespace cnx;

namespace {

QDateTime Validade(TdmConexao& dm, const QString& id) {
    dal::TSQLDataSet q;
    q.SetSQLConnection(dm.SQLConnection);
    q.SetCommandText("select DTA_VALIDADE from GER_SESSAO_USUARIO where ID = " + id);
    q.Open();
    return q.IsEmpty() ? QDateTime() : q.Fields()[0]->Value().toDateTime();
}

QString Id(double id) {
    return QString::number(qlonglong(id));
}

} // namespace

TEST_F(ConexaoFixture, LoginWritesTheSessionRowWithAGeneratedId) {
    EXPECT_EQ(dm->RetornaIDSessaoUsuario(), -1);
    EXPECT_FALSE(dm->dmConexaoServer()->tmrSessoes->isActive());
    dm->IncluiSessaoUsuario(7);
    const double primeiro = dm->RetornaIDSessaoUsuario();
    ASSERT_GT(primeiro, 0) << dm->GetMensagemErro().toStdString();
    EXPECT_TRUE(dm->dmConexaoServer()->tmrSessoes->isActive());
    EXPECT_EQ(dm->dmConexaoServer()->tmrSessoes->interval(), 300000);
    EXPECT_EQ(
        dm->ExecutaSQLString("select USUARIO || '|' || NOME_APLICATIVO || '|' || EMPRESA || '|' || REVENDA || '|' || "
                             "ID_BANCO from GER_SESSAO_USUARIO where ID = " +
                             Id(primeiro)),
        QString("7|test_connection|1|2|") + dm->ExecutaSQLString("select CURRENT_CONNECTION from RDB$DATABASE"));
    EXPECT_EQ(dm->ExecutaSQLInteger("select gen_id(GEN_GER_SESSAO_USUARIO, 0) from RDB$DATABASE"), int(primeiro));

    // A second login in the run: the first row goes before the new one is written.
    dm->IncluiSessaoUsuario(8);
    const double segundo = dm->RetornaIDSessaoUsuario();
    EXPECT_NE(segundo, primeiro);
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO"), 1);
    EXPECT_EQ(dm->ExecutaSQLInteger("select USUARIO from GER_SESSAO_USUARIO where ID = " + Id(segundo)), 8);

    // The module's end deletes its row.
    dm.reset();
    dal::TSQLConnection outra;
    outra.DriverName = "Firebird";
    outra.Params << "Database=" + db_->path();
    EXPECT_EQ(outra.Query("select count(*) from GER_SESSAO_USUARIO", {}).Rows.Rows[0].Values[0].toInt(), 0);
}

TEST_F(ConexaoFixture, TimerRefreshesOwnRowAndPurgesExpiredOnesAtMostEvery20Minutes) {
    dm->IncluiSessaoUsuario(1);
    const QString proprio = Id(dm->RetornaIDSessaoUsuario());
    auto outra = [&](int id, const char* validade) {
        ASSERT_TRUE(
            dm->ExecutaDML(QString("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE) values (%1, 2, %2)")
                               .arg(id)
                               .arg(validade)));
    };
    outra(900001, "dateadd(-1 minute to current_timestamp)"); // expired
    outra(900002, "dateadd(10 minute to current_timestamp)"); // another program, alive
    dm->ExecutaDML("update GER_SESSAO_USUARIO set DTA_VALIDADE = dateadd(1 minute to current_timestamp) where ID = " +
                   proprio);
    auto* server = dm->dmConexaoServer();

    // The shared clock is null: the first tick sets it and purges.
    server->tmrSessoesTimer();
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO where ID = 900001"), 0);
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO where ID = 900002"), 1);
    EXPECT_GT(Validade(*dm, proprio), QDateTime::currentDateTime().addSecs(25 * 60));
    const double relogio = dal::ValueToDateTime(
        dm->SQLConnection->Query("select ULTIMA_ATUALIZACAO_SESSAO from GER_EMPRESA where EMPRESA = 1", {})
            .Rows.Rows[0]
            .Values[0]);
    ASSERT_GT(relogio, 0);

    // 10 minutes later on this workstation: the clock is recent, expired rows wait.
    outra(900003, "dateadd(-1 minute to current_timestamp)");
    {
        rtl::ScopedClock agora([&] { return rtl::ToQDateTime(relogio + 10.0 / 1440); });
        server->tmrSessoesTimer();
    }
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO where ID = 900003"), 1);

    // 21 minutes later: purge again; a transaction open skips the whole tick.
    dm->IniciaTransacao();
    {
        rtl::ScopedClock agora([&] { return rtl::ToQDateTime(relogio + 21.0 / 1440); });
        server->tmrSessoesTimer();
        EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO where ID = 900003"), 1);
        dm->RollbackTransacao();
        server->tmrSessoesTimer();
    }
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO where ID = 900003"), 0);
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO"), 2);
}

TEST(SessaoRecording, OtherKindsUseTheirOwnExpressionsAndNeverDeleteALiveRow) {
    TValoresSessaoConexao sessao;
    sessao.vBancoDados = "ORACLE";
    sessao.vEmpresa = 3;
    sessao.vRevenda = 4;
    dal::TSQLConnection conexao;
    conexao.DriverName = "Oracle";
    conexao.AddCannedResult("V$MYSTAT", {{"SID"}, {{57}}});
    conexao.AddCannedResult("GV$SESSION", {{"AUDSID"}, {{123456}}});
    conexao.AddCannedResult("select count(*)", {{"N"}, {{0}}});
    {
        TdmConexaoServer server(nullptr, &conexao, &sessao);
        server.IncluiSessaoUsuario(5, "pelmar");
        const QString id = QString::number(qlonglong(server.RetornaIDSessaoUsuario()));
        EXPECT_TRUE(id.startsWith("57000")) << id.toStdString();
        QStringList textos;
        for (const auto& r : conexao.RecordedStatements())
            textos << r.Text;
        EXPECT_TRUE(
            textos.contains("delete from GER_SESSAO_USUARIO  where ID = " + id + " and DTA_VALIDADE < SYSDATE"));
        EXPECT_TRUE(textos.contains("insert into GER_SESSAO_USUARIO       (ID,USUARIO, DTA_VALIDADE, NOME_APLICATIVO, "
                                    "EMPRESA, REVENDA, ID_BANCO) values (" +
                                    id + " , 5, SYSDATE + (1/24/60*30), 'pelmar', 3, 4, 123456)"))
            << textos.join("\n").toStdString();
        conexao.ClearRecorded();
        server.tmrSessoesTimer();
        textos.clear();
        for (const auto& r : conexao.RecordedStatements())
            textos << r.Text;
        EXPECT_EQ(
            textos,
            (QStringList{"update GER_SESSAO_USUARIO   set DTA_VALIDADE = SYSDATE + (1/24/60*30) where ID = " + id,
                         "select ULTIMA_ATUALIZACAO_SESSAO  from GER_EMPRESA  where EMPRESA = 1",
                         "update GER_EMPRESA  set ULTIMA_ATUALIZACAO_SESSAO = SYSDATE  where EMPRESA = 1",
                         "delete from GER_SESSAO_USUARIO  where DTA_VALIDADE < SYSDATE"}));
        conexao.ClearRecorded();
    }
    ASSERT_FALSE(conexao.RecordedStatements().isEmpty());
    EXPECT_TRUE(
        conexao.RecordedStatements().last().Text.startsWith("delete from GER_SESSAO_USUARIO  where ID = 57000"));
}

// The session ends while work holds a transaction open (a signal cut it short): the row goes in a transaction of
// its own and stays gone when that work is undone.
TEST_F(ConexaoFixture, TheSessionRowGoesOnItsOwnWhateverTheOpenTransaction) {
    dm->IncluiSessaoUsuario(1);
    ASSERT_GT(dm->RetornaIDSessaoUsuario(), 0);
    ASSERT_TRUE(dm->IniciaTransacao());
    ASSERT_TRUE(dm->ExecutaDML("update GER_USUARIO set NOME = 'Ana Maria' where USUARIO = 1"));
    dm->ExcluiSessaoUsuario();
    ASSERT_TRUE(dm->RollbackTransacao());
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_SESSAO_USUARIO"), 0);
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 1"), "Ana");
}

// The last resort of an end by signal: the statements kept ready run from another thread on a connection of
// their own, each in its own transaction, so a row another transaction holds keeps back only its own statement.
TEST_F(ConexaoFixture, TheLastResortEndsTheSessionBesideALockedRow) {
    dm->IncluiSessaoUsuario(2);
    const double id = dm->RetornaIDSessaoUsuario();
    ASSERT_GT(id, 0);
    ASSERT_TRUE(dm->ExecutaDML("update GER_USUARIO set IP = '10.0.0.5' where USUARIO = 2"));
    TFimSessao fim;
    fim.Prepara(*dm->SQLConnection,
                {ComandoApagaSessao(id), "update GER_USUARIO set IP = null where USUARIO = 2 and IP = '10.0.0.5'"});
    EXPECT_EQ(ComandoApagaSessao(-1), QString());

    dal::TSQLConnection outra;
    outra.DriverName = "Firebird";
    outra.Params << "Database=" + db_->path();
    auto valor = [&](const QString& sql) { return outra.Query(sql, {}).Rows.Rows[0].Values[0].toString(); };
    // The user's row is held by a transaction of this workstation, as the work of the held thread would.
    ASSERT_TRUE(dm->IniciaTransacao());
    ASSERT_TRUE(dm->ExecutaDML("update GER_USUARIO set NOME = NOME where USUARIO = 2"));
    std::thread ultimoRecurso([&] { fim.Executa(); });
    const QDeadlineTimer prazo(30000);
    while (valor("select count(*) from GER_SESSAO_USUARIO") != "0" && !prazo.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(valor("select count(*) from GER_SESSAO_USUARIO"), "0");
    EXPECT_EQ(valor("select IP from GER_USUARIO where USUARIO = 2"), "10.0.0.5");
    ASSERT_TRUE(dm->RollbackTransacao());
    ultimoRecurso.join();
    EXPECT_EQ(valor("select coalesce(IP, '-') from GER_USUARIO where USUARIO = 2"), "-");
    // Kept for one run only.
    fim.Executa();
}
