// The title generation of a new invoice through IntegraFinanceiro: a sale paid in every way and a purchase
// against golden snapshots, the proposal's advance errors, all-or-nothing when an installment or a gate release
// fails, a grouped workshop sale, and bad conditions (a cheque without a number, a card date with no working day).
#include <QRegularExpression>

#include "platform/rtl/exceptions.h"
#include "tests/data/finance/fixture.h"

class Condicao : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("titulos");
        Semeia("venda");
        Modulo<TModuloAberto>().TitulosReais = true;
    }
    const QString kErro2605 = "mtError#$#[Erro 2605] A proposta possui adiantamento de contas a receber com "
                              "pagamentos.\r\nÉ preciso estornar os pagamentos antes de emitir a nota fiscal.";
};

// Cash, a term of three installments, a single installment tied to its proposal payment, two cheques of one
// number, a card in three installments, an advance given back and one paid from the workshop, the proposal's
// advance carried over and paid, its cheque carried once for two conditions, its two card titles: every title,
// payment, gate release, proposal link and moved accounting entry.
TEST_F(Condicao, SaleThroughEveryRoad) {
    QStringList rastro;
    const int id = conexao->SQLConnection->AddTraceListener([&](const QString& t) { rastro << t; });
    EXPECT_TRUE(Integra("N", 7300));
    conexao->SQLConnection->RemoveTraceListener(id);
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("venda_completa"));
    // The advance given back is released, and an advance of the customer to pay is still looked for.
    const int liberacao = int(rastro.indexOf(QRegularExpression("insert into GER_PORTARIA .*'AD', 150.00.*")));
    ASSERT_GE(liberacao, 0);
    EXPECT_GT(rastro.indexOf(QRegularExpression(".*from OFI_FORMA_PAGAMENTO FP.* FP.NRO_DIAS = 7 .*"), liberacao),
              liberacao);
}

// A purchase: the payable term, the single payable and the settlement of the supplier's credit title.
TEST_F(Condicao, PurchaseWithTermSingleAndCredit) {
    EXPECT_TRUE(Integra("N", 7202));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("compra_completa"));
}

// A proposal advance that was paid already is told, and the other proposal's advance is still carried over; an
// advance whose balance is below the payment is told and nothing is kept.
TEST_F(Condicao, ProposalAdvanceErrorsAreTold) {
    conexao->SQLConnection->StartTransaction();
    EXPECT_FALSE(Integra("N", 7301));
    EXPECT_EQ(mensagens, QStringList({kErro2605}));
    EXPECT_EQ(Linhas("select TITULO || ' ' || OPERACAO || ' ' || HISTORICO from FIN_TITULO where TITULO in (610, 611)"
                     " order by TITULO"),
              QStringList({"610 8731 Sinal 41 nf: 9731 Nova Operacao: 8731",
                           "611 8731 Sinal 42 nf: 9731 Nova Operacao: 8731"}));
    conexao->SQLConnection->Rollback();

    mensagens.clear();
    const QStringList antes = Retrato();
    EXPECT_FALSE(Integra("N", 7302));
    EXPECT_EQ(mensagens,
              QStringList({"mtError#$#[Erro 2639] Adiantamento possui saldo menor que o valor do pagamento."}));
    EXPECT_EQ(Retrato(), antes);
}

// The third installment refused: the answer is false and nothing of the call is kept (no title, release,
// proposal link, posting or number). A refused gate release reaches the caller with the same result. The module
// then integrates the sale whole.
TEST_F(Condicao, FailureKeepsNothingAndTheNextCallSucceeds) {
    const QStringList antes = Retrato();
    InjetaFalha("FIN_TITULO", "new.TIPO = 'CR' and new.DUPLICATA = '03'");
    EXPECT_FALSE(Integra("N", 7300));
    EXPECT_EQ(Retrato(), antes);
    Executa({"drop trigger TST_FALHA_FIN_TITULO"});

    InjetaFalha("GER_PORTARIA", "new.TIPO = 'CT'");
    try {
        Integra("N", 7300);
        ADD_FAILURE() << "no error";
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_TRUE(e.Message.contains("Falha injetada pelo teste")) << e.Message.toStdString();
    }
    EXPECT_FALSE(conexao->SQLConnection->InTransaction());
    EXPECT_EQ(Retrato(), antes);
    Executa({"drop trigger TST_FALHA_GER_PORTARIA"});

    EXPECT_TRUE(Integra("N", 7300));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("venda_completa"));
}

// A workshop sale whose parts and services share one title: the grouped term condition becomes one receivable.
TEST_F(Condicao, GroupedSaleWithATermCondition) {
    Semeia("ordem_servico");
    Executa({"insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 2, 30, 100)"});
    EXPECT_TRUE(Integra("N", 2001));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(
        Linhas("select TIPO || ' ' || TITULO || '/' || DUPLICATA || ' ' || VAL_TITULO || ' ' ||"
               " coalesce(NRO_PAC, '-') || ' ' || coalesce(CONTADOR_OPERACAO_CONDICAO, '-') from FIN_TITULO"
               " where FATOPERACAO = 2001 order by TIPO, DUPLICATA"),
        QStringList({"CH 123/00 20.00 - 5", "CR 1/01 150.00 PAC-4 3", "CT 71/01 19.50 - 1", "CT 71/02 19.50 - 1"}));
}

// A cheque without a number is refused by the title's key; a fixed-day card whose date finds no working day is
// told with the calendar's message. Either way nothing is kept.
TEST_F(Condicao, BadConditionsKeepNothing) {
    const QStringList antes = Retrato();
    EXPECT_FALSE(Integra("N", 7109));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Retrato(), antes);

    conexao->SQLConnection->ExecuteDirect(
        "execute block as declare d date = '2016-03-01'; declare i integer = 0; begin"
        " while (i < 3700) do begin"
        " insert into GER_CALENDARIO (EMPRESA, REVENDA, DTA_CALENDARIO, TIPO_DA_DATA) values (1, 1, :d, 'F');"
        " d = d + 1; i = i + 1; end end");
    EXPECT_FALSE(Integra("N", 7107));
    EXPECT_EQ(
        mensagens,
        QStringList({"mtError#$#O calendário da empresa 1, revenda 1 não tem dias suficientes após 01/03/2016."}));
    EXPECT_EQ(Retrato(), antes);
}
