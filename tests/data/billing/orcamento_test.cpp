// Expense budget control and allocations of the billing module pair: the month's spent amount and budget, the
// alert and block percentages, the balances beside an expense process's allocation lines, the payment
// conditions of a process and the accounting and management allocations of an invoice's expense.
#include <QDateTime>

#include "platform/rtl/clock.h"
#include "tests/data/billing/faturamento_fixture.h"

namespace {

const QString kSomaMaior = "[Erro 2231] A soma dos lançamentos é maior que o valor da nota fiscal.";
const QString kJaLancado = "Já lançado valor para este Centro de Custo/Origem.";

class OrcamentoTest : public FaturamentoTest {
protected:
    void SetUp() override {
        FaturamentoTest::SetUp();
        if (HasFatalFailure()) return;
        Limpa();
        Executa({
            // Department 5 has cost centres 40 and 41; 42 belongs to no department.
            "insert into CTB_REL_CCUSTO_DEPTO values (1, 1, 40, 5)", "insert into CTB_REL_CCUSTO_DEPTO values (1, 1, 41, 5)",
            // Processes of March 2024 on origin 9: 1 without lines, 2 with lines, 3 the one being edited.
            "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, CLIENTE, DEPARTAMENTO, DTA_EMISSAO, "
            "ORIGEM, SITUACAO, VAL_PROCESSO) values (1, 1, 1, 55, 5, '2024-03-10', 9, 'A', 500)",
            "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, CLIENTE, DEPARTAMENTO, DTA_EMISSAO, "
            "ORIGEM, SITUACAO, VAL_PROCESSO) values (1, 1, 2, 55, 5, '2024-03-11', 9, 'E', 999)",
            "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, CLIENTE, DEPARTAMENTO, DTA_EMISSAO, "
            "ORIGEM, SITUACAO, VAL_PROCESSO) values (1, 1, 3, 55, 5, '2024-03-31', 9, 'P', 700)",
            // Never counted: another month, a cancelled process, another origin, another dealer.
            "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, CLIENTE, DEPARTAMENTO, DTA_EMISSAO, "
            "ORIGEM, SITUACAO, VAL_PROCESSO) values (1, 1, 4, 55, 5, '2024-02-29', 9, 'A', 10000)",
            "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, CLIENTE, DEPARTAMENTO, DTA_EMISSAO, "
            "ORIGEM, SITUACAO, VAL_PROCESSO) values (1, 1, 5, 55, 5, '2024-03-12', 9, 'C', 20000)",
            "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, CLIENTE, DEPARTAMENTO, DTA_EMISSAO, "
            "ORIGEM, SITUACAO, VAL_PROCESSO) values (1, 1, 6, 55, 5, '2024-03-12', 8, 'A', 30000)",
            "insert into FAT_PROCESSO_DESPESA (EMPRESA, REVENDA, NRO_PROCESSO, CLIENTE, DEPARTAMENTO, DTA_EMISSAO, "
            "ORIGEM, SITUACAO, VAL_PROCESSO) values (1, 2, 7, 55, 5, '2024-03-12', 9, 'A', 40000)",
            // Budget codes: cost centres 40 and 41, the origin's expense account and a cross-referenced account.
            "insert into EIS_CENTROCUSTO values (1, 'C40', '40')", "insert into EIS_CENTROCUSTO values (1, 'C41', '41')",
            "insert into EIS_CONTA values (1, 'K1', '3.1.01')", "insert into EIS_CONTA values (1, 'K2', '3.1.02')",
            "insert into EIS_CONTA values (1, 'K3', '3.1.03')",
            "insert into FIN_ORIGEM values (1, 1, 9, '3.1.01', 10, 20, 501)",
            "insert into FAT_CODIGO_CONTABIL (EMPRESA, REVENDA, CODIGO_CONTABIL, CONTA_CREDITO) values (1, 1, 15, '3.1.02')",
            "insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, CONTABIL_VALOR, ORIGEM) values (1, 1, 1, '15', 9)",
            "insert into EIS_PREVRESULTADO values (1, 1, 202403, 'C40', 'K1', 2000)",
            "insert into EIS_PREVRESULTADO values (1, 1, 202403, 'C40', 'K2', 400)",
            "insert into EIS_PREVRESULTADO values (1, 1, 202403, 'C41', 'K1', 300)",
            "insert into EIS_PREVRESULTADO values (1, 1, 202403, 'C40', 'K3', 50000)",  // not the origin's account
            "insert into EIS_PREVRESULTADO values (1, 1, 202402, 'C40', 'K1', 60000)",  // another month
            "update or insert into GER_REVENDA (EMPRESA, REVENDA, VER_ORCAMENTO_DESPESA, REVENDA_INTEGRACAO_CONTABIL) "
            "values (1, 1, 'S', null) matching (EMPRESA, REVENDA)",
        });
    }

