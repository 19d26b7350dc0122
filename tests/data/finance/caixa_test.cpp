// The cash-box title writer: the open and inactive checks, the title's dates, direction, value and history, the
// gate release of a sale, the accounting posting, the carry into later balances of a closed day; the statements
// of one posting as the trace shows them and as the other database kinds get them; all-or-nothing.
#include <QRegularExpression>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

namespace {

const QStringList kSaldosIniciais{"1 4 500.00", "1 5 600.00", "2 4 1000.00", "2 5 1100.00", "2 7 1200.00", "4 4 0.00"};

QString Erro2069(const char* caixa) {
    return QString("mtError#$#[Erro 2069] Operação que envolve Caixa. Caixa [%1] tem que estar aberto.").arg(caixa);
}

} // namespace

class Caixa : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("caixa");
    }

    struct Lancamento {
        const char* tipo;
        int operacao;
        int contador; // the condition row the posting is made from
        const char* testa = "S";
        int usuario = 7;
        bool contabil = false;
    };
    struct Resultado {
        bool ok;
        QStringList titulos, historicos, saldos, mensagens;
        int portarias;
    };

    // The routine as its callers run it: positioned on the condition (and on a cancellation, the launched cash
    // title 90), inside the call; read, then rolled back by the caller's transaction around it.
    void GravaTitulo(TModuloAberto& m, const Lancamento& l) {
        if (QString(l.tipo) == "C")
            m.AbreCopia(m.sdsTitulosLancados, m.cdsTitulosLancados,
                        "select TIPO, VAL_TITULO, PAGAR_RECEBER, CAIXA from FIN_TITULO where TITULO = 90");
        ASSERT_TRUE(m.cdsCondicoesNota->Locate("CONTADOR", l.contador));
        m.GravaTituloCaixa(1, 1, l.operacao, "INTERBASE", QChar(l.tipo[0]), 'N', callback.get(), -1, l.contabil,
                           l.testa);
    }
    Resultado Lanca(const Lancamento& l) {
        conexao->SQLConnection->StartTransaction();
        aplicacao->SetUsuario(l.usuario);
        mensagens.clear();
        Resultado r;
        r.ok = NaChamada(
            l.tipo, l.operacao, [&](TModuloAberto& m) { GravaTitulo(m, l); }, l.testa);
        r.titulos = Linhas(
            "select PAGAR_RECEBER || ' ' || VAL_TITULO || ' caixa ' || coalesce(cast(CAIXA as varchar(5)), '-') || ' '"
            " || cast(cast(DTA_EMISSAO as date) as varchar(10)) || ' ' || cast(cast(DTA_VENCIMENTO as date) as"
            " varchar(10)) || ' ' || cast(cast(DTA_CONTABIL as date) as varchar(10)) || ' base ' || BASE_PCC"
            " from FIN_TITULO where TIPO = 'CX' and TITULO <> 90");
        r.historicos = Linhas("select HISTORICO from FIN_TITULO where TIPO = 'CX' and TITULO <> 90");
        r.saldos.clear();
        for (const QString& s : Linhas("select CAIXA || ' ' || extract(day from DTA_SALDO) || ' ' || VAL_SALDO"
                                       " from FIN_SALDO_CAIXA order by CAIXA, DTA_SALDO"))
            if (!kSaldosIniciais.contains(s)) r.saldos << s;
        r.portarias = Valor("select count(*) from GER_PORTARIA").toInt();
        r.mensagens = mensagens;
        conexao->SQLConnection->Rollback();
        aplicacao->SetUsuario(7);
        return r;
    }
};

