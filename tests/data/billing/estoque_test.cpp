// The line stock update: whole-stock exits, cost texts, the two refusals, transit, the quantities by subtype,
// the customer warehouse and the floor of the stock value.

#include "tests/data/billing/movimento_fixture.h"

using EstoqueTest = MovimentoTest;

TEST_F(EstoqueTest, AnExitOfTheWholeBookQuantityTakesOutTheWholeStockValue) {
    const struct {
        double contabil, custoLinha, valorDepois;
    } casos[] = {{5, 47.11, 0}, {5.0004, 47.11, 0}, {6, 40, 7.11}};
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n;
        Item(1, {{"QTD_CONTABIL", c.contabil}, {"VAL_ESTOQUE", 47.11}, {"VAL_ESTOQUE_SEM_ICMSRET", 47.11}});
        Capa(n);
        Linha(n, 1, 1, 5, 40);
        ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Numero("select VAL_CUSTO_MEDIO from FAT_MOVIMENTO_ITEM"), c.custoLinha) << c.contabil;
        EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE"), c.valorDepois) << c.contabil;
        EXPECT_DOUBLE_EQ(Numero("select TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA"), c.custoLinha) << c.contabil;
    }
}

// The line's cost is 0, yet the stock value drops by one cent (100 → 99.99).
TEST_F(EstoqueTest, ALineWithoutCostMovesTheStockValueByOneCent) {
    const NotaTeste n;
    Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"VAL_ESTOQUE_SEM_ICMSRET", 100}});
    Capa(n);
    Linha(n, 1, 1, 1, 0, {{"VAL_CUSTO_MEDIO_SEM_ICMSRET", QVariant()}});
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE"), 99.99);
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE_SEM_ICMSRET"), 100); // no cost without ICMS: moves by 0
}

// An entry of 10 is cancelled. With 7 in stock it is refused with result 1. The same 7 is enough
// when 2 are reserved by a counter row of the invoice's contact 40. A negative litigation quantity
// refuses with result 2 even with 20 in stock.
TEST_F(EstoqueTest, UndoingAnEntryIsRefusedWhenTheStockDoesNotAllowIt) {
    const struct {
        const char* caso;
        dal::TNamedValues item;
        bool reservaDoAtendimento;
        int resultado;
        QString mensagem;
    } casos[] = {
        {"7 available",
         {{"QTD_CONTABIL", 7}},
         false,
         1,
         "Quantidade em Estoque do Item [P1] não permite Cancelamento/Exclusão."},
        {"reserved by its own attendance", {{"QTD_CONTABIL", 7}, {"QTD_NEGOCIACAO", 2}}, true, 0, ""},
        {"negative litigation",
         {{"QTD_CONTABIL", 20}, {"QTD_LITIGIO", -1}},
         false,
         2,
         "Item [P1] possui quantidade negativa. Verificar!"},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = "CE"};
        Item(1, c.item);
        Capa(n, {{"CONTATO", 40}});
        Linha(n, 1, 1, 10, 50);
        if (c.reservaDoAtendimento)
            Executa({"insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE) "
                     "values (1, 1, 40, 1, 1)"});
        // Snapshot taken before the cancel. After a refusal it must match, so a refused cancel
        // writes nothing.
        const QStringList antes = Retrato();
        EXPECT_EQ(Movimenta(n, "C"), c.resultado) << c.caso;
        EXPECT_EQ(Peca().sPvMensagemErro, c.mensagem) << c.caso;
        if (c.resultado != 0) {
            EXPECT_EQ(Retrato(), antes) << c.caso;
        }
    }
}

TEST_F(EstoqueTest, ANegativeQuantityIsOneBelowZero) {
    const QStringList colunas{"QTD_NEGOCIACAO",
                              "QTD_ALOCADA",
                              "QTD_ORCADA",
                              "QTD_LITIGIO",
                              "QTD_TRANSITO",
                              "QTD_TERCEIROS",
                              "QTD_PERTENCE_TERCEIROS",
                              "QTD_ENTREGA_FUTURA",
                              "QTD_VENDA_FUTURA",
                              "QTD_ORDEM",
                              "QTD_BOUTIQUE",
                              "QTD_NEGOCIACAO_BOUTIQUE",
                              "QTD_CONFERENCIA",
                              "QTD_COMPROMETIDA"};
    Item(1);
    EXPECT_FALSE(Peca().ItemComQuantidadeNegativa(1, 1, 1));
    // Nulls in these columns count as not negative.
    Executa({"update PEC_ITEM_REVENDA set QTD_PERTENCE_TERCEIROS = null, QTD_ENTREGA_FUTURA = null, "
             "QTD_VENDA_FUTURA = null, QTD_ORDEM = null"});
    EXPECT_FALSE(Peca().ItemComQuantidadeNegativa(1, 1, 1));
    // The columns keep three decimals: -0.001 is the smallest negative quantity they hold.
    for (const QString& c : colunas) {
        Executa({"update PEC_ITEM_REVENDA set " + c + " = -0.001"});
        EXPECT_TRUE(Peca().ItemComQuantidadeNegativa(1, 1, 1)) << c.toStdString();
        EXPECT_FALSE(Peca().ItemComQuantidadeNegativa(1, 2, 1)) << c.toStdString(); // no such row
        // Each column goes back to 0, so the next iteration tests one column alone.
        Executa({"update PEC_ITEM_REVENDA set " + c + " = 0"});
    }
}

