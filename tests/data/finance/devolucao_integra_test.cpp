// Whole returns through IntegraFinanceiro: vehicle sale 7400 (a term of two installments, a card, a trade-in
// change advance, a cost-formula title to go back with the vehicle) integrated, partly paid, then its return
// 7410 integrated (called "N", rewritten to "D"), against snapshots of the financial tables; the return
// all-or-nothing; the return object freed on every road.
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"
#include "tests/support/numerador_recusado.h"

class DevolucaoIntegrada : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("nota_fiscal_devolucao");
    }
    // The operation integrated with the invoice number as the receivables' number.
    template <class M = TdmIntegracaoFinanceiraServer> bool IntegraOperacao(int fatOperacao) {
        return Modulo<M>().IntegraFinanceiro(conexao->SQLConnection, 1, 1, fatOperacao, "INTERBASE", "S", "N",
                                             rtl::DateTimeToStr(aplicacao->DataProcessamento()), callback.get(), 7, "",
                                             "S");
    }
    // Sale 7400 integrated, its first term installment paid 400.00 and its cost-formula title 300.00.
    template <class M = TdmIntegracaoFinanceiraServer> void VendaParcialmentePaga() {
        ASSERT_TRUE(IntegraOperacao<M>(7400)) << mensagens.join('\n').toStdString();
        Executa({"insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
                 " VAL_PAGAMENTO, TIPO_COBRANCA) values (1, 1, 9740, '01', 100, 'CR', 1, 400.00, 'C')",
                 "update FIN_TITULO set STATUS = 'PP' where TITULO = 9740 and DUPLICATA = '01' and TIPO = 'CR'",
                 "insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
                 " VAL_PAGAMENTO, TIPO_COBRANCA) values (1, 1, 5740, '01', 900, 'CP', 1, 300.00, 'C')",
                 "update FIN_TITULO set STATUS = 'PP' where TITULO = 5740 and TIPO = 'CP'"});
        mensagens.clear();
    }
};

// The trade-in advance is settled and pays the last installment first; the rest of the term, the card's fee
// and the cheque become payables of the return; the cost-formula title goes back, its paid part made up. Each
// devolution and payment has its financial operation and posting, under the session's user.
TEST_F(DevolucaoIntegrada, ReturnPostedToAccounting) {
    VendaParcialmentePaga();
    EXPECT_TRUE(IntegraOperacao(7410));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("devolucao_contabil"));
}

// Without accounting of returns only the cost-formula title is posted. The session works for dealer 2: the
// return is still matched and written for the dealer of the call.
TEST_F(DevolucaoIntegrada, ReturnWithoutAccountingOfAnotherDealerThanTheSessions) {
    VendaParcialmentePaga();
    Executa({"update FIN_PARAMETRO set INT_CONTABIL_DEV = null"});
    aplicacao->SetRevenda(2);
    EXPECT_TRUE(IntegraOperacao(7410));
    EXPECT_TRUE(mensagens.isEmpty()) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Valor("select count(*) from FIN_DEVOLUCAO where REVENDA = 1"), "5");
    EXPECT_TRUE(ConfereRetrato("devolucao_sem_contabil"));
}

// The second devolution of the return is refused: the call answers false and leaves no trace.
TEST_F(DevolucaoIntegrada, RefusedDevolutionRollsTheWholeReturnBack) {
    VendaParcialmentePaga();
    InjetaFalha("FIN_DEVOLUCAO", "new.TITULO = 9740 and new.DUPLICATA = '01'");
    const QStringList antes = Retrato();
    EXPECT_FALSE(IntegraOperacao(7410));
    EXPECT_TRUE(Retrato() == antes);
    EXPECT_EQ(Valor("select count(*) from FIN_DEVOLUCAO"), "0");
}

// The financial operation of an accounted devolution cannot be numbered (the numbering answers -1 or raises): the
// step fails as a refused row does, and the whole return is rolled back.
TEST_F(DevolucaoIntegrada, AFailingOperationNumberRollsTheWholeReturnBack) {
    VendaParcialmentePaga();
    const QStringList antes = Retrato();
    {
        testsupport::NumeradorRecusado recusado(conexao->SQLConnection, {"GER_OPERACAO"});
        EXPECT_FALSE(IntegraOperacao(7410));
    }
    EXPECT_TRUE(Retrato() == antes);
    EXPECT_EQ(Valor("select count(*) from FIN_DEVOLUCAO"), "0");
}

// A loader that raises: the trade-in and cost-formula loads turn it into a failed call; a condition's load lets
// it travel. Either way the call is rolled back and the return object is gone.
TEST_F(DevolucaoIntegrada, FailingLoaderLeavesNoObjectAndNoTrace) {
    TModuloAberto& m = Modulo<TModuloAberto>();
    m.TitulosReais = true;
    VendaParcialmentePaga<TModuloAberto>();
    const QStringList antes = Retrato();
    Executa({"alter table FAT_CLIENTE drop COMO_ABATER_TITULOS_DEVOLUCAO"});
    EXPECT_THROW(IntegraOperacao<TModuloAberto>(7410), rtl::EDatabaseError);
    EXPECT_EQ(m.NotaFiscalDevolucao, nullptr);
    EXPECT_TRUE(Retrato() == antes);

    Executa({"alter table FIN_TITULO drop EXCLUI_TITULO_NA_DEVOLUCAO"});
    const QStringList semColuna = Retrato();
    m.passos.clear();
    EXPECT_FALSE(IntegraOperacao<TModuloAberto>(7410));
    EXPECT_EQ(m.NotaFiscalDevolucao, nullptr);
    EXPECT_EQ(m.passos, QStringList({"GeraTitulosCondicao D 7410", "ProcessaDevolucao D 7410"}));
    EXPECT_TRUE(Retrato() == semColuna);
}

// A return whose original sale is not a finished invoice loads nothing: only the cheque makes its title.
TEST_F(DevolucaoIntegrada, ReturnOfASaleThatIsNotFinishedMakesOnlyTheChequesTitle) {
    VendaParcialmentePaga();
    Executa({"update FAT_MOVIMENTO_CAPA set STATUS = 'C' where FATOPERACAO = 7400"});
    EXPECT_TRUE(IntegraOperacao(7410));
    EXPECT_EQ(Linhas("select TIPO || ' ' || TITULO || '/' || DUPLICATA || ' ' || VAL_TITULO from FIN_TITULO"
                     " where FATOPERACAO = 7410"),
              QStringList({"CP 9741/01 200.00"}));
    EXPECT_EQ(Valor("select count(*) from FIN_DEVOLUCAO") + Valor("select count(*) from FIN_TITULO_PAGAMENTO"), "02");
}
