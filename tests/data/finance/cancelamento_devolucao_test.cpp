// The cancellation of a return invoice: sale 7400 integrated and partly paid, its return 7410 integrated, then the
// return cancelled, against a snapshot; a return paid out in cash only reverses its cash; the devolutions of the
// original sale reversed within the total to reverse.
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

class CancelamentoDevolucao : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("nota_fiscal_devolucao");
        TModuloAberto& m = Modulo<TModuloAberto>();
        m.TitulosReais = true;
        m.CancelamentoReal = true;
    }
    bool IntegraOperacao(int fatOperacao, const QString& tipo) {
        return Modulo<TModuloAberto>().IntegraFinanceiro(conexao->SQLConnection, 1, 1, fatOperacao, "INTERBASE", "S",
                                                         tipo, rtl::DateTimeToStr(aplicacao->DataProcessamento()),
                                                         callback.get(), 7, "", "S");
    }
    // Sale 7400 integrated with its first installment paid 400.00, then its return 7410.
    void VendaDevolvida() {
        ASSERT_TRUE(IntegraOperacao(7400, "N")) << mensagens.join('\n').toStdString();
        Executa({"insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_PAGAMENTO,"
                 " VAL_PAGAMENTO, TIPO_COBRANCA) values (1, 1, 9740, '01', 100, 'CR', 1, 400.00, 'C')",
                 "update FIN_TITULO set STATUS = 'PP' where TITULO = 9740 and DUPLICATA = '01' and TIPO = 'CR'"});
        ASSERT_TRUE(IntegraOperacao(7410, "N")) << mensagens.join('\n').toStdString();
        mensagens.clear();
    }
};

// The return's own titles undone and its devolutions and on-account payments on the sale reversed within the
// return's total.
TEST_F(CancelamentoDevolucao, CancelledReturn) {
    VendaDevolvida();
    // The sale's titles are the kind a return takes back.
    Executa({"update FIN_TITULO set EXCLUI_TITULO_NA_DEVOLUCAO = 'S' where FATOPERACAO = 7400"});
    EXPECT_TRUE(IntegraOperacao(7410, "C")) << mensagens.join('\n').toStdString();
    EXPECT_TRUE(ConfereRetrato("cancelamento_devolucao"));
    // 2300.00 to reverse, in the order of the titles: the formula payable's and both installments' devolutions go
    // whole, the first card's is reduced by the 200.00 left, the second card's is not touched; the on-account
    // payments of the advance and of the second installment go.
    EXPECT_EQ(Linhas("select TIPO || ' ' || TITULO || '/' || DUPLICATA || ' ' || VAL_DEVOLUCAO from FIN_DEVOLUCAO"),
              QStringList({"CT 1/01 92.50", "CT 1/02 292.50"}));
}

// A return paid out in cash: the cash posting is reversed and the sale's devolutions stay.
TEST_F(CancelamentoDevolucao, ReturnPaidInCashOnlyReversesTheCash) {
    VendaDevolvida();
    Executa({"insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, DIA_ENCERRADO, VAL_SALDO)"
             " values (1, 1, 1, '2016-03-05', 'N', 0.00)",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAR_RECEBER, VAL_TITULO,"
             " STATUS, OPERACAO, CAIXA, TIPO_COBRANCA) values (1, 1, 77, '00', 100, 'CX', 'P', 50.00, 'PT', 8741, 1,"
             " 'C')"});
    const QStringList devolucoes = Linhas("select TITULO || ' ' || NRO_DEVOLUCAO || ' ' || VAL_DEVOLUCAO from "
                                          "FIN_DEVOLUCAO order by 1");
    ASSERT_FALSE(devolucoes.isEmpty());
    EXPECT_TRUE(IntegraOperacao(7410, "C")) << mensagens.join('\n').toStdString();
    EXPECT_EQ(Linhas("select TITULO || ' ' || NRO_DEVOLUCAO || ' ' || VAL_DEVOLUCAO from FIN_DEVOLUCAO order by 1"),
              devolucoes);
    EXPECT_EQ(Linhas("select PAGAR_RECEBER || ' ' || VAL_TITULO || ' ' || CAIXA from FIN_TITULO where TIPO = 'CX'"
                     " and TITULO <> 77"),
              QStringList({"R 50.00 1"}));
}

// 300.00 to reverse against devolutions of 200.00 and 150.00: the first deleted, the second reduced to 50.00, the
// next title's devolution untouched; the title's status recomputed.
TEST_F(CancelamentoDevolucao, DevolutionsReversedWithinTheTotal) {
    Executa({"insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAR_RECEBER, VAL_TITULO,"
             " STATUS, OPERACAO, EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 1, 50, '01', 100, 'CR', 'R', 350.00, 'DE',"
             " 8740, 'S')",
             "insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, PAGAR_RECEBER, VAL_TITULO,"
             " STATUS, OPERACAO, EXCLUI_TITULO_NA_DEVOLUCAO) values (1, 1, 51, '01', 100, 'CR', 'R', 100.00, 'DE',"
             " 8740, 'S')",
             "insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_DEVOLUCAO,"
             " VAL_DEVOLUCAO) values (1, 1, 50, '01', 100, 'CR', 1, 200.00)",
             "insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_DEVOLUCAO,"
             " VAL_DEVOLUCAO) values (1, 1, 50, '01', 100, 'CR', 2, 150.00)",
             "insert into FIN_DEVOLUCAO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, NRO_DEVOLUCAO,"
             " VAL_DEVOLUCAO) values (1, 1, 51, '01', 100, 'CR', 1, 100.00)"});
    Modulo<TModuloAberto>().CancelamentoReal = false;
    EXPECT_TRUE(NaChamada("C", 7400, [](TModuloAberto& m) {
        ASSERT_TRUE(m.BuscaTitulosLancados(1, 1, 8740, -1, "", "", ""));
        double total = 300, acumulado = 0;
        for (m.cdsTitulosLancados->First(); !m.cdsTitulosLancados->Eof(); m.cdsTitulosLancados->Next())
            if (total > acumulado) m.EstornaDevolucoesTitulo(1, 1, "INTERBASE", total, acumulado);
        EXPECT_EQ(acumulado, 350);
    }));
    EXPECT_EQ(Linhas("select D.TITULO || ' ' || D.NRO_DEVOLUCAO || ' ' || D.VAL_DEVOLUCAO || ' ' || T.STATUS from"
                     " FIN_DEVOLUCAO D, FIN_TITULO T where T.TITULO = D.TITULO and T.TIPO = D.TIPO order by 1"),
              QStringList({"50 2 50.00 EM", "51 1 100.00 DE"}));
}
