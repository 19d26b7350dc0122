// Expense approval levels of the billing module pair: approvers by limit and policy, the approval requests by
// internal mail (pauses counted by an injected sleeper that moves an injected clock), the recorded approvals.
#include <QDateTime>
#include <algorithm>

#include "platform/os/sleeper.h"
#include "platform/rtl/clock.h"
#include "tests/data/billing/faturamento_fixture.h"

namespace {

const QString kSemPolitica =
    "A revenda não possui política de alçadas cadastrada ou não possui usuários vínculados aos cargos informados "
    "na política de alçadas.";

QStringList Ordenada(const QString& lista) {
    QStringList l = lista.split(';', Qt::SkipEmptyParts);
    std::sort(l.begin(), l.end());
    return l;
}

class AlcadasTest : public FaturamentoTest {
protected:
    void SetUp() override {
        FaturamentoTest::SetUp();
        if (HasFatalFailure()) return;
        Limpa();
        Executa({
                 // Dealers 1 and 2: limits 1000 / 5000 / 10000 on cost centre 40.
                 "insert into FAT_ALCADAS values (1, 1, 1000, 5000, 10000)",
                 "insert into FAT_ALCADAS values (1, 2, 1000, 5000, 10000)",
                 // Position 92 acts through its substitute 93.
                 "insert into CAC_CARGO values (1, 91, null, 'GERENTE')",
                 "insert into CAC_CARGO values (1, 92, 93, 'DIRETOR')", "insert into CAC_CARGO values (1, 93, null, 'VICE')",
                 "insert into CAC_CARGO values (1, 94, null, 'PRESIDENTE')",
                 "insert into FAT_POLITICA_ALCADAS values (1, 1, 40, 1, 91)",
                 "insert into FAT_POLITICA_ALCADAS values (1, 1, 40, 2, 92)",
                 "insert into FAT_POLITICA_ALCADAS values (1, 1, 40, 3, 94)",
                 "insert into FAT_POLITICA_ALCADAS values (1, 2, 40, 1, 91)",
                 "insert into GER_USUARIO (USUARIO, CARGO) values (501, 91)",
                 "insert into GER_USUARIO (USUARIO, CARGO) values (502, 92)",
                 "insert into GER_USUARIO (USUARIO, CARGO) values (503, 93)",
                 "insert into GER_USUARIO (USUARIO, CARGO) values (504, 94)",
                 "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, DESCRICAO) "
                 "values (1, 1, 77, 'PNEUS D''AGUA')"});
    }

    void TearDown() override {
        if (gatilho) Executa({"drop trigger TST_FALHA_MENSAGEM"});
        Limpa(); // other tests of the program count these tables' rows
        FaturamentoTest::TearDown();
    }

    void Limpa() {
        Executa({"delete from FAT_ALCADAS", "delete from FAT_POLITICA_ALCADAS", "delete from CAC_CARGO",
                 "delete from GER_USUARIO where USUARIO >= 500", "delete from GER_MENSAGEM",
                 "delete from FAT_PROCESSO_DESPESA", "delete from FAT_PROCESSO_DESPESA_RATEIO",
                 "delete from FAT_PROCESSO_DESPESA_APROVADOR", "delete from CTB_REL_CCUSTO_DEPTO"});
    }

    // Every request message, in stamp order, as "to stamp text".
    QStringList Solicitacoes() {
        const dal::TQueryResult r = Conexao()->Query(
            "select USUARIO_DESTINO, DTA_MENSAGEM, USUARIO_ORIGEM, ASSUNTO, MENSAGEM, SITUACAO from GER_MENSAGEM "
            "order by DTA_MENSAGEM, USUARIO_DESTINO",
            dal::TParams());
        QStringList linhas;
        for (const auto& row : r.Rows.Rows) {
            EXPECT_EQ(row.Values.value(2).toInt(), 7);
            EXPECT_EQ(row.Values.value(3).toString(), QString("SOLICITAÇÃO DE APROVAÇÃO DE DESPESA"));
            EXPECT_EQ(row.Values.value(5).toString(), QString("N"));
            linhas << row.Values.value(0).toString() + " " +
                          row.Values.value(1).toDateTime().toString("hh:mm:ss") + " " + row.Values.value(4).toString();
        }
        return linhas;
    }

    // The allocation lines of process 77, as the screen's data set holds them.
    dal::TClientDataSet* Linhas() {
        Abre(Fat().cdsDespesaRateio, {{"EMPRESA", 1}, {"REVENDA", 1}, {"NRO_PROCESSO", 77}});
        return Fat().cdsDespesaRateio;
    }

