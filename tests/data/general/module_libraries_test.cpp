// The module libraries: life cycle, binding at load and at first call, and what the stand-ins answer.
#include <QFile>

#include "data/general/dm_geral_server.h"
#include "tests/data/general/fixture.h"
#include "platform/rtl/sysutils.h"
#include "tests/support/test_database.h"

namespace {

// Records the JSON text of each argument it is called with and answers false.
struct Capturador : TDBXCallback {
    QStringList textos;
    TJSONValue Execute(const TJSONValue& Arg) override {
        textos << JSONText(Arg);
        return TJSONValue(false);
    }
};

// A folder holding copies of the build's libraries under other names (or none).
struct PastaBibliotecas {
    QTemporaryDir pasta;
    void Copia(const QString& de, const QString& para) {
        // Copies a built library under another library's name, so loading that name finds the
        // wrong exports.
        ASSERT_TRUE(QFile::copy(testsupport::binDir() + "/lib" + de + ".so", pasta.filePath("lib" + para + ".so")));
    }
};

}  // namespace

class Bibliotecas : public GeralFixture {
protected:
    void SetUp() override {
        // Reading each diary here drops entries from earlier tests; Diario returns what was logged
        // since the last read.
        GeralFixture::SetUp();
        Diario("ZqGeral01", "Geral01");
        Diario("ZqPecas01", "Pecas01");
    }
    void TearDown() override {
        // The refusal test's version overrides are removed even if it stops partway.
        qunsetenv("ZQGERAL01_VERSOES");
        qunsetenv("ZQPECAS01_VERSOES");
        GeralFixture::TearDown();
    }
};

TEST_F(Bibliotecas, CriadmServerStartsBothLibrariesAndDestroyEndsBoth) {
    {
        TdmGeralServer server(nullptr, conexao->SQLConnection);
        QString versao;
        // The version given back is the general library's, and the session id stays 0.
        EXPECT_TRUE(server.CriadmServer(versao));
        EXPECT_EQ(versao, "3.03.0001");
        EXPECT_EQ(server.iPvIDSessao, 0);
        EXPECT_EQ(Diario("ZqGeral01", "Geral01"), QStringList{"Inicializa 0 3.03U01"});
        EXPECT_EQ(Diario("ZqPecas01", "Pecas01"), QStringList{"Inicializa 0 3.03U01"});
    }
    // Leaving the block destroys the server, which finalises both libraries.
    EXPECT_EQ(Diario("ZqGeral01", "Geral01"), QStringList{"Finaliza 0"});
    EXPECT_EQ(Diario("ZqPecas01", "Pecas01"), QStringList{"Finaliza 0"});
}

TEST_F(Bibliotecas, RefusalGivesTheVersionsAndStopsAtTheRefusingLibrary) {
    struct Caso {
        const char* variavel;
        bool pecasChamada;
        const char* versao;
    } casos[] = {
        {"ZQGERAL01_VERSOES", false, "3.03.0001"},
        {"ZQPECAS01_VERSOES", true, "3.03.0001 e ZqPecas01.dll 3.03.0001"},
    };
    for (const Caso& c : casos) {
        qputenv(c.variavel, "9.99");
        TdmGeralServer server(nullptr, conexao->SQLConnection);
        QString versao;
        EXPECT_FALSE(server.CriadmServer(versao)) << c.variavel;
        EXPECT_EQ(versao, c.versao);
        EXPECT_EQ(Diario("ZqPecas01", "Pecas01").contains("Inicializa 0 3.03U01"), c.pecasChamada) << c.variavel;
        qunsetenv(c.variavel);
    }
}

// A failing first finalisation (a session the general library no longer knows) does not skip the second.
TEST_F(Bibliotecas, FailingFirstFinalisationStillFinalisesTheSecond) {
    {
        TdmGeralServer server(nullptr, conexao->SQLConnection);
        QString versao;
        ASSERT_TRUE(server.CriadmServer(versao));
        // Finalising session 0 by hand means the destructor's finalisation of the general library
        // fails, as the second direct call shows.
        ZqGeral01().Biblioteca->Finaliza(0);
        EXPECT_THROW(ZqGeral01().Biblioteca->Finaliza(0), rtl::Exception);
        // The diary is emptied so that only the destructor's entry can appear.
        Diario("ZqPecas01", "Pecas01");
    }
    EXPECT_EQ(Diario("ZqPecas01", "Pecas01"), QStringList{"Finaliza 0"});
}