    void TearDown() override {
        Limpa();
        Executa({"update GER_REVENDA set VER_ORCAMENTO_DESPESA = null, REVENDA_INTEGRACAO_CONTABIL = null"});
        FaturamentoTest::TearDown();
    }

    void Limpa() {
        Executa({"delete from FAT_PROCESSO_DESPESA", "delete from FAT_PROCESSO_DESPESA_RATEIO",
                 "delete from FAT_PROCESSO_DESPESA_PAGTO", "delete from CTB_REL_CCUSTO_DEPTO",
                 "delete from EIS_PREVRESULTADO", "delete from EIS_CENTROCUSTO", "delete from EIS_CONTA",
                 "delete from FIN_ORIGEM", "delete from FIN_REFCRUZADA", "delete from FAT_CODIGO_CONTABIL",
                 "delete from FIN_TITULO", "delete from FAT_REFCRUZADA_PAGTO", "delete from FAT_RATEIO_DESPESA",
                 "delete from FAT_RATEIO_DESPESA_GER", "delete from GER_MENSAGEM"});
    }

    // The lines of process 2: cost centres 40 (500), 41 (50) and 42 (100), all on origin 9.
    void LinhasDoProcesso2() {
        Executa({"insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 2, 40, 500, 1, 9, 1, null, null)",
                 "insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 2, 41, 50, 2, 9, 1, null, null)",
                 "insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 2, 42, 100, 3, 9, 1, null, null)"});
    }

    QString Despesa(int depto, int cc, int processo) {
        double lanc = -1, orc = -1, saldo = -1;
        Fat().RetornaValDespesa(1, 1, depto, 9, cc, processo, lanc, orc, saldo);
        return QString("%1 %2 %3").arg(lanc).arg(orc).arg(saldo);
    }