TEST_F(Caixa, PostingsByKindCheckAndCashDay) {
    const QString notas = "Ref. Nota(s) Fiscal(is): 9001 9002 Cliente: Transportes D'Avila Ltda";
    struct Caso {
        const char* nome;
        Lancamento l;
        bool ok;
        QStringList titulos, saldos, mensagens;
        int portarias;
        QStringList historicos{};
    } casos[] = {
        // A sale into box 2's closed day (not operational; user 7 holds 270): invoice dates, later balances up.
        {"closed day accepted",
         {"N", 4001, 1},
         true,
         {"R 100.00 caixa 2 2016-03-04 2016-03-04 2016-03-04 base 50.00"},
         {"2 5 1200.00", "2 7 1300.00"},
         {},
         1,
         {notas}},
        {"no open check",
         {"N", 4001, 1, "N"},
         true,
         {"R 100.00 caixa 2 2016-03-05 2016-03-05 2016-03-05 base 50.00"},
         {},
         {},
         1},
        {"entry invoice",
         {"N", 4002, 1},
         true,
         {"P 80.00 caixa 2 2016-03-04 2016-03-04 2016-03-04 base 0.00"},
         {"2 5 1020.00", "2 7 1120.00"},
         {},
         0,
         {"Ref. Nota(s) Fiscal(is): 9003 Cliente: Auto Pecas Sem Cadastro"}},
        {"closed day without 270", {"N", 4002, 1, "S", 8}, false, {}, {}, {Erro2069("2")}, 0},
        {"closed day of an operational box", {"N", 4001, 2}, false, {}, {}, {Erro2069("1")}, 0},
        {"no cash box", {"N", 4001, 3}, false, {}, {}, {Erro2069("")}, 0},
        // Inactive but open: told, the title still written, nothing after it.
        {"inactive box",
         {"N", 4001, 4},
         false,
         {"R 10.00 caixa 4 2016-03-04 2016-03-04 2016-03-04 base 5.00"},
         {},
         {"mtError#$#[Erro 2638] Caixa [4] está desativado."},
         0},
        {"parts department",
         {"N", 4003, 1},
         true,
         {"R 30.00 caixa 1 2016-03-05 2016-03-05 2016-03-05 base 0.00"},
         {},
         {},
         0,
         {"Ref. Nota(s) Fiscal(is): 9004 Cliente: JOAO D'ARC"}},
        // The reverse of cash title 90 (box 2) from a condition row of box 1: the title's box, the processing
        // date, the other direction, the title's value.
        {"cancellation",
         {"C", 4001, 2, ""},
         true,
         {"P 100.00 caixa 2 2016-03-05 2016-03-05 2016-03-05 base 50.00"},
         {},
         {},
         1,
         {"Ref. Cancelamento Nota(s) Fiscal(is): 9001 9002 Cliente: Transportes D'Avila Ltda"}},
        {"cross reference missing",
         {"N", 4001, 1, "S", 7, true},
         false,
         {},
         {},
         {"mtError#$#Referência cruzada não cadastrada\npara inclusão de título \nRevenda      : 1\n"
          "Tipo Lcto    : CX - Caixa\nOperação     : LC - Lançamento\nTipo Cobrança: C\nCaixa        : 2\n"
          "Banco        : Null\nOrigem       : 1"},
         0},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const Resultado r = Lanca(c.l);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.titulos, c.titulos);
        EXPECT_EQ(r.saldos, c.saldos);
        EXPECT_EQ(r.mensagens, c.mensagens);
        EXPECT_EQ(r.portarias, c.portarias);
        if (!c.historicos.isEmpty()) EXPECT_EQ(r.historicos, c.historicos);
    }
}

TEST_F(Caixa, AccountingPostingKindFollowsTheAutomaticDevolutionKind) {
    EXPECT_EQ(Modulo<TModuloAberto>().BuscaTipoDevolucaoAutomatica(1, 1), 1);
    EXPECT_EQ(Modulo<TModuloAberto>().BuscaTipoDevolucaoAutomatica(1, 9), 1); // no parameter row
    for (const char* tipo : {"1", "2"}) {
        SCOPED_TRACE(tipo);
        Executa({QString("update FIN_PARAMETRO set TIPO_DEVOLUCAO_AUTOMATICA = %1 where REVENDA = 1").arg(tipo)});
        Diario("ZqIntegracaoContabil01", "IntegracaoContabil01");
        const Resultado r = Lanca({"N", 4003, 1, "S", 7, true});
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(r.titulos.size(), 1);
        QStringList lancamentos = Diario("ZqIntegracaoContabil01", "IntegracaoContabil01")
                                      .filter(QRegularExpression("^LancaContabilidade [A-Z] "));
        ASSERT_EQ(lancamentos.size(), 1) << lancamentos.join("\n").toStdString();
        EXPECT_TRUE(lancamentos.first().startsWith(
            QString("LancaContabilidade %1 1 1 7403 7403 7 null 0 0  0 ").arg(QString(tipo) == "2" ? "A" : "L")))
            << lancamentos.first().toStdString();
    }
}

