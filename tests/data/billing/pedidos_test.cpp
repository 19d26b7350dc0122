// Orders in step with the invoice: the warranty request of a warranty order, the part requested without stock
// put on its work order, the warranty types in the checks and the manufacturing quantity, the purchase order
// receipt, and the repurchase and partner-order lines a cancellation gives back.

#include "tests/data/billing/movimento_fixture.h"
#include "tests/support/numerador_recusado.h"

// Sets up warranty orders, purchase orders and repurchase and partner-order rows, then checks what
// posting ("N") or cancelling ("C") an invoice through Movimenta writes back to them and to stock.
// Garantia builds the order, its item and the waiting request; EntradaGarantia adds the entry
// invoice against that order; ServidaAoBalcao adds a posted two-line exit. Solicitacao and LinhaOS
// turn the request row and the work-order line into single strings for comparison. Each case first
// calls Limpa, so tests and loop cases do not see each other's rows.
class PedidosTest : public MovimentoTest {
protected:
    // A Renault dealership (new warranty flag as given); order "G1" of the given type with its item 1 for
    // contact 30 on work order 500, and the contact's request of 2 (request 3, launch 4) waiting for the part.
    void Garantia(const char* tipoPedido, dal::TNamedValues solicitacao = {}, const char* novaGarantia = "S") {
        // The order line asks for 20 with 0 received and carries contact 30 and work order 500,
        // the same contact and order number that open the expected work-order line strings.
        Executa({"update GER_REVENDA set MARCA = 'RENA' where REVENDA = 1",
                 QStringLiteral("insert into REN_PARAMETRO (EMPRESA, REVENDA, NOVA_GARANTIA) values (1, 1, '%1')")
                     .arg(novaGarantia),
                 QStringLiteral("insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, TIPO) values (1, 1, 'G1', '%1')")
                     .arg(tipoPedido),
                 "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, CONTATO, NRO_OS, QTDE_PEDIDA, "
                 "QTDE_BAIXADA, SITUACAO) values (1, 1, 'G1', 1, 30, 500, 20, 0, '0')"});
        // solicitacao comes after the defaults; the warranty-types test uses it to replace the
        // order-type and without-stock columns.
        Insere("OFI_PECA_SOLICITADA",
               {{"EMPRESA", 1},
                {"REVENDA", 1},
                {"CONTATO", 30},
                {"NRO_SOLICITACAO", 3},
                {"NRO_LANCAMENTO", 4},
                {"ITEM_ESTOQUE", 1},
                {"QUANTIDADE", 2},
                {"QTD_ALOCADA", 0},
                {"SEM_ESTOQUE", "S"},
                {"SITUACAO", 4},
                {"TIPO_PEDIDO_RENAULT", 7},
                {"VAL_DESCONTO", 1.5},
                {"PER_DESCONTO", 2.5},
                {"VAL_UNITARIO", 30.25},
                {"TIPO_DESCONTO", "V"}},
               solicitacao);
    }
    // An entry of q units of item 1 against order "G1".
    void EntradaGarantia(const NotaTeste& n, double q, const char* status = "A") {
        // The status defaults to "A"; the warranty-types test passes "F" for cancellations, the
        // status ServidaAoBalcao gives a posted invoice.
        Capa(n, {{"STATUS", status}});
        Linha(n, 1, 1, q, 10 * q, {{"PEDIDO", "G1"}, {"REVENDA_PEDIDO", 1}});
    }
    // A posted invoice of items 1 and 2 (2 and 1 units) to contact 50, a parts-counter contact ("S").
    void ServidaAoBalcao(const NotaTeste& n) {
        Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 50, 'S')"});
        // Both items start with 10 units worth 100, so the cancelled exit has stock rows to act
        // on.
        for (int item : {1, 2})
            Item(item, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        Capa(n, {{"STATUS", "F"}, {"CONTATO", 50}});
        Linha(n, 1, 1, 2, 20);
        Linha(n, 2, 2, 1, 10);
    }
    // Joins the situation and the allocated quantity, e.g. "4 0.000" as inserted and "2 2.000"
    // once the request of 2 is allocated.
    QString Solicitacao() const { return Valor("select SITUACAO || ' ' || QTD_ALOCADA from OFI_PECA_SOLICITADA"); }
    QString LinhaOS() const {
        // Joins every checked column of the work-order line into one string; the tests expect an
        // empty string when no line exists.
        return Valor("select NRO_OS || ' ' || NRO_LANCAMENTO || ' ' || CONTATO || ' ' || NRO_SOLICITACAO || ' ' || "
                     "NRO_LANCAMENTO_SOL || ' ' || ITEM_ESTOQUE || ' ' || VENDEDOR || ' ' || TIPO_SERVICO || ' ' || "
                     "QUANTIDADE || ' ' || VAL_DESCONTO || ' ' || PER_DESCONTO || ' ' || VAL_UNITARIO || ' ' || "
                     "TIPO_LANCAMENTO || ' ' || TIPO_DESCONTO || ' ' || SITUACAO from OFI_PECA_OS");
    }
};