    QStringList Aprovacoes() {
        const dal::TQueryResult r = Conexao()->Query(
            "select SEQUENCIA, USUARIO_APROV, REVENDA_CENTRO_CUSTO, APROVADO from FAT_PROCESSO_DESPESA_APROVADOR "
            "order by SEQUENCIA, USUARIO_APROV, REVENDA_CENTRO_CUSTO",
            dal::TParams());
        QStringList linhas;
        for (const auto& row : r.Rows.Rows)
            linhas << QStringList{row.Values.value(0).toString(), row.Values.value(1).toString(),
                                  row.Values.value(2).toString(), row.Values.value(3).toString()}
                          .join(' ');
        return linhas;
    }

    // Each pause moves the clock on by its length.
    bool gatilho = false;  // the failing trigger is in place
    QDateTime agora{QDate(2024, 3, 15), QTime(10, 0, 0)};
    QList<int> pausas;
    rtl::ScopedClock relogio{[this] { return agora; }};
    os::ScopedSleeper dorminhoco{[this](int ms) {
        pausas << ms;
        agora = agora.addMSecs(ms);
    }};
};

TEST_F(AlcadasTest, LevelBoundsAreInclusiveAndASubstituteActsForItsPosition) {
    struct {
        double valor;
        bool valida;
        QStringList usuarios;
    } casos[] = {
        {1000, true, {"501", "503", "504"}}, {1000, false, {"501"}}, {1000.01, true, {"503", "504"}},
        {1000.01, false, {"503"}},           {10000, true, {"504"}}, {10000, false, {"504"}},
        {10000.01, true, {}},                {10000.01, false, {}},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Ordenada(Fat().BuscaUsuarioPorAlcada(1, 1, 40, c.valor, c.valida)), c.usuarios)
            << c.valor << " " << c.valida;
    EXPECT_EQ(Fat().BuscaUsuarioPorAlcada(1, 3, 40, 10, true), "");   // no limits row
    EXPECT_EQ(Fat().BuscaUsuarioPorAlcada(1, 1, 41, 10, true), "");   // no policy
}

TEST_F(AlcadasTest, AllApproveOnlyWhenEveryRequiredApproverSaidYes) {
    EXPECT_TRUE(Fat().TodosUsuariosAprovaram(1, 1, 40, 77, 10000.01)); // above the last level: nobody required
    EXPECT_FALSE(Fat().TodosUsuariosAprovaram(1, 1, 40, 77, 1000.01));
    Fat().GravaAprovadores(1, 1, 77, 40, 1, 503, 1, "S");
    EXPECT_FALSE(Fat().TodosUsuariosAprovaram(1, 1, 40, 77, 1000.01));
    Fat().GravaAprovadores(1, 1, 77, 40, 1, 504, 1, "");
    Fat().GravaAprovadores(1, 1, 77, 40, 1, 504, 1, "S");
    EXPECT_TRUE(Fat().TodosUsuariosAprovaram(1, 1, 40, 77, 1000.01));
    EXPECT_EQ(Aprovacoes(), (QStringList{"1 503 1 S", "1 504 1 S"}));
}

TEST_F(AlcadasTest, LinesAskTheirApproversWithPausesAndFullApprovalRows) {
    Executa({"insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 77, 40, 800, 1, null, 1, null, null)",
             "insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 77, 40, 1500.5, 2, null, 2, null, null)",
             "insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 77, 41, 900, 3, null, 1, null, null)",
             // A row of the same line and approver under another cost-centre dealer stays as it is.
             "insert into FAT_PROCESSO_DESPESA_APROVADOR values (1, 1, 77, 40, 1, 501, 9, 'S')"});
    const QString avisos = Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 0, 77, -1, 0, true);
    // Line 2 is on dealer 2's policy (level 1 only, 1500.50 above it); line 3's cost centre has no policy.
    EXPECT_EQ(avisos, kSemPolitica + "\r\n" + kSemPolitica);
    EXPECT_EQ(Solicitacoes(), QStringList{"501 10:00:00 SOLICITAÇÃO: 77 - PNEUS D'AGUA VALOR: 800,00"});
    EXPECT_EQ(pausas, QList<int>{1000});
    EXPECT_EQ(Aprovacoes(), QStringList{"1 501 9 S"});
}

TEST_F(AlcadasTest, TwoLinesWithTheSameApproverGiveTwoMessagesOneSecondApart) {
    Executa({"insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 77, 40, 800, 1, null, 1, null, null)",
             "insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 77, 40, 1234567.5, 2, null, 2, null, null)",
             "update FAT_ALCADAS set ALCADA_1 = 2000000 where REVENDA = 2"});
    EXPECT_EQ(Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 0, 77, -1, 0, true), "");
    EXPECT_EQ(Solicitacoes(), (QStringList{"501 10:00:00 SOLICITAÇÃO: 77 - PNEUS D'AGUA VALOR: 800,00",
                                        "501 10:00:01 SOLICITAÇÃO: 77 - PNEUS D'AGUA VALOR: 1.234.567,50"}));
    EXPECT_EQ(pausas, (QList<int>{1000, 1000}));
    EXPECT_EQ(Aprovacoes(), (QStringList{"1 501 1 ", "2 501 2 "}));
}

