// The proposal payment link of a receivable and the settlement of trade-in payments: which payment a receivable
// stands for, clearing the link, the settlement rows pointing at each other, paid or partly paid titles, the
// roads without settlement, all-or-nothing and the failure mark a link keeps.
#include "platform/rtl/sysutils.h"
#include "tests/data/finance/fixture.h"

using rtl::EncodeDate;

class Proposta : public FinanceiroFixture {
protected:
    void SetUp() override {
        FinanceiroFixture::SetUp();
        Semeia("proposta");
    }
    // Links receivable 6100/01 of customer 100 from the condition row with that counter of the operation.
    bool Vincula(TModuloAberto& m, int contador, double valor, int mesVencimento, QChar tipoVinculo = 'N') {
        EXPECT_TRUE(m.cdsCondicoesNota->Locate("CONTADOR", contador));
        return m.VinculaPagamentoProposta(1, 1, 81, m.cdsInformacaoNota->FieldByName("OPERACAO")->AsInteger(), 6100,
                                          100, m.cdsCondicoesNota->FieldByName("CONDICAO")->AsInteger(), "01", "CR",
                                          "INTERBASE", valor, EncodeDate(2016, mesVencimento, 5), tipoVinculo);
    }
    // The linked payments of proposal 10: "negotiation/number revenda titulo duplicata cliente tipo".
    QStringList Vinculados() {
        return Linhas("select NEGOCIACAO || '/' || NUMERO_PAGAMENTO || ' ' || REVENDA_TITULO || ' ' || TITULO || ' '"
                      " || DUPLICATA || ' ' || CLIENTE || ' ' || TIPO from VEI_PAGAMENTO where PROPOSTA = 10"
                      " and AVALIACAO is null and TITULO is not null order by NEGOCIACAO, NUMERO_PAGAMENTO");
    }
    QString Status() {
        return Linhas("select TITULO || ' ' || STATUS from FIN_TITULO where TITULO in (6000, 7000) order by TITULO")
            .join(", ");
    }
};