TEST_F(Bibliotecas, EachOperationHandsTheSessionOverFirst) {
    Executa({"delete from GER_NUMERADOR"});
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    QString versao;
    ASSERT_TRUE(server.CriadmServer(versao));
    Diario("ZqGeral01", "Geral01");
    server.BuscaProximoNumero(1, 1, "CAC_CONTATO", "CONTATO", nullptr, 1);
    server.DataHoraBD(false, true);
    // Each operation is preceded by AtualizaTAplicacao for session 0.
    EXPECT_EQ(Diario("ZqGeral01", "Geral01"),
              QStringList({"AtualizaTAplicacao 0", "BuscaProximoNumero 0", "AtualizaTAplicacao 0", "DataHoraBD 0"}));
}

TEST_F(Bibliotecas, MissingLibrariesAndFunctionsRaiseNamingThem) {
    PastaBibliotecas vazia;
    SetModuleLibraryFolder(vazia.pasta.path());
    try {
        ZqGeral01();
        FAIL() << "no error";
    } catch (const os::ELibraryError& e) {
        EXPECT_TRUE(e.Message.contains(vazia.pasta.filePath("libZqGeral01.so"))) << e.Message.toStdString();
    }

    // The general library binds its start-up functions at load; the parts library at the first call.
    PastaBibliotecas trocadas;
    // The CRM library lacks the exports of both: the general library fails at load, while the
    // parts library loads and fails only when a function is first called.
    trocadas.Copia("ZqCRM01", "ZqGeral01");
    trocadas.Copia("ZqCRM01", "ZqPecas01");
    SetModuleLibraryFolder(trocadas.pasta.path());
    try {
        ZqGeral01();
        FAIL() << "no error";
    } catch (const os::ELibraryError& e) {
        EXPECT_TRUE(e.Message.contains("DLL_InicializaGeral01")) << e.Message.toStdString();
    }
    const TZqPecas01& pecas = ZqPecas01();
    try {
        pecas.MovimentaItemCon(conexao->SQLConnection, 1, 1, 1, "ORCADA", "OFICINA", 1, true, 0);
        FAIL() << "no error";
    } catch (const os::ELibraryError& e) {
        EXPECT_EQ(e.Message, "Function DLL_MovimentaItemCon not found in library " + trocadas.pasta.filePath("libZqPecas01.so"));
    }
}

// Numbers come from GER_NUMERADOR: the number before the increment; the first use starts at 1.
TEST_F(Bibliotecas, NumberingOnGerNumerador) {
    Executa({"delete from GER_NUMERADOR"});
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    struct Passo {
        const char* tabela;
        const char* campo;
        int incremento;
        int esperado;
    } passos[] = {
        {"CAC_CONTATO", "CONTATO", 1, 1}, {"CAC_CONTATO", "CONTATO", 1, 2}, {"CAC_CONTATO", "CONTATO", 5, 3},
        {"CAC_CONTATO", "CONTATO", 1, 8}, {"OFI_PECA_OS", "CONTATO", 1, 1}, {"CAC_CONTATO", "OUTRO", 2, 1},
    };
    // Trace: 1, then 2; an increment of 5 returns 3 and moves the counter to 8; the next call
    // returns 8 and leaves 9. Another table, another field or another company starts again at 1.
    for (const Passo& p : passos)
        EXPECT_EQ(server.BuscaProximoNumero(1, 1, p.tabela, p.campo, nullptr, p.incremento), p.esperado) << p.tabela << p.campo;
    EXPECT_EQ(server.BuscaProximoNumero(2, 1, "CAC_CONTATO", "CONTATO", nullptr, 1), 1);  // another company
    EXPECT_EQ(Valor("select PROXIMO_NUMERO from GER_NUMERADOR where EMPRESA = 1 and TABELA = 'CAC_CONTATO' and NUMERADOR = 'CONTATO'"),
              "9");

    // Inside the caller's transaction: a rollback gives the number back.
    ASSERT_TRUE(conexao->IniciaTransacao());
    // The number taken inside the transaction is handed out again after the rollback.
    EXPECT_EQ(server.BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, "CAC_CONTATO", "CONTATO", 1), 9);
    ASSERT_TRUE(conexao->RollbackTransacao());
    EXPECT_EQ(server.BuscaProximoNumeroTran(conexao->SQLConnection, 1, 1, "CAC_CONTATO", "CONTATO", 1), 9);

    // A failure is told through the sink and answered with -1; nothing is left half-written.
    Capturador cb;
    // The 70-character table name makes the lookup fail. The failure reaches the callback as a
    // single text starting with mtError#$#.
    EXPECT_EQ(server.BuscaProximoNumero(1, 1, QString(70, 'T'), "CONTATO", &cb, 1), -1);
    ASSERT_EQ(cb.textos.size(), 1);
    EXPECT_TRUE(cb.textos[0].startsWith("mtError#$#Não foi possível buscar o próximo número de " + QString(70, 'T')));
    // Four counter rows (three for company 1, one for company 2); the failed lookup added none.
    EXPECT_EQ(Valor("select count(*) from GER_NUMERADOR"), "4");
}