TEST_F(AlcadasTest, DepartmentCases) {
    // A fixed authoriser: one message to that user, no line.
    Executa({"update FAT_PROCESSO_DESPESA set USUARIO_AUTORIZANTE = 600"});
    EXPECT_EQ(Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 5, 77, -1, 2500, true), "");
    EXPECT_EQ(Solicitacoes(), QStringList{"600 10:00:00 SOLICITAÇÃO: 77 - PNEUS D'AGUA VALOR: 2.500,00"});
    EXPECT_EQ(Conta("select count(*) from FAT_PROCESSO_DESPESA_RATEIO"), 0);
    EXPECT_TRUE(pausas.isEmpty());

    // Without a cost centre for the department: the warning, nothing written.
    Executa({"update FAT_PROCESSO_DESPESA set USUARIO_AUTORIZANTE = null", "delete from GER_MENSAGEM"});
    EXPECT_EQ(Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 5, 77, -1, 2500, true),
              "O departamento [5] não possui um centro de custo associado. Informe pelo menos um centro de custo no "
              "rateio.");
    EXPECT_EQ(Conta("select count(*) from GER_MENSAGEM"), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_PROCESSO_DESPESA_RATEIO"), 0);

    // The default line takes the value with a decimal point, whatever the settings, and the level's approvers.
    Executa({"insert into CTB_REL_CCUSTO_DEPTO values (1, 1, 40, 5)"});
    EXPECT_EQ(Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 5, 77, 3, 2500.75, true), "");
    const dal::TQueryResult r =
        Conexao()->Query("select * from FAT_PROCESSO_DESPESA_RATEIO", dal::TParams());
    ASSERT_EQ(r.Rows.Rows.size(), 1);
    QStringList valores;
    for (const QVariant& v : r.Rows.Rows.first().Values) valores << (v.isNull() ? "null" : v.toString());
    EXPECT_EQ(valores, (QStringList{"1", "1", "77", "40", "2500.75", "1", "3", "1", "null", "null"}));
    EXPECT_EQ(Solicitacoes(), QStringList{"503 10:00:00 SOLICITAÇÃO: 77 - PNEUS D'AGUA VALOR: 2.500,75"});
    EXPECT_EQ(pausas, QList<int>{1000});
    EXPECT_TRUE(Aprovacoes().isEmpty());

    // A department whose cost centre has no policy: the default line and the no-policy warning.
    Executa({"delete from FAT_PROCESSO_DESPESA_RATEIO", "delete from CTB_REL_CCUSTO_DEPTO",
             "insert into CTB_REL_CCUSTO_DEPTO values (1, 1, 41, 5)"});
    EXPECT_EQ(Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 5, 77, -1, 10, false), kSemPolitica);
    EXPECT_EQ(Valor("select ORIGEM from FAT_PROCESSO_DESPESA_RATEIO where CENTRO_CUSTO = 41"), "");
}

// A failure at the second request leaves nothing of the call: no message, no default line, no approval row.
TEST_F(AlcadasTest, AFailedRequestUndoesTheWholeCall) {
    gatilho = true;
    Executa({"insert into CTB_REL_CCUSTO_DEPTO values (1, 1, 40, 5)",
             "create trigger TST_FALHA_MENSAGEM for GER_MENSAGEM before insert as begin "
             "if (exists(select 1 from GER_MENSAGEM)) then new.USUARIO_ORIGEM = 1 / 0; end"});
    Executa({"update FAT_ALCADAS set ALCADA_1 = 0, ALCADA_2 = 0"}); // level 3 for any amount: 504
    Executa({"insert into FAT_POLITICA_ALCADAS values (1, 1, 40, 3, 91)"}); // and 501
    EXPECT_ANY_THROW(Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 5, 77, -1, 2500, true));
    EXPECT_EQ(Conta("select count(*) from GER_MENSAGEM"), 0);
    EXPECT_EQ(Conta("select count(*) from FAT_PROCESSO_DESPESA_RATEIO"), 0);

    Executa({"insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 77, 40, 800, 1, null, 1, null, null)"});
    EXPECT_ANY_THROW(Fat().EnviaMensagemPoliticaAlcada(1, 1, Linhas(), 0, 77, -1, 0, true));
    EXPECT_EQ(Conta("select count(*) from GER_MENSAGEM"), 0);
    EXPECT_TRUE(Aprovacoes().isEmpty());
}

} // namespace