// One posting into a closed day with the accounting integration, its dealer posting under dealer 5: the
// statements the connection runs, then the rows written.
TEST_F(Caixa, StatementsOfAClosedDayPostingAsTheTraceShowsThem) {
    Executa({"update GER_REVENDA set REVENDA_INTEGRACAO_CONTABIL = 5 where EMPRESA = 1 and REVENDA = 1",
             "insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA,"
             " BANCO, ORIGEM) values (1, 5, 530, 'CX', 'LC', 'C', 2, null, 1)"});
    QStringList rastro;
    EXPECT_TRUE(NaChamada("N", 4001, [&](TModuloAberto& m) {
        ASSERT_TRUE(m.cdsCondicoesNota->Locate("CONTADOR", 1));
        const int id = conexao->SQLConnection->AddTraceListener([&](const QString& t) { rastro << t; });
        m.GravaTituloCaixa(1, 1, 4001, "INTERBASE", 'N', 'N', callback.get(), -1, true, "S");
        conexao->SQLConnection->RemoveTraceListener(id);
    }));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    // The neighbours' own statements (numbering, function rights, the accounting library) are theirs.
    QStringList proprios;
    for (const QString& t : rastro)
        if (!t.contains("GER_NUMERADOR") && !t.contains("GER_FUNCAO_USUARIO") && !t.contains("CTB_")) proprios << t;
    EXPECT_TRUE(ConfereGolden("caixa_rastro", proprios, false));
    EXPECT_TRUE(ConfereRetrato("caixa_dia_encerrado"));
}

// On the kinds that cannot run here the insert and the balance update carry the kind's date literals.
TEST_F(Caixa, OtherDatabaseKindsGetTheirDateLiterals) {
    for (auto [banco, tipo] : {std::pair{"ORACLE", dal::dkOracle}, {"SQLSERVER", dal::dkSQLServer}}) {
        SCOPED_TRACE(banco);
        auto gravadora = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        gravadora->SQLConnection->SetDatabaseKind(tipo);
        gravadora->SQLConnection->SetRecording(true);
        gravadora->SQLConnection->AddCannedResult("DIA_ENCERRADO", {{"DIA_ENCERRADO", "OPERACIONAL"}, {{"S", "N"}}});
        gravadora->SQLConnection->AddCannedResult("PROXIMO_NUMERO", {{"PROXIMO_NUMERO"}, {{qlonglong(41)}}});
        gravadora->SQLConnection->AddCannedResult("from GER_DEPARTAMENTO", {{"IDENTIFICACAO"}, {{"O"}}});
        conexao->SQLConnection->StartTransaction();
        EXPECT_TRUE(NaChamada("N", 4001, [&](TModuloAberto& m) {
            ASSERT_TRUE(m.cdsCondicoesNota->Locate("CONTADOR", 1));
            aplicacao->SetBancoDados(banco);
            m.ConectaDataSets(gravadora->SQLConnection);
            m.GravaTituloCaixa(1, 1, 4001, banco, 'N', 'N', callback.get(), -1, false, "S");
            m.ConectaDataSets(conexao->SQLConnection);
            aplicacao->SetBancoDados("INTERBASE");
        }));
        conexao->SQLConnection->Rollback();
        QStringList textos;
        for (const auto& s : gravadora->SQLConnection->RecordedStatements())
            if (s.Text.contains("FIN_TITULO (") || s.Text.contains("update FIN_SALDO_CAIXA") ||
                s.Text.contains("GER_PORTARIA ("))
                textos << s.Text;
        EXPECT_TRUE(ConfereGolden(QString("caixa_%1").arg(QString(banco).toLower()), textos, false));
    }
}

// A gate release the database refuses leaves the writer: the call's transaction is rolled back (no cash title),
// the caller gets the error, and the module serves the next call.
TEST_F(Caixa, RefusedGateReleaseRollsTheCallBackAndTheModuleGoesOn) {
    InjetaFalha("GER_PORTARIA", "1 = 1");
    auto grava = [&](TModuloAberto& m) { GravaTitulo(m, {"N", 4001, 1}); };
    try {
        NaChamada("N", 4001, grava);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("Falha injetada pelo teste")) << e.Message.toStdString();
    }
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
    EXPECT_EQ(Valor("select count(*) from FIN_TITULO where TIPO = 'CX'"), "1");
    EXPECT_EQ(Valor("select VAL_SALDO from FIN_SALDO_CAIXA where CAIXA = 2 and DTA_SALDO = '2016-03-07'"), "1200");

    Executa({"drop trigger TST_FALHA_GER_PORTARIA"});
    EXPECT_TRUE(NaChamada("N", 4001, grava));
    EXPECT_EQ(Valor("select count(*) from FIN_TITULO where TIPO = 'CX'"), "2");
    EXPECT_EQ(Valor("select count(*) from GER_PORTARIA"), "1");
}
