// The recount at the end of a stock movement: the quantities other documents hold on each item counted again
// from those documents, the invoice's own counter reservations released, the month-closing entry and the stock
// adjustment of the second parts library, in that order, all or nothing.

#include "tests/data/billing/movimento_fixture.h"

using RecontagemTest = MovimentoTest;

// Each case starts from Limpa() and seeds the item with 9 in every counter, so the expected values
// can only come from the recount over the documents inserted below, not from what the item held
// before.
TEST_F(RecontagemTest, OtherDocumentsGiveTheQuantitiesWhateverTheyWereBefore) {
    const struct {
        const char* caso;
        QString quantidadesOS; // QUANTIDADE of the reserved work-order line of another contact
        double alocada;
    } casos[] = {{"another contact's reserved line", "1", 1}, {"a negative sum", "-3", 0}};
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n;
        Item(1, {{"QTD_CONTABIL", 20}, {"VAL_ESTOQUE", 200}, {"QTD_ORCADA", 9}, {"QTD_ALOCADA", 9},
                 {"QTD_NEGOCIACAO", 9}, {"QTD_NEGOCIACAO_BOUTIQUE", 9}});
        Capa(n, {{"CONTATO", 40}});
        Linha(n, 1, 1, 1, 10);
        // The invoice's contact is 40, so its own counter reservation is ATENDE_BALCAO 40.
        // Work-order lines of contact 40 or of work order 400 belong to the invoice's own side and
        // are left out of the count.
        Executa({"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 40, 'CH40')",
                 "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 400, 40)",
                 // Estimates: two waiting, one allocated, one closed (not counted).
                 "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                 "ITEM_ESTOQUE, SITUACAO, QTD_ALOCADA) values (1, 1, 60, 1, 1, 1, 4, 2)",
                 "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                 "ITEM_ESTOQUE, SITUACAO, QTD_ALOCADA) values (1, 1, 61, 1, 1, 1, 4, 2.5)",
                 "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                 "ITEM_ESTOQUE, SITUACAO, QTD_ALOCADA) values (1, 1, 62, 1, 1, 1, 2, 0.5)",
                 "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
                 "ITEM_ESTOQUE, SITUACAO, QTD_ALOCADA) values (1, 1, 63, 1, 1, 1, 3, 7)",
                 // Work-order lines: only the reserved line of another contact and work order counts.
                 "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, "
                 "QUANTIDADE, SITUACAO, TIPO_LANCAMENTO) values (1, 1, 500, 1, 50, 1, " + c.quantidadesOS + ", 'R', 2)",
                 "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, "
                 "QUANTIDADE, SITUACAO, TIPO_LANCAMENTO) values (1, 1, 400, 1, 41, 1, 7, 'R', 1)",   // own work order
                 "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, "
                 "QUANTIDADE, SITUACAO, TIPO_LANCAMENTO) values (1, 1, 501, 1, 40, 1, 8, 'R', 1)",   // own contact
                 "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, "
                 "QUANTIDADE, SITUACAO, TIPO_LANCAMENTO) values (1, 1, 502, 1, 51, 1, 6, 'F', 1)",   // not reserved
                 "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, "
                 "QUANTIDADE, SITUACAO, TIPO_LANCAMENTO) values (1, 1, 503, 1, 52, 1, 4, 'R', 3)",   // another kind
                 // Counter reservations: the invoice's own (released), another contact's, a boutique one.
                 "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, "
                 "CONTATO_BOUTIQUE, COMPROMETIDO, QTDE_COMPROMETIDA) values (1, 1, 40, 1, 1, 'N', 'S', 4)",
                 "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, "
                 "CONTATO_BOUTIQUE, COMPROMETIDO, QTDE_COMPROMETIDA) values (1, 1, 70, 1, 1, 'N', 'S', 2)",
                 "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, "
                 "CONTATO_BOUTIQUE, COMPROMETIDO, QTDE_COMPROMETIDA) values (1, 1, 71, 1, 1, 'S', 'S', 3)",
                 "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, "
                 "CONTATO_BOUTIQUE, COMPROMETIDO, QTDE_COMPROMETIDA) values (1, 1, 72, 1, 1, 'N', 'N', 6)"});
        // The error text from Peca() is streamed only to explain a non-zero return code.
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // Estimates that are still waiting or allocated count toward QTD_ORCADA: 2 + 2.5 + 0.5 =
        // 5. The closed estimate holding 7 is left out.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_ORCADA"), 5) << c.caso;
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_ALOCADA"), c.alocada) << c.caso;
        // This counts the committed, non-boutique reservations of other attendances. Row 70 gives
        // 2. Row 72 is not committed, and the invoice's own row 40 is released before the count.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_NEGOCIACAO"), 2) << c.caso;
        // Only the committed boutique row 71 counts, giving 3.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_NEGOCIACAO_BOUTIQUE"), 3) << c.caso;
        // The inner order by fixes the order of the rows in the joined text. Rows 70, 71 and 72
        // keep their quantities; only row 40 is deleted.
        EXPECT_EQ(Valor("select list(ATENDE_BALCAO || '=' || QTDE_COMPROMETIDA) from (select * from PEC_PECA_BALCAO "
                        "order by ATENDE_BALCAO)"),
                  "70=2.000,71=3.000,72=6.000") // the invoice's own row is gone with its closed attendance
            << c.caso;
    }
}