TEST_F(PedidosTest, APartRequestedWithoutStockIsAllocatedToItsWorkOrderAndTakenBackOnCancellation) {
    const struct {
        const char* caso;
        bool oficina; // the request's contact has its attendance and workshop request rows
        // The two expected lines differ only in seller (0 or 9) and service type (GF or GI), which
        // come from the attendance and request rows when the case inserts them.
        const char* linhaOS;
    } casos[] = {
        {"without workshop request", false, "500 1 30 3 4 1 0 GF 2.000 1.50 2.5000 30.2500 1 V A"},
        {"with attendance and request", true, "500 1 30 3 4 1 9 GI 2.000 1.50 2.5000 30.2500 1 V A"},
    };
    for (const auto& c : casos) {
        Limpa();
        Garantia("G");
        if (c.oficina)
            Executa({"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, VENDEDOR) values (1, 1, 30, 9)",
                     "insert into OFI_SOLICITACAO (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, TIPO_SERVICO) "
                     "values (1, 1, 30, 3, 'GI')"});
        const NotaTeste n{.Tipo = "CE"};
        // The item starts with 2 units estimated, so a rise to 4 after posting shows the request's
        // 2 added.
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_ORCADA", 2}});
        EntradaGarantia(n, 2);
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // Posting moves the request from situation 4 with nothing allocated to situation 2 with
        // its 2 units allocated.
        EXPECT_EQ(Solicitacao(), "2 2.000") << c.caso;
        EXPECT_EQ(LinhaOS(), c.linhaOS) << c.caso;
        // The movement item takes the request's order type 7 and its without-stock flag "S".
        EXPECT_EQ(Valor("select TIPO_PEDIDO_RENAULT || SEM_ESTOQUE from FAT_MOVIMENTO_ITEM"), "7S") << c.caso;
        // The book quantity and the estimates move together.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 12) << c.caso;
        // Worked: book 10 + 2 entered = 12, estimates 2 + 2 = 4.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_ORCADA"), 4) << c.caso;

        ASSERT_EQ(Movimenta(n, "C"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // Cancelling puts the request back to its inserted "4 0.000", removes the work-order line
        // and restores book 10 and estimates 2.
        EXPECT_EQ(Solicitacao(), "4 0.000") << c.caso;
        EXPECT_EQ(LinhaOS(), "") << c.caso;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 10) << c.caso;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_ORCADA"), 2) << c.caso;
    }
}

// The work-order line's launch number failing fails the posting: nothing of the entry is written.
TEST_F(PedidosTest, AFailingLaunchNumberFailsTheWholeEntry) {
    Limpa();
    Garantia("G");
    const NotaTeste n{.Tipo = "CE"};
    Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_ORCADA", 2}});
    EntradaGarantia(n, 2);
    // While recusado lives, taking a number for OFI_PECA_OS fails, so the entry fails at the step
    // that writes the work-order line.
    testsupport::NumeradorRecusado recusado(Conexao(), {"OFI_PECA_OS"});
    EXPECT_NE(Movimenta(n, "N"), 0);
    EXPECT_EQ(LinhaOS(), "");
    // The request, work-order line and book quantity all keep the values they had before the
    // posting.
    EXPECT_EQ(Solicitacao(), "4 0.000");
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 10);
}

TEST_F(PedidosTest, WithoutAWarrantyOrderTheRequestValuesStayEmpty) {
    const struct {
        const char* caso;
        const char* tipoPedido;
        const char* novaGarantia;
    } casos[] = {{"an order of another type", "N", "S"}, {"a dealership without the new warranty", "G", "N"}};
    for (const auto& c : casos) {
        Limpa();
        Garantia(c.tipoPedido, {}, c.novaGarantia);
        const NotaTeste n{.Tipo = "CE"};
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_ORCADA", 2}});
        EntradaGarantia(n, 2);
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // The request stays as inserted and no work-order line is written, yet the entry still
        // posts and the book goes 10 + 2 = 12.
        EXPECT_EQ(Solicitacao(), "4 0.000") << c.caso;
        EXPECT_EQ(LinhaOS(), "") << c.caso;
        // coalesce turns a null order type into "-", so the check shows the movement item got no
        // value from the request.
        EXPECT_EQ(Valor("select coalesce(TIPO_PEDIDO_RENAULT, '-') from FAT_MOVIMENTO_ITEM"), "-") << c.caso;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 12) << c.caso;
        // Without a warranty order the recount sets the estimates from the requests: none allocated.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_ORCADA"), 0) << c.caso;
    }
}