// Transit goes to the item at dealership 2 that COD_ITEM_TRANSFERENCIA names. No code keeps item
// 1, "P5" maps to item 5, and a code matching no item falls back to item 1. The sender's stock
// drops by 3 and its own transit stays 0. Cancelling takes the 3 out of transit again.
TEST_F(EstoqueTest, ATransferExitPutsTheGoodsInTransitAtTheReceivingDealership) {
    const struct {
        const char* codigo; // COD_ITEM_TRANSFERENCIA of the item at the receiving dealership
        int itemLa;
    } casos[] = {{nullptr, 1}, {"P5", 5}, {"NADA", 1}};
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = "TS"};
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        Item(1, {{"COD_ITEM_TRANSFERENCIA", c.codigo ? QVariant(c.codigo) : QVariant()}}, 2);
        Item(5, {}, 2);
        Capa(n, {{"CLIENTE", 902}}); // the customer of dealership 2
        Linha(n, 1, 1, 3, 30);
        ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 7);
        EXPECT_DOUBLE_EQ(Estoque(c.itemLa, "QTD_TRANSITO", 2), 3) << c.itemLa;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_TRANSITO", 1), 0);
        ASSERT_EQ(Movimenta(n, "C"), 0) << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(c.itemLa, "QTD_TRANSITO", 2), 0);
    }
}

// The entry points at dealership 2's exit 700 through the ORIGINAL_TRANS columns. With the exit
// posted, the 3 come off the 4 in transit, leaving 1. With the exit cancelled, transit stays 4.
// The stock rises by 3 either way.
TEST_F(EstoqueTest, ThePostedTransferEntryTakesTheGoodsOutOfTransitUnlessItsExitWasCancelled) {
    for (const char* situacaoSaida : {"F", "C"}) {
        Limpa();
        const NotaTeste saida{.Revenda = 2, .Numero = 70, .Tipo = "TS"}, entrada{.Numero = 70, .Tipo = "TE"};
        Capa(saida, {{"OPERACAO", 700}, {"STATUS", situacaoSaida}});
        Item(1, {{"QTD_TRANSITO", 4}});
        Capa(entrada, {{"EMPRESA_ORIGINAL_TRANS", 1}, {"REVENDA_ORIGINAL_TRANS", 2}, {"OPERACAO_ORIGINAL_TRANS", 700}});
        Linha(entrada, 1, 1, 3, 30);
        ASSERT_EQ(Movimenta(entrada, "N"), 0) << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 3);
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_TRANSITO"), QString(situacaoSaida) == "C" ? 4 : 1) << situacaoSaida;
    }
}

// Each subtype moves one column by the line's 2, floored at 0 on the way down: 1 − 2 and 1.5 − 2
// give 0, and 5 − 2 gives 3. A null column counts as 0, so null + 2 = 2. Only litigation also
// moves the book quantity: 10 + 2 on posting and 10 − 2 on cancelling.
TEST_F(EstoqueTest, QuantitiesBySubtypeMoveAndAreClamped) {
    const struct {
        const char* tipo;
        const char* operacao;
        const char* coluna;
        QVariant antes;
        double depois, contabilDepois;
    } casos[] = {
        {"LT", "N", "QTD_LITIGIO", 0, 2, 12},
        {"LT", "C", "QTD_LITIGIO", 1, 0, 8},
        {"RT", "N", "QTD_TERCEIROS", 0, 2, 10},
        {"RT", "C", "QTD_TERCEIROS", 1.5, 0, 10},
        {"RR", "N", "QTD_TERCEIROS", 5, 3, 10}, // the return of an exit to third parties
        {"RR", "N", "QTD_TERCEIROS", 1, 0, 10},
        {"PT", "N", "QTD_PERTENCE_TERCEIROS", QVariant(), 2, 10},
        {"PT", "C", "QTD_PERTENCE_TERCEIROS", 1, 0, 10},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste remessa{.Numero = 50, .Tipo = "RT"}, n{.Tipo = c.tipo};
        Capa(remessa); // FATOPERACAO 501
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        // A null before value is written as SQL null rather than as text.
        Executa({QStringLiteral("update PEC_ITEM_REVENDA set %1 = %2")
                     .arg(c.coluna, c.antes.isNull() ? "null" : c.antes.toString())});
        Capa(n, {{"FATOPERACAO_ORIGINAL", 501}});
        Linha(n, 1, 1, 2, 20);
        const std::string caso = std::string(c.tipo) + " " + c.operacao + " " + c.coluna;
        ASSERT_EQ(Movimenta(n, c.operacao), 0) << caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, c.coluna), c.depois) << caso;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), c.contabilDepois) << caso;
    }
}

