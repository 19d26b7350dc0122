// The remote-server proxy over the in-process transport, and the DML data set.
#include "connection/conexao_server_client.h"
#include "connection/dbx_transporte.h"
#include "connection/sql_dataset_tarnek.h"
#include "platform/data/data_packet.h"
#include "tests/connection/fixture.h"

using namespace cnx;
using namespace dal;

// Calls each proxy method once, in table order, and checks that the transport recorded that
// method's name and the expected number of parameters. All calls share one database, so later rows
// depend on earlier ones: ExecutaDML sets user 1's group to 11, and ExecutaSQLInteger then reads
// 11. RollbackTransacao is expected to fail right after ComitaTransacao.
TEST_F(ConexaoFixture, ProxyCommandsCarryTheMethodNameAndItsParametersInOrder) {
    TDBXConnectionEmProcesso transporte(dm->dmConexaoServer());
    TdmConexaoServerClient proxy(&transporte);
    // Named locals captured by reference stand in for the arguments that some calls need as
    // variables rather than literals.
    QString s = "GER_USUARIO";
    QString b, d, db, e;
    QByteArray bytes;
    int n = 0;
    TSQLDataSet* sds = nullptr;
    QVariant owner;
    struct {
        const char* metodo;
        int parametros; // with the result slot
        std::function<void()> chamada;
    } casos[] = {
        {"DSServerModuleCreate", 1, [&] { proxy.DSServerModuleCreate(nullptr); }},
        {"sdsPadraoBeforeOpen", 1, [&] { proxy.sdsPadraoBeforeOpen(nullptr); }},
        {"DSServerModuleDestroy", 1, [&] { proxy.DSServerModuleDestroy(nullptr); }},
        {"dspGravaRegistroGetTableName", 3, [&] { proxy.dspGravaRegistroGetTableName(nullptr, nullptr, s); }},
        {"tmrSessoesTimer", 1, [&] { proxy.tmrSessoesTimer(nullptr); }},
        {"SQLConnection1BeforeDisconnect", 1, [&] { proxy.SQLConnection1BeforeDisconnect(nullptr); }},
        {"SQLConnectionAfterConnect", 1, [&] { proxy.SQLConnectionAfterConnect(nullptr); }},
        {"sdsPadraoAfterOpen", 1, [&] { proxy.sdsPadraoAfterOpen(nullptr); }},
        {"sdsConsultaAfterOpen", 1, [&] { proxy.sdsConsultaAfterOpen(nullptr); }},
        {"RemoveListaConexao", 1, [&] { proxy.RemoveListaConexao(3); }},
        {"SQLConnection", 1, [&] { EXPECT_EQ(proxy.SQLConnection(), dm->SQLConnection); }},
        {"AtribuiConexao", 1, [&] { EXPECT_EQ(proxy.AtribuiConexao(), ""); }},
        {"ConectaBanco", 6, [&] { EXPECT_TRUE(proxy.ConectaBanco(true, b, d, db, e)); }},
        {"HabilitaMonitor", 1, [&] { proxy.HabilitaMonitor(false); }},
        {"MostraMonitor", 3, [&] { EXPECT_FALSE(proxy.MostraMonitor("../x", bytes)); }},
        {"EmTransacao", 1, [&] { EXPECT_FALSE(proxy.EmTransacao()); }},
        {"SetMensagemErro", 1, [&] { proxy.SetMensagemErro("m"); }},
        {"IncluiSessaoUsuario", 2, [&] { proxy.IncluiSessaoUsuario(1, "p"); }},
        {"RetornaIDSessaoUsuario", 1, [&] { EXPECT_GT(proxy.RetornaIDSessaoUsuario(), 0); }},
        {"ExecutaDML", 3,
         [&] { EXPECT_TRUE(proxy.ExecutaDML("update GER_USUARIO set GRUPO = 11 where USUARIO = 1", false)); }},
        {"ExecutaDMLParam", 2, [&] { EXPECT_FALSE(proxy.ExecutaDMLParam(sds)); }},
        {"ExecutaSQLString", 2,
         [&] { EXPECT_EQ(proxy.ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 1"), "Ana"); }},
        {"ExecutaSQLInteger", 2,
         [&] { EXPECT_EQ(proxy.ExecutaSQLInteger("select GRUPO from GER_USUARIO where USUARIO = 1"), 11); }},
        {"ExecutaSQLFloat", 2, [&] { EXPECT_EQ(proxy.ExecutaSQLFloat("select 1.5 from RDB$DATABASE"), 1.5); }},
        {"IniciaTransacao", 1, [&] { EXPECT_TRUE(proxy.IniciaTransacao()); }},
        {"ComitaTransacao", 1, [&] { EXPECT_TRUE(proxy.ComitaTransacao()); }},
        {"RollbackTransacao", 1, [&] { EXPECT_FALSE(proxy.RollbackTransacao()); }},
        {"GetMensagemErro", 1, [&] { EXPECT_FALSE(proxy.GetMensagemErro().isEmpty()); }},
        {"VerificaAtividadeCliente", 0, [&] { proxy.VerificaAtividadeCliente(); }},
        {"CriadmServer", 0, [&] { proxy.CriadmServer(); }},
        {"FechaSds", 1, [&] { proxy.FechaSds("sdsConsulta"); }},
        {"ApplyUpdatesMem", 5,
         [&] { EXPECT_TRUE(proxy.ApplyUpdatesMem(QVariant::fromValue(TDelta()), "GER_USUARIO", 0, "")); }},
        {"RetornaIDBD", 1, [&] { EXPECT_FALSE(proxy.RetornaIDBD().isEmpty()); }},
        {"SetChaveSdsConsulta", 1, [&] { proxy.SetChaveSdsConsulta(""); }},
        {"RetornaIDGeralBD", 1, [&] { EXPECT_GT(proxy.RetornaIDGeralBD(), 0); }},
        {"ExecutaDireto", 2, [&] { EXPECT_TRUE(proxy.ExecutaDireto("update GER_USUARIO set GRUPO = 12")); }},
        {"AS_ApplyUpdates", 6, [&] { proxy.AS_ApplyUpdates("dspAux", QVariant::fromValue(TDelta()), -1, n, &owner); }},
        {"AS_GetRecords", 8,
         [&] {
             // The record count comes back through n, and the result is a data packet whose field
             // list is read below.
             const QVariant p =
                 proxy.AS_GetRecords("dspAux", -1, n, 0, "select USUARIO from GER_USUARIO", nullptr, &owner);
             // The fixture holds two users, so the count returned through n is 2.
             EXPECT_EQ(n, 2);
             EXPECT_EQ(p.value<TDataPacket>().Fields.first().Name, "USUARIO");
         }},
        {"AS_DataRequest", 3, [&] { proxy.AS_DataRequest("dspAux", QVariant()); }},
        {"AS_GetProviderNames", 1,
         [&] { EXPECT_TRUE(proxy.AS_GetProviderNames().startsWith("dspConsulta,dspGravaRegistro,")); }},
        {"AS_GetParams", 3, [&] { proxy.AS_GetParams("dspFileTextReg", &owner); }},
        {"AS_RowRequest", 5, [&] { proxy.AS_RowRequest("dspAux", QVariant(), 0, &owner); }},
        {"AS_Execute", 4, [&] { proxy.AS_Execute("dspAux", "update GER_USUARIO set GRUPO = 13", nullptr, &owner); }},
    };
    // Pins the table size, so adding or removing a row also forces the prepared-command total
    // below to be updated.
    ASSERT_EQ(std::size(casos), 43u);
    for (const auto& c : casos) {
        c.chamada();
        // UltimoComando and UltimosParametros keep only the latest call, so they are checked right
        // after each one.
        EXPECT_EQ(transporte.UltimoComando, c.metodo);
        EXPECT_EQ(transporte.UltimosParametros.size(), c.parametros) << c.metodo;
    }
    // Each of the 43 distinct methods is prepared exactly once, so the total equals the table
    // size.
    EXPECT_EQ(transporte.ComandosPreparados, 43);
    // ExecutaDML wrote 11, ExecutaDireto 12, and AS_Execute 13 to every row, so a maximum of 13
    // shows the last write reached the database.
    EXPECT_EQ(dm->ExecutaSQLInteger("select max(GRUPO) from GER_USUARIO"), 13);
}

// A proxy built with false creates no commands. A repeated method is prepared only once, a null
// argument goes out as a parameter marked Nulo, and the proxy frees only the commands it created
// when it ends. A server module without a connection yields a null connection and failing DML.
TEST_F(ConexaoFixture, ProxyPreparesOnceSendsNullsAndFreesOnlyWhatItMade) {
    TDBXConnectionEmProcesso transporte(dm->dmConexaoServer());
    { TdmConexaoServerClient nada(&transporte, false); }
    EXPECT_EQ(transporte.ComandosCriados, 0);
    {
        TdmConexaoServerClient proxy(&transporte);
        proxy.ExecutaDML("update GER_USUARIO set GRUPO = 1", false);
        proxy.ExecutaDML("update GER_USUARIO set GRUPO = 2", false);
        // The second ExecutaDML reuses the command prepared by the first, so the count is 1, not
        // 2.
        EXPECT_EQ(transporte.ComandosPreparados, 1);
        proxy.DSServerModuleCreate(nullptr);
        EXPECT_TRUE(transporte.UltimosParametros[0].Nulo);
        // ExecutaDML and DSServerModuleCreate made one command each, so two stay alive until the
        // proxy leaves scope.
        EXPECT_EQ(transporte.ComandosVivos, 2);
    }
    // The proxy's destructor released both commands it made.
    EXPECT_EQ(transporte.ComandosVivos, 0);

    TdmConexaoServer semConexao(nullptr, nullptr, &sessao);
    TDBXConnectionEmProcesso outro(&semConexao);
    TdmConexaoServerClient proxy(&outro);
    EXPECT_EQ(proxy.SQLConnection(), nullptr);
    // With no connection, the delete returns false and the fixture's users stay in place.
    EXPECT_FALSE(proxy.ExecutaDML("delete from GER_USUARIO", false));
}

// The module's own DML data set is paired with its connection and provider. A standalone one runs
// statements directly once it has a connection, or through the server in tDataSnap mode. Failures
// there are thrown as EDatabaseError.
TEST_F(ConexaoFixture, DmlDataSetRunsStatementsOnEitherRoad) {
    // The connection module paired its own DML data set.
    EXPECT_EQ(dm->sdsTransacao->SQLConnection(), dm->SQLConnection);
    EXPECT_EQ(dm->sdsTransacao->Tecnologia(), tClientServer);
    // dspTransacao is the provider that the later Open reads through.
    EXPECT_EQ(dm->sdsTransacao->Provider(), dm->dmConexaoServer()->dspTransacao);

    TSQLDataSetTarnek sds;
    EXPECT_EQ(sds.Tecnologia(), tClientServer);
    sds.CommandText = "update GER_USUARIO set NOME = 'direto' where USUARIO = 1";
    // Without a connection, ExecSQL throws instead of returning false; FAIL catches the case where
    // it returns.
    try {
        sds.ExecSQL();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message, "SQLConnection property required for this operation");
    }
    sds.SetSQLConnection(dm->SQLConnection);
    EXPECT_TRUE(sds.ExecSQL());
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 1"), "direto");

    // In tDataSnap mode the statement goes through the server, and the update still lands on user
    // 2.
    sds.SetTecnologia(tDataSnap);
    sds.CommandText = "update GER_USUARIO set NOME = 'pelo servidor' where USUARIO = 2";
    EXPECT_TRUE(sds.ExecSQL());
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 2"), "pelo servidor");
    // A missing table makes the server road throw; the message equals the module's last error
    // text, which names the table.
    sds.CommandText = "update NENHUMA set A = 1";
    try {
        sds.ExecSQL();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message, dm->GetMensagemErro());
        EXPECT_TRUE(e.Message.contains("NENHUMA"));
    }
    EXPECT_TRUE(sds.findChildren<TSQLDataSet*>().isEmpty()); // nothing left behind

    // As a client data set it reads through its provider.
    dm->sdsTransacao->CommandText = "select USUARIO from GER_USUARIO order by USUARIO";
    // Open reads through dspTransacao; the fixture's two users give a RecordCount of 2.
    dm->sdsTransacao->Open();
    EXPECT_EQ(dm->sdsTransacao->RecordCount(), 2);
}