TEST_F(PedidosTest, TheWarrantyTypeReachesTheChecksAndTheManufacturingQuantity) {
    const struct {
        const char* caso;
        int tipo;
        const char* operacao;
        // fabricacao is QTD_FABRICACAO before the entry and q the units entered.
        double fabricacao, q;
        // resultado is what Movimenta must return: 0 for success, 1 for the refused cancellation
        // of type 0.
        int resultado;
        // Worked: type 480 with 5 in manufacturing and 3 entered leaves 5 − 3 = 2; without
        // manufacturing the test expects 3; the refused type-0 case keeps its book at 7.
        double contabilDepois, fabricacaoDepois;
    } casos[] = {
        {"type 450: a cancelled entry is not checked", 450, "C", 0, 10, 0, 0, 0},
        {"type 0: the same entry is refused", 0, "C", 0, 10, 1, 7, 0},
        {"type 480 without manufacturing", 480, "N", 0, 3, 0, 7, 3},
        {"type 480 with manufacturing", 480, "N", 5, 3, 0, 7, 2},
    };
    for (const auto& c : casos) {
        Limpa();
        // The request is set to not without stock, with the case's order type.
        Garantia("G", {{"TIPO_PEDIDO_RENAULT", c.tipo}, {"SEM_ESTOQUE", "N"}});
        const NotaTeste n{.Tipo = "CE"};
        Item(1, {{"QTD_CONTABIL", 7}, {"VAL_ESTOQUE", 70}, {"QTD_FABRICACAO", c.fabricacao}});
        // Cancelled cases are given status "F" so the invoice being cancelled is a posted one; the
        // others are open with "A".
        EntradaGarantia(n, c.q, *c.operacao == 'C' ? "F" : "A");
        EXPECT_EQ(Movimenta(n, c.operacao), c.resultado) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), c.contabilDepois) << c.caso;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_FABRICACAO"), c.fabricacaoDepois) << c.caso;
    }
}