TEST_F(Bibliotecas, ClockMessagesAndStock) {
    Executa({"delete from GER_MENSAGEM", "delete from PEC_ITEM_REVENDA", "delete from PEC_ITEM_ESTOQUE",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_CUSTO) values (1, 50, 12.5)",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_ORCADA, CUS_ULT_COMPRA) values (1, 1, 50, 2, 10.25)"});
    TdmGeralServer server(nullptr, conexao->SQLConnection);
    aplicacao->SetQtdHorasDifServidor(3);
    const rtl::TDateTime local = rtl::StrToDateTime(server.DataHoraBD(false, false));
    const rtl::TDateTime fuso = rtl::StrToDateTime(server.DataHoraBD(false, true));
    // A 3-hour difference expressed in days, with a tolerance of 2 seconds.
    EXPECT_NEAR(fuso - local, 3 / 24.0, 2 / 86400.0);
    const rtl::TDateTime banco = rtl::StrToDateTime(server.DataHoraBD(true, false));
    EXPECT_NEAR(banco, rtl::StrToDateTime(Valor("select CURRENT_TIMESTAMP from GER_DBVERSAO")), 2 / 86400.0);

    server.GravaMensagem(1, 2, "Assunto", "Primeira");
    server.GravaMensagem(1, 2, "Assunto", "Segunda");
    EXPECT_EQ(Valor("select count(*) from GER_MENSAGEM where USUARIO_ORIGEM = 1 and USUARIO_DESTINO = 2 and SITUACAO = 'N'"), "2");
    // A 61-character subject is rejected by the database and raised as EDatabaseError.
    EXPECT_THROW(server.GravaMensagem(1, 2, QString(61, 'a'), "longo"), rtl::EDatabaseError);

    ZqPecas01().Biblioteca->AtualizaTAplicacao(aplicacao.get(), conexao->SQLConnection, 0);
    const auto& pecas = ZqPecas01();
    // QTD_ORCADA goes from 2 to 5 and the new value is returned. A field other than a quantity, or
    // an item with no dealer row (51), gives -1.
    EXPECT_DOUBLE_EQ(pecas.MovimentaItemCon(conexao->SQLConnection, 1, 1, 50, "ORCADA", "OFICINA", 3, true, 0), 5);
    EXPECT_DOUBLE_EQ(pecas.MovimentaItemCon(conexao->SQLConnection, 1, 1, 50, "PRECO_CUSTO", "OFICINA", 3, true, 0), -1);
    EXPECT_DOUBLE_EQ(pecas.MovimentaItemCon(conexao->SQLConnection, 1, 1, 51, "ORCADA", "OFICINA", 3, true, 0), -1);
    EXPECT_EQ(Valor("select QTD_ORCADA from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 50"), "5");

    const auto& geral = ZqGeral01();
    geral.Biblioteca->AtualizaTAplicacao(aplicacao.get(), conexao->SQLConnection, 0);
    // The replacement cost is the last purchase cost (10.25), not PRECO_CUSTO (12.5).
    EXPECT_DOUBLE_EQ(geral.CalculaCustoReposicao(1, 1, 50, 0), 10.25);

    ZqCRM01().Biblioteca->AtualizaTAplicacao(aplicacao.get(), conexao->SQLConnection, 0);
    EXPECT_EQ(ZqCRM01().BuscaUsuarioResgateCRM01(1, 1, 7, 0), 7);
}