// The test uses an entry invoice with two items. The first library posts a month-closing entry for
// each item. The second library then calls AtualizaTAplicacao followed by AcertaEstoque for each
// item, in line order.
TEST_F(RecontagemTest, EachItemIsClosedThenAdjustedByThePartsLibraries) {
    const NotaTeste n{.Tipo = "CE"};
    Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
    Item(2, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
    Capa(n);
    Linha(n, 1, 1, 1, 10);
    Linha(n, 2, 2, 1, 10);
    // Reading each journal here empties it, so the checks below see only the calls made by the
    // movement.
    Diario("ZqPecas01", "Pecas01");
    Diario("ZqPecas02", "Pecas02");
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    // filter leaves out any other call that the first library journals, keeping just the closing
    // entries.
    EXPECT_EQ(Diario("ZqPecas01", "Pecas01").filter("LancaEncerramentoItem"),
              QStringList({"LancaEncerramentoItem 0 [1|1|1|10/03/2024|0|false]",
                           "LancaEncerramentoItem 0 [1|1|2|10/03/2024|0|false]"}));
    EXPECT_EQ(Diario("ZqPecas02", "Pecas02"),
              QStringList({"AtualizaTAplicacao 0", "AcertaEstoque 0 [1|1|1|10/03/2024|0]", "AtualizaTAplicacao 0",
                           "AcertaEstoque 0 [1|1|2|10/03/2024|0]"}));
    // A deletion leaves no line: nothing is recounted.
    ASSERT_EQ(Movimenta(n, "E"), 0) << Peca().sPvMensagemErro.toStdString();
    // The earlier read emptied this journal, so an empty result shows that the deletion adjusted
    // no item.
    EXPECT_TRUE(Diario("ZqPecas02", "Pecas02").isEmpty());
}

// Each case makes the second and last item fail at a different step. Return code 3 and a non-empty
// message report the failure, and an unchanged snapshot shows that none of the first item's work
// survives.
TEST_F(RecontagemTest, AFailureAtTheLastItemLeavesEveryTableAsBefore) {
    const struct {
        const char* caso;
        QStringList preparo, desfaz;
    } casos[] = {
        // The parts library posts no closing for an item the dealer does not stock.
        {"closing entry refused", {"delete from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 2"}, {}},
        {"recount update refused",
         {"create or alter exception TST_RECUSA 'recusado'",
         "create or alter trigger TST_RECONTAGEM for PEC_ITEM_REVENDA before update as begin "
         "if (new.ITEM_ESTOQUE = 2 and new.QTD_NEGOCIACAO_BOUTIQUE = 0 and new.QTD_ORCADA = 0 and "
         "old.QTD_ORCADA = 6) then exception TST_RECUSA; end"},
         {"drop trigger TST_RECONTAGEM"}},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n;
        // Both items start with QTD_ORCADA 6 and no document holds them, so the recount drops it
        // to 0. The trigger in the second case matches only that recount update of item 2.
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_ORCADA", 6}});
        Item(2, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_ORCADA", 6}});
        Capa(n);
        Linha(n, 1, 1, 1, 10);
        Linha(n, 2, 2, 1, 10);
        for (const QString& comando : c.preparo)
            Executa({comando});
        // The snapshot is taken after the preparation, so the deleted row or the new trigger is
        // part of the expected state.
        const QStringList antes = Retrato();
        EXPECT_EQ(Movimenta(n, "N"), 3) << c.caso;
        EXPECT_FALSE(Peca().sPvMensagemErro.isEmpty()) << c.caso;
        EXPECT_EQ(Retrato(), antes) << c.caso;
        // Dropping the trigger stops it from refusing later updates of PEC_ITEM_REVENDA. The
        // exception it raises is left in place.
        for (const QString& comando : c.desfaz)
            Executa({comando});
    }
}