TEST_F(PedidosTest, APostedEntryReceivesItsOrderLineAndUndoingItOpensTheLineAgain) {
    const struct {
        const char* caso;
        double q;
        QVariant revendaPedido;
        int revendaDoPedido;
        const char* recebido;
    } casos[] = {
        {"completing receipt", 6, QVariant(), 1, "3 10.000 2024-03-10"},
        {"partial receipt", 5, QVariant(), 1, "2 9.000 2024-03-10"},
        {"order of the other dealership", 5, 2, 2, "2 9.000 2024-03-10"},
    };
    for (const auto& c : casos) {
        Limpa();
        // Each dealership gets an order line "P'1" for item 1 with 10 ordered, 4 received and
        // situation '2'; the quote is doubled inside the SQL literal.
        for (int revenda : {1, 2})
            Executa({QStringLiteral("insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, "
                                    "QTDE_BAIXADA, SITUACAO) values (1, %1, 'P''1', 1, 10, 4, '2')")
                         .arg(revenda)});
        const NotaTeste n{.Tipo = "CE"};
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_PEDIDA", 10}});
        Capa(n);
        // A null REVENDA_PEDIDO makes the entry receive the order of its own dealership 1; the
        // third case names dealership 2.
        Linha(n, 1, 1, c.q, 10 * c.q, {{"PEDIDO", "P'1"}, {"REVENDA_PEDIDO", c.revendaPedido}});
        // Shows situation, received quantity and receipt date, or "-" when no date is set; %1
        // picks the dealership.
        const QString pedido = QStringLiteral("select SITUACAO || ' ' || QTDE_BAIXADA || ' ' || "
                                              "coalesce(cast(cast(DTA_BAIXA as date) as varchar(10)), '-') "
                                              "from PEC_ITEM_PEDIDO where REVENDA = %1");
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // Worked: 4 + 6 = 10 completes the order and sets situation 3; 4 + 5 = 9 keeps situation
        // 2; both set the receipt date.
        EXPECT_EQ(Valor(pedido.arg(c.revendaDoPedido)), c.recebido) << c.caso;
        // 3 − revendaDoPedido is the other dealership, whose line must stay at "2 4.000 -".
        EXPECT_EQ(Valor(pedido.arg(3 - c.revendaDoPedido)), "2 4.000 -") << c.caso;
        // The item's quantity on order falls by the units received, e.g. 10 − 6 = 4.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_PEDIDA"), 10 - c.q) << c.caso;

        // Open again with nothing received, whatever earlier invoices received; the quantity back on order.
        ASSERT_EQ(Movimenta(n, "C"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Valor(pedido.arg(c.revendaDoPedido)), "0 0.000 -") << c.caso;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_PEDIDA"), 10) << c.caso;
    }
}

TEST_F(PedidosTest, CancellingAnExitGivesItsRepurchaseAndPartnerOrderLinesBack) {
    // Placeholders: table, invoice number, transaction type, invoice line order, and return order,
    // which fixes the listing order.
    const QString recompra = "insert into %1 (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, "
                             "TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ORDEM_NOTA_SAIDA, NUMERO_ORDEM_RETORNO, "
                             "SITUACAO_ITEM) values (1, 1, %2, '1', '%3', 1, %4, %5, 'F')";
    // Lists each row as number (or "-"), series, type, counter, line order and situation, sorted
    // by return order.
    const QString liberadas = "select list(coalesce(cast(NUMERO_NOTA_SAIDA as varchar(10)), '-') || '/' || "
                              "SERIE_NOTA_SAIDA || '/' || TIPO_TRANSACAO_SAIDA || '/' || CONTADOR_SAIDA || '/' || "
                              "ORDEM_NOTA_SAIDA || '/' || SITUACAO_ITEM) from (select * from %1 order by "
                              "NUMERO_ORDEM_RETORNO)";
    // GMC: a return to the supplier; MBB: a sale. Both lines of the invoice at the first line.
    for (const auto& [tabela, tipo] : {std::pair{"GMC_RECOMPRA", "DF"}, std::pair{"MBB_RECOMPRA", "VS"}}) {
        Limpa();
        const NotaTeste n{.Tipo = tipo};
        Executa({recompra.arg(tabela).arg(100).arg(tipo).arg(1).arg(1),
                 recompra.arg(tabela).arg(100).arg(tipo).arg(2).arg(2),
                 recompra.arg(tabela).arg(101).arg(tipo).arg(1).arg(3)});
        ServidaAoBalcao(n);
        ASSERT_EQ(Movimenta(n, "C"), 0) << tabela << ": " << Peca().sPvMensagemErro.toStdString();
        // Both rows of invoice 100 lose number, series, type, counter and line order and end in
        // situation "C"; the row of invoice 101 stays "F".
        EXPECT_EQ(Valor(liberadas.arg(tabela)), QStringLiteral("-///0/0/C,-///0/0/C,101/1/%1/1/1/F").arg(tipo))
            << tabela;
    }

    // A partner order: the line of each item (its substitute when it has one) gets back its selection.
    Limpa();
    const NotaTeste n;
    const QString parceiro = "insert into CUM_PARTNET (EMPRESA, REVENDA, NUMERO_NOTA_SAIDA, SERIE_NOTA_SAIDA, "
                             "TIPO_TRANSACAO_SAIDA, CONTADOR_SAIDA, ORDEM_NOTA_SAIDA, PEDIDO, ITEM_ESTOQUE_CUMMINS, "
                             "ITEM_SUBSTITUTO_CUMMINS, QUANTIDADE_BO, QTD_ATENDIDA, QTD_SELECAO, SITUACAO_ITEM) "
                             "values (1, 1, 100, '1', 'VS', 1, %1, 'PN', %2, %3, %4, %5, %6, 'F')";
    // Placeholders: line order, item and substitute (filled by one two-argument arg call),
    // back-order quantity, attended and selected quantity.
    Executa({parceiro.arg(1).arg("'1'", "null").arg(0).arg(5).arg(2),
             parceiro.arg(2).arg("'99'", "'2'").arg(1).arg(4).arg(1),
             parceiro.arg(3).arg("'2'", "'77'").arg(0).arg(6).arg(1)});
    ServidaAoBalcao(n);
    ASSERT_EQ(Movimenta(n, "C"), 0) << Peca().sPvMensagemErro.toStdString();
    // Worked, sorted by item: item 1 gives 5 − 2 = 3 and ends "S"; the item-2 row with substitute
    // 77 is untouched; item 99, matched through its substitute 2, gives 4 − 1 = 3 and ends "B".
    // The row with back-order 1 ends "B", those with 0 end "S".
    EXPECT_EQ(Valor("select list(coalesce(cast(NUMERO_NOTA_SAIDA as varchar(10)), '-') || '/' || "
                    "TIPO_TRANSACAO_SAIDA || '/' || QTD_ATENDIDA || '/' || SITUACAO_ITEM) "
                    "from (select * from CUM_PARTNET order by ITEM_ESTOQUE_CUMMINS)"),
              "-//3/S,100/VS/6/F,-//3/B");
}