TEST_F(EstoqueTest, TheCustomerWarehouseKeepsItsQuantityByMonth) {
    Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
    // A warehouse exit without a warehouse customer is the invoice customer's; the month's first inserts.
    const NotaTeste primeira{.Numero = 1, .Tipo = "AZ"}, segunda{.Numero = 2, .Tipo = "AZ"};
    Capa(primeira);
    Linha(primeira, 1, 1, 3, 0, {{"CLIENTE_ARMAZEM", QVariant()}});
    ASSERT_EQ(Movimenta(primeira, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    const QString armazem = "select list(CLIENTE_ARMAZEM || '/' || ANO || '/' || MES || '=' || QUANTIDADE) "
                            "from PEC_ITEM_ARMAZEM";
    EXPECT_EQ(Valor(armazem), "900/2024/3=3.000");
    Capa(segunda);
    // A second exit in the same month changes the existing row rather than adding one: 3 − 1
    // leaves a single row holding 2.
    Linha(segunda, 1, 1, 1, 0);
    ASSERT_EQ(Movimenta(segunda, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Valor(armazem), "900/2024/3=2.000");

    // A sale from the customer's warehouse takes out of its month while it holds something, down to 0.
    const NotaTeste venda{.Numero = 3};
    Capa(venda);
    Linha(venda, 1, 1, 2.5, 0, {{"CLIENTE_ARMAZEM", 900}});
    ASSERT_EQ(Movimenta(venda, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    // The sale of 2.5 against the 2 held leaves 0, not −0.5.
    EXPECT_EQ(Valor(armazem), "900/2024/3=0.000");
}

// Item 1: selling 3 of 3.004 leaves 0.004. The expected row shows it as 0.000, with the stock
// value, the value without ICMS, the retained ICMS base and value, and the boutique quantity all
// zeroed. Item 2: selling 1 at cost 1 would leave no value for 9 units, so the floor keeps one
// cent per unit.
TEST_F(EstoqueTest, TheStockValueFloorFollowsTheBookQuantity) {
    const NotaTeste n{.Numero = 1}, m{.Numero = 2};
    Item(1, {{"QTD_CONTABIL", 3.004},
             {"VAL_ESTOQUE", 30},
             {"VAL_ESTOQUE_SEM_ICMSRET", 30},
             {"BASE_ICMS_RETIDO", 8},
             {"VAL_ICMS_RETIDO", 2},
             {"QTD_BOUTIQUE", 2}});
    Item(2, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 1}, {"VAL_ESTOQUE_SEM_ICMSRET", 1}});
    Capa(n);
    Linha(n, 1, 1, 3, 20);
    Capa(m);
    Linha(m, 1, 2, 1, 1);
    // The invoices move one at a time, so each item is read after its own invoice.
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Valor("select QTD_CONTABIL || ' ' || VAL_ESTOQUE || ' ' || VAL_ESTOQUE_SEM_ICMSRET || ' ' || "
                    "BASE_ICMS_RETIDO || ' ' || VAL_ICMS_RETIDO || ' ' || QTD_BOUTIQUE from PEC_ITEM_REVENDA "
                    "where ITEM_ESTOQUE = 1"),
              "0.000 0.00 0.00 0.00 0.00 0.000");
    ASSERT_EQ(Movimenta(m, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Estoque(2, "VAL_ESTOQUE"), 0.09); // one cent for each of the 9 left
    EXPECT_DOUBLE_EQ(Estoque(2, "VAL_ESTOQUE_SEM_ICMSRET"), 0.09);
}

// Contact 20 has origin "S" and a partner order row for a VS exit. Without balance control, the
// line's 2 come off QTD_CONFERENCIA (5 → 3). With QTD_CONTROLE_SALDO_ITENS = 1, they come off
// QTD_COMPROMETIDA instead.
TEST_F(EstoqueTest, APartnerOrderOfACounterContactMovesItsCommittedColumn) {
    const struct {
        bool controleSaldo; // CUM_PARAMETRO.QTD_CONTROLE_SALDO_ITENS = 1 at the invoice's dealership
        double conferencia, comprometida;
    } casos[] = {{false, 3, 5}, {true, 5, 3}};
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n;
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_CONFERENCIA", 5}, {"QTD_COMPROMETIDA", 5}});
        Capa(n, {{"CONTATO", 20}});
        Linha(n, 1, 1, 2, 20);
        Executa(
            {"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 20, 'S')",
             "insert into CUM_PARTNET (ID_CUM_PARTNET, EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, "
             "TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, PEDIDO) values (1, 1, 1, 100, '1', 'VS', 1, 'X')",
             QStringLiteral("insert into CUM_PARAMETRO (EMPRESA, REVENDA, QTD_CONTROLE_SALDO_ITENS) values (1, 1, %1)")
                 .arg(c.controleSaldo ? 1 : 0)});
        ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONFERENCIA"), c.conferencia) << c.controleSaldo;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_COMPROMETIDA"), c.comprometida) << c.controleSaldo;
    }
}