TEST_F(Proposta, ReceivableIsLinkedToThePaymentItStandsFor) {
    struct Caso {
        const char* nome;
        int contador;
        double valor;
        int mes;
        QStringList vinculados;
    } casos[] = {
        {"due date chooses", 2, 5000, 5, {"2/2 1 6100 01 100 CR"}},
        {"due date chooses the other", 2, 5000, 4, {"2/1 1 6100 01 100 CR"}},
        {"term condition takes the first", 1, 5000, 5, {"2/1 1 6100 01 100 CR"}},
        {"payment number", 4, 5000, 4, {"2/2 1 6100 01 100 CR"}},
        {"identification", 3, 3000, 4, {"2/4 1 6100 01 100 CR"}},
        {"no such value", 2, 4999.99, 5, {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conexao->SQLConnection->StartTransaction();
        bool resposta = false;
        EXPECT_TRUE(NaChamada("N", 5001, [&](TModuloAberto& m) { resposta = Vincula(m, c.contador, c.valor, c.mes); }));
        EXPECT_TRUE(resposta);
        EXPECT_EQ(Vinculados(), c.vinculados);
        conexao->SQLConnection->Rollback();
    }
}

TEST_F(Proposta, CancellationClearsTheFiveLinkColumns) {
    EXPECT_TRUE(NaChamada("N", 5001, [&](TModuloAberto& m) { EXPECT_TRUE(Vincula(m, 2, 5000, 5)); }));
    ASSERT_EQ(Vinculados(), QStringList({"2/2 1 6100 01 100 CR"}));
    EXPECT_TRUE(NaChamada("C", 5001, [&](TModuloAberto& m) { EXPECT_TRUE(Vincula(m, 2, 5000, 5, 'C')); }));
    EXPECT_EQ(Vinculados(), QStringList());
    EXPECT_EQ(Valor("select count(*) from VEI_PAGAMENTO where PROPOSTA = 10 and NEGOCIACAO = 2 and NUMERO_PAGAMENTO = 2"
                    " and REVENDA_TITULO is null and TITULO is null and DUPLICATA is null and CLIENTE is null"
                    " and TIPO is null"),
              "1");
}

// The sale's trade-in payment: one financial operation, a settlement row on each title pointing at the other,
// both titles paid; integrating the sale again finds nothing open and writes nothing.
TEST_F(Proposta, TradeInIsSettledOnceUnderOneOperation) {
    EXPECT_TRUE(NaChamada("N", 5001, [&](TModuloAberto& m) { EXPECT_TRUE(Vincula(m, 2, 5000, 5)); }));
    EXPECT_TRUE(ConfereRetrato("avaliacao"));
    const QStringList antes = Retrato();
    EXPECT_TRUE(NaChamada("N", 5001, [&](TModuloAberto& m) { EXPECT_TRUE(Vincula(m, 2, 5000, 5)); }));
    EXPECT_EQ(Retrato(), antes);
}

// A title is paid only when its payments reach its value; a smaller settlement leaves it partly paid.
TEST_F(Proposta, SettlementSmallerThanATitleLeavesItPartlyPaid) {
    struct Caso {
        const char *receber, *pagar, *status;
    } casos[] = {
        {"20000", "20000", "6000 PT, 7000 PT"},
        {"30000", "20000", "6000 PP, 7000 PT"},
        {"20000", "25000", "6000 PT, 7000 PP"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.status);
        conexao->SQLConnection->StartTransaction();
        Executa({QString("update FIN_TITULO set VAL_TITULO = %1 where TITULO = 6000").arg(c.receber),
                 QString("update FIN_TITULO set VAL_TITULO = %1 where TITULO = 7000").arg(c.pagar)});
        EXPECT_TRUE(NaChamada("N", 5001, [&](TModuloAberto& m) { Vincula(m, 2, 5000, 5); }));
        EXPECT_EQ(Status(), c.status);
        conexao->SQLConnection->Rollback();
    }
}

TEST_F(Proposta, PurchaseOrReturnLinksWithoutSettlement) {
    for (int operacao : {5002, 5003}) {
        SCOPED_TRACE(operacao);
        conexao->SQLConnection->StartTransaction();
        EXPECT_TRUE(NaChamada("N", operacao, [&](TModuloAberto& m) { EXPECT_TRUE(Vincula(m, 1, 5000, 5)); }));
        EXPECT_EQ(Vinculados(), QStringList({"2/2 1 6100 01 100 CR"}));
        EXPECT_EQ(Status(), "6000 EM, 7000 EM");
        EXPECT_EQ(Valor("select count(*) from GER_OPERACAO"), "0");
        EXPECT_EQ(Valor("select count(*) from FIN_TITULO_PAGAMENTO"), "0");
        conexao->SQLConnection->Rollback();
    }
}

// A refused settlement row of the payable fails the call: nothing of it stays.
TEST_F(Proposta, RefusedSettlementLeavesNothing) {
    InjetaFalha("FIN_TITULO_PAGAMENTO", "new.TIPO = 'CP'");
    bool resposta = true;
    EXPECT_FALSE(NaChamada("N", 5001, [&](TModuloAberto& m) { resposta = Vincula(m, 2, 5000, 5); }));
    EXPECT_FALSE(resposta);
    EXPECT_EQ(Valor("select count(*) from GER_OPERACAO"), "0");
    EXPECT_EQ(Valor("select count(*) from FIN_TITULO_PAGAMENTO"), "0");
    EXPECT_EQ(Status(), "6000 EM, 7000 EM");
    EXPECT_EQ(Vinculados(), QStringList());
}

// The link keeps a failure met before it and answers for its own statements only.
TEST_F(Proposta, LinkKeepsAnEarlierFailureAndTellsItsOwn) {
    bool resposta = false, erro = false;
    EXPECT_FALSE(NaChamada("N", 5002, [&](TModuloAberto& m) {
        m.Erro = true;
        resposta = Vincula(m, 1, 5000, 5);
        erro = m.Erro;
    }));
    EXPECT_TRUE(resposta);
    EXPECT_TRUE(erro);

    InjetaFalha("VEI_PAGAMENTO", "1 = 1");
    EXPECT_FALSE(NaChamada("N", 5002, [&](TModuloAberto& m) {
        resposta = Vincula(m, 1, 5000, 5);
        erro = m.Erro;
    }));
    EXPECT_FALSE(resposta);
    EXPECT_TRUE(erro);
}