    // Each row of the data set as its fields' values joined by " " (null as "-").
    static QStringList Linhas(dal::TDataSet* d, const QStringList& campos) {
        QStringList linhas;
        for (d->First(); !d->Eof(); d->Next()) {
            QStringList valores;
            for (const QString& c : campos) {
                const dal::TField* f = d->FieldByName(c);
                valores << (f->IsNull() ? QString("-") : f->AsString());
            }
            linhas << valores.join(' ');
        }
        return linhas;
    }
};

TEST_F(OrcamentoTest, SpentAmountIsTheOtherProcessesOfTheMonthAndTheBudgetTheOriginsAccounts) {
    // Process 2 has no lines yet: it counts whole (999) on its department's cost centres.
    EXPECT_EQ(Despesa(0, 40, 3), "1499 2400 901");
    LinhasDoProcesso2();
    struct {
        int depto, cc, processo;
        QString esperado;
    } casos[] = {
        // A: process 1 (500); B: process 2's line on 40 (500). The budget's 400 comes through the cross reference.
        {0, 40, 3, "1000 2400 1400"},
        // Process 3 counts when another one asks; process 1 never counts for itself.
        {0, 40, 1, "1200 2400 1200"},
        // The department: processes of department 5 and lines on 40 and 41.
        {5, -1, 3, "1050 2700 1650"},
        // A cost centre of no department: only the line on it.
        {0, 42, 3, "100 0 -100"},
    };
    for (const auto& c : casos) EXPECT_EQ(Despesa(c.depto, c.cc, c.processo), c.esperado) << c.depto << " " << c.cc;
}

TEST_F(OrcamentoTest, PercentageAgainstTheAlertAndBlockLimits) {
    QDateTime agora(QDate(2024, 3, 15), QTime(10, 0, 0));
    rtl::ScopedClock relogio([&] { return agora; });
    Executa({"insert into FIN_ORIGEM values (1, 1, 11, null, 5, 10, 501)",
             "insert into FIN_ORIGEM values (1, 1, 12, null, 0, 0, 501)",
             "insert into FIN_ORIGEM values (1, 1, 13, null, 10, 20, null)"});
    struct {
        int origem;
        double valor, orcamento;
        QString resultado;
        int mensagens;
    } casos[] = {
        {9, 100, 1000, "L", 0},      // 10 %: at the alert
        {9, 100.01, 1000, "L", 0},   // 10.001 %: within 0.005 of it
        {9, 100.1, 1000, "A", 1},    // 10.01 %
        {9, 200.1, 1000, "B", 1},    // 20.01 %: above the block too
        {11, 5, 0, "B", 0},          // no budget with a block: blocked, no mail
        {12, 5, 0, "L", 0},          // no budget, no block
        {13, 150, 1000, "A", 0},     // no alert user: no mail, the answer stands
        {99, 5000, 1000, "L", 0},    // an origin without limits
    };
    for (const auto& c : casos) {
        Executa({"delete from GER_MENSAGEM"});
        EXPECT_EQ(Fat().VerificaPercentual(1, 1, c.origem, 3, c.valor, c.orcamento), c.resultado) << c.valor;
        EXPECT_EQ(Conta("select count(*) from GER_MENSAGEM"), c.mensagens) << c.valor;
        agora = agora.addSecs(1);
    }
    Executa({"delete from GER_MENSAGEM"});
    EXPECT_EQ(Fat().VerificaPercentual(1, 1, 9, 3, 1234.56, 10000), "A");
    EXPECT_EQ(Valor("select USUARIO_ORIGEM || '>' || USUARIO_DESTINO || ' ' || ASSUNTO || ' ' || MENSAGEM || ' ' || "
                    "SITUACAO from GER_MENSAGEM"),
              QString("7>501 PROCESSO DE DESPESA ULTRAPASSA O % DE ALERTA SOLICITAÇÃO: 3  VALOR: 1.234,56  "
                      "% ATINGIDO: 12,35  % ALERTA: 10,00 N"));
    // The same stamp again: the second mail is kept, a millisecond later.
    EXPECT_EQ(Fat().VerificaPercentual(1, 1, 9, 3, 1234.56, 10000), "A");
    EXPECT_EQ(Conta("select count(*) from GER_MENSAGEM"), 2);
    // A mail that cannot be written is ignored: the answer stands.
    Executa({"create exception TST_ORCAMENTO_MENSAGEM 'mensagem recusada'",
             "create trigger TST_ORCAMENTO_MENSAGEM for GER_MENSAGEM before insert as begin exception "
             "TST_ORCAMENTO_MENSAGEM; end"});
    EXPECT_EQ(Fat().VerificaPercentual(1, 1, 9, 3, 1234.56, 10000), "A");
    Executa({"drop trigger TST_ORCAMENTO_MENSAGEM", "drop exception TST_ORCAMENTO_MENSAGEM"});
    EXPECT_EQ(Conta("select count(*) from GER_MENSAGEM"), 2);
}

TEST_F(OrcamentoTest, AllocationLinesShowTheirBalancesAfterEveryOpenPostAndDelete) {
    LinhasDoProcesso2();
    Executa({"insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 3, 40, 300, 1, 9, 1, null, null)",
             "insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 1, 3, 41, 100, 2, 9, 1, null, null)"});
    dal::TClientDataSet* linhas = Fat().cdsDespesaRateio;
    dal::TClientDataSet* calc = Fat().cdsDespesaRateioCalc;
    Abre(linhas, {{"EMPRESA", 1}, {"REVENDA", 1}, {"NRO_PROCESSO", 3}});
    EXPECT_EQ(linhas->FieldByName("VAL_LANCAMENTO")->DisplayFormat, "###,###,##0.00");
    EXPECT_EQ(calc->FieldByName("VAL_SALDO")->DisplayFormat, "##0.00");
    const QStringList campos{"CENTRO_CUSTO", "VAL_LANCAMENTO", "VAL_LANCADO", "VAL_ORCADO", "VAL_SALDO"};
    // 40: 300 + 1000 spent of 2400; 41: 100 + 550 spent of 300.
    EXPECT_EQ(Linhas(calc, campos), (QStringList{"40 300 1300 2400 1100", "41 100 650 300 -350"}));

    // A line without an origin is refused while the dealer checks budgets.
    linhas->Append();
    for (const auto& [campo, valor] : QList<QPair<QString, QVariant>>{
             {"EMPRESA", 1}, {"REVENDA", 1}, {"NRO_PROCESSO", 3}, {"CENTRO_CUSTO", 42}, {"VAL_LANCAMENTO", 10},
             {"SEQUENCIA", 3}, {"REVENDA_CENTRO_CUSTO", 1}})
        linhas->FieldByName(campo)->SetValue(valor);
    EXPECT_THROW(linhas->Post(), rtl::EAbort);
    EXPECT_EQ(Mensagens(), QStringList{"Falta informar o campo [Origem]."});
    EXPECT_EQ(linhas->State(), dal::dsInsert);
    linhas->FieldByName("ORIGEM")->SetAsInteger(9);
    linhas->Post();
    EXPECT_EQ(Conta("select count(*) from FAT_PROCESSO_DESPESA_RATEIO where NRO_PROCESSO = 3"), 3);
    EXPECT_EQ(Linhas(calc, campos),
              (QStringList{"40 300 1300 2400 1100", "41 100 650 300 -350", "42 10 110 0 -110"}));
    EXPECT_EQ(linhas->RecNo(), 1);  // back on the process's first line

    linhas->Last();
    linhas->Delete();
    EXPECT_EQ(Conta("select count(*) from FAT_PROCESSO_DESPESA_RATEIO where NRO_PROCESSO = 3"), 2);
    EXPECT_EQ(calc->RecordCount(), 2);

    // Without the budget check: the copy only, and a line may go without an origin.
    Executa({"update GER_REVENDA set VER_ORCAMENTO_DESPESA = 'N' where EMPRESA = 1 and REVENDA = 1"});
    linhas->First();
    linhas->Edit();
    linhas->FieldByName("ORIGEM")->Clear();
    linhas->Post();
    EXPECT_TRUE(Mensagens().isEmpty());
    EXPECT_EQ(Linhas(calc, campos), (QStringList{"40 300 - - -", "41 100 - - -"}));
}

class PagamentoTest : public OrcamentoTest {
protected:
    dal::TClientDataSet* Pagto() {
        dal::TClientDataSet* p = Fat().cdsProcessoDespesaPagto;
        if (!p->Active()) Abre(p, {{"EMPRESA", 1}, {"REVENDA", 1}, {"NRO_PROCESSO", 3}});
        return p;
    }
    void Linha(int condicao, double percentual, const QString& duplicata = {}, int titulo = 0) {
        dal::TClientDataSet* p = Pagto();
        p->Append();
        p->FieldByName("EMPRESA")->SetAsInteger(1);
        p->FieldByName("REVENDA")->SetAsInteger(1);
        p->FieldByName("NRO_PROCESSO")->SetAsInteger(3);
        p->FieldByName("TIPO_TRANSACAO")->SetAsString("E21");
        p->FieldByName("CONDICAO")->SetAsInteger(condicao);
        p->FieldByName("NRO_DIAS")->SetAsInteger(30);
        p->FieldByName("PERCENTUAL")->SetAsFloat(percentual);
        if (!duplicata.isEmpty()) {
            p->FieldByName("DUPLICATA")->SetAsString(duplicata);
            p->FieldByName("REVENDA_TITULO")->SetAsInteger(1);
            p->FieldByName("TITULO")->SetAsInteger(titulo);
        }
    }
    QString Gravadas() {
        return Valor("select list(CONDICAO || ':' || PERCENTUAL, ' ') from (select CONDICAO, PERCENTUAL from "
                     "FAT_PROCESSO_DESPESA_PAGTO order by CONDICAO)");
    }
};

TEST_F(PagamentoTest, PercentageMustExceedFiveHundredths) {
    Executa({"insert into FAT_REFCRUZADA_PAGTO values (1, 1, 'E21', 5)"});
    Linha(5, 0.05);
    EXPECT_THROW(Pagto()->Post(), rtl::EAbort);
    EXPECT_EQ(Mensagens(), QStringList{"[Erro 2385] É necessário preencher o(s) campo(s) [Percentual]."});
    Pagto()->FieldByName("PERCENTUAL")->SetAsFloat(0.06);
    Pagto()->Post();
    EXPECT_TRUE(Mensagens().isEmpty());
    EXPECT_EQ(Gravadas(), "5:0.0600");
    EXPECT_EQ(Pagto()->FieldByName("PERCENTUAL")->DisplayFormat, "##0.00");
}

TEST_F(PagamentoTest, CrossReferenceOfTheAccountingDealerIsRequiredAndARefusedLineIsNeverAppliedLater) {
    // The accounting dealer is 2: dealer 1's cross reference does not count.
    Executa({"update GER_REVENDA set REVENDA_INTEGRACAO_CONTABIL = 2 where EMPRESA = 1 and REVENDA = 1",
             "insert into FAT_REFCRUZADA_PAGTO values (1, 2, 'E21', 5)",
             "insert into FAT_REFCRUZADA_PAGTO values (1, 1, 'E21', 6)"});
    Linha(6, 40);
    EXPECT_THROW(Pagto()->Post(), rtl::EAbort);
    EXPECT_EQ(Mensagens(), QStringList{"Referência cruzada de pagamento não cadastrada."});
    // The line is back with the user, as typed, and nothing of it is pending.
    EXPECT_EQ(Pagto()->State(), dal::dsInsert);
    EXPECT_EQ(Pagto()->FieldByName("CONDICAO")->AsInteger(), 6);
    EXPECT_EQ(Pagto()->FieldByName("PERCENTUAL")->AsFloat(), 40);
    EXPECT_EQ(Pagto()->ChangeCount(), 0);
    // The user gives up on it; the next good line is applied alone.
    Pagto()->Cancel();
    Linha(5, 60);
    Pagto()->Post();
    EXPECT_EQ(Gravadas(), "5:60.0000");

    // An applied line edited to a condition without a cross reference: refused, back in edit, table unchanged.
    Pagto()->Edit();
    Pagto()->FieldByName("PERCENTUAL")->SetAsFloat(70);
    Pagto()->FieldByName("CONDICAO")->SetAsInteger(6);
    EXPECT_THROW(Pagto()->Post(), rtl::EAbort);
    Mensagens();
    EXPECT_EQ(Pagto()->State(), dal::dsEdit);
    EXPECT_EQ(Pagto()->FieldByName("PERCENTUAL")->AsFloat(), 70);
    EXPECT_EQ(Pagto()->ChangeCount(), 0);
    Pagto()->FieldByName("CONDICAO")->SetAsInteger(5);
    Pagto()->Post();
    EXPECT_EQ(Gravadas(), "5:70.0000");

    // Without an accounting dealer, the session's own applies.
    Executa({"update GER_REVENDA set REVENDA_INTEGRACAO_CONTABIL = null where EMPRESA = 1 and REVENDA = 1"});
    Linha(6, 30);
    Pagto()->Post();
    EXPECT_TRUE(Mensagens().isEmpty());
    EXPECT_EQ(Gravadas(), "5:70.0000 6:30.0000");
}

TEST_F(PagamentoTest, AnAdvanceTitleMustBeOpenAndOfTheProcesssCustomer) {
    Executa({"insert into FAT_REFCRUZADA_PAGTO values (1, 1, 'E21', 5)",
             "insert into FAT_REFCRUZADA_PAGTO values (1, 1, 'E21', 6)",
             "insert into FAT_REFCRUZADA_PAGTO values (1, 1, 'E21', 7)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS) "
             "values (1, 1, 900, 'A', 55, 'AD', 'PP')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS) "
             "values (1, 1, 901, 'A', 55, 'AD', 'PG')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS) "
             "values (1, 1, 902, 'A', 56, 'AD', 'EM')"});
    struct {
        int titulo;
        bool aceito;
    } casos[] = {{901, false}, {902, false}, {903, false}, {900, true}};
    int condicao = 5;
    for (const auto& c : casos) {
        Linha(condicao, 10, "A", c.titulo);
        if (c.aceito) {
            Pagto()->Post();
            EXPECT_TRUE(Mensagens().isEmpty());
        } else {
            EXPECT_THROW(Pagto()->Post(), rtl::EAbort);
            EXPECT_EQ(Mensagens(), QStringList{QString("Título [%1]-[A] não encontrado.").arg(c.titulo)});
            Pagto()->Cancel();
        }
    }
    EXPECT_EQ(Gravadas(), "5:10.0000");
}

class RateioNotaTest : public OrcamentoTest {
protected:
    void SetUp() override {
        OrcamentoTest::SetUp();
        if (HasFatalFailure()) return;
        Fat().ValorNota = 100;
        for (dal::TClientDataSet* d : {Fat().cdsRateioDespesa, Fat().cdsRateioDespesaGerencial}) {
            d->OnNewRecord = [](dal::TDataSet* n) {
                n->FieldByName("EMPRESA")->SetAsInteger(1);
                n->FieldByName("REVENDA")->SetAsInteger(1);
                n->FieldByName("CONTATO")->SetAsInteger(12);
            };
            Abre(d);
        }
    }
    // Appends and posts a line of the accounting allocation; the text of the dialog it raised ("" when posted).
    QString Contabil(int cc, const QVariant& valor, const QVariant& origem = {}) {
        dal::TClientDataSet* d = Fat().cdsRateioDespesa;
        d->Append();
        d->FieldByName("CENTRO_CUSTO")->SetAsInteger(cc);
        d->FieldByName("REVENDA_CENTRO_CUSTO")->SetAsInteger(1);
        d->FieldByName("VAL_LANCAMENTO")->SetValue(valor);
        d->FieldByName("ORIGEM")->SetValue(origem);
        return Posta(d);
    }
    QString Gerencial(int cc, double percentual, double valor) {
        dal::TClientDataSet* d = Fat().cdsRateioDespesaGerencial;
        d->Append();
        d->FieldByName("EMPRESA_ORIGEM")->SetAsInteger(1);
        d->FieldByName("REVENDA_ORIGEM")->SetAsInteger(1);
        d->FieldByName("CENTRO_CUSTO_ORIGEM")->SetAsInteger(cc);
        Fat().dPbPerLancamento = percentual;
        Fat().dPbValLancamento = valor;
        return Posta(d);
    }
    QString Posta(dal::TClientDataSet* d) {
        try {
            d->Post();
        } catch (const rtl::EAbort&) {
            d->Cancel();
        }
        return Mensagens().join('|');
    }
};

TEST_F(RateioNotaTest, AccountingAllocationChecksValueDuplicatesAndTheInvoiceTotal) {
    Executa({"insert into FAT_RATEIO_DESPESA (EMPRESA, REVENDA, CONTATO, CENTRO_CUSTO, SEQUENCIA, VAL_LANCAMENTO) "
             "values (1, 1, 13, 40, 7, 1000)"});  // another contact: neither its sequence nor its value counts
    EXPECT_EQ(Fat().cdsRateioDespesa->FieldByName("PERCENTUAL")->DisplayFormat, "##0.00");
    EXPECT_EQ(Contabil(40, QVariant()), "Valor do lançamento não é válido.");
    EXPECT_EQ(Contabil(40, 0), "Valor do lançamento não é válido.");
    EXPECT_EQ(Contabil(40, 60), "");
    EXPECT_EQ(Contabil(40, 10), kJaLancado);             // same cost centre, both without origin
    EXPECT_EQ(Contabil(40, 10, "X'1"), "");              // another origin, with a quote
    EXPECT_EQ(Contabil(40, 10, "X'1"), kJaLancado);
    EXPECT_EQ(Contabil(41, 30.01), kSomaMaior);          // 70 posted: 30 left
    EXPECT_EQ(Contabil(41, 30), "");
    EXPECT_EQ(Valor("select list(SEQUENCIA || ':' || VAL_LANCAMENTO, ' ') from (select SEQUENCIA, VAL_LANCAMENTO "
                    "from FAT_RATEIO_DESPESA where CONTATO = 12 order by SEQUENCIA)"),
              "1:60.00 2:10.00 3:30.00");
    // Editing a line leaves its own value out of the sum.
    dal::TClientDataSet* d = Fat().cdsRateioDespesa;
    ASSERT_TRUE(d->Locate("SEQUENCIA", 1));
    d->Edit();
    d->FieldByName("VAL_LANCAMENTO")->SetAsFloat(60.5);
    EXPECT_EQ(Posta(d), kSomaMaior);
    d->Edit();
    d->FieldByName("VAL_LANCAMENTO")->SetAsFloat(59);
    EXPECT_EQ(Posta(d), "");
}

TEST_F(RateioNotaTest, ManagementLineCompletingAHundredPercentTakesTheRemainder) {
    EXPECT_EQ(Gerencial(40, 40, 33.33), "");
    EXPECT_EQ(Gerencial(40, 10, 1), kJaLancado);
    EXPECT_EQ(Gerencial(41, 60, 66.00), "");
    EXPECT_EQ(Valor("select list(SEQUENCIA || ':' || PER_LANCAMENTO || ':' || VAL_LANCAMENTO, ' ') from (select * "
                    "from FAT_RATEIO_DESPESA_GER order by SEQUENCIA)"),
              "1:40.0000:33.33 2:60.0000:66.67");

    // Thirds: the stored percentages add up to 100 only at four decimals.
    Executa({"delete from FAT_RATEIO_DESPESA_GER"});
    Abre(Fat().cdsRateioDespesaGerencial);
    EXPECT_EQ(Gerencial(40, 33.3333, 33.33), "");
    EXPECT_EQ(Gerencial(41, 33.3333, 33.33), "");
    EXPECT_EQ(Gerencial(42, 33.3334, 33), "");
    EXPECT_EQ(Gerencial(43, 1, 0.01), kSomaMaior);  // nothing left
    EXPECT_EQ(Valor("select list(VAL_LANCAMENTO, ' ') from (select VAL_LANCAMENTO from FAT_RATEIO_DESPESA_GER "
                    "order by SEQUENCIA)"),
              "33.33 33.33 33.34");
    EXPECT_EQ(Gerencial(43, 10, 200), kSomaMaior);

    // A percentage handed over with more decimals than the column keeps completes 100 at four decimals.
    Executa({"delete from FAT_RATEIO_DESPESA_GER"});
    Abre(Fat().cdsRateioDespesaGerencial);
    EXPECT_EQ(Gerencial(40, 66.6667, 66.67), "");
    EXPECT_EQ(Gerencial(41, 100.0 / 3, 33), "");
    EXPECT_EQ(Valor("select list(VAL_LANCAMENTO, ' ') from (select VAL_LANCAMENTO from FAT_RATEIO_DESPESA_GER "
                    "order by SEQUENCIA)"),
              "66.67 33.33");
}

} // namespace
