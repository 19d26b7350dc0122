// Boutique stock documents: one document per movement of a boutique contact's invoice, one line per invoice
// line with the quantity signed as the stock moves; and the whole movement undone when a batch or document
// statement fails.

#include <QDateTime>

#include "tests/data/billing/movimento_fixture.h"

// Fixture for boutique stock documents, written for a sale to contact 60.
class BoutiqueTest : public MovimentoTest {
protected:
    // A sale to contact 60 (a boutique contact or not) of items 1 and 2 (10 in stock, 5 of them for the
    // boutique) on lines of orders 3 and 5.
    void Venda(const NotaTeste& n, const char* boutique, const char* status = "A") {
        for (int item : {1, 2})
            Item(item, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_BOUTIQUE", 5}});
        // Update or insert lets each call set contact 60's boutique flag again without a duplicate
        // row.
        Executa({QStringLiteral("update or insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CONTATO_BOUTIQUE) "
                                "values (1, 1, 60, '%1') matching (EMPRESA, REVENDA, CONTATO)")
                     .arg(boutique)});
        Capa(n, {{"STATUS", status}, {"CONTATO", 60}});
        // The order sequences 3 and 5 become the document lines' SEQUENCIA, as LinhasDocumentos
        // shows with 1/3/1 and 1/5/2.
        Linha(n, 3, 1, 2, 20);
        Linha(n, 5, 2, 1.5, 15);
    }
    QString Documentos() const {
        // One entry per document holds number, direction, type, user, emission date and text,
        // joined by '|' and ordered by number.
        return Valor("select list(DOCUMENTO || ' ' || ENTRADA_SAIDA || ' ' || TIPO || ' ' || USUARIO || ' ' || "
                     "cast(DATA_EMISSAO as date) || ' ' || OBSERVACAO, '|') "
                     "from (select * from PEC_BOUTIQUE_CAPA order by DOCUMENTO)");
    }
    QString LinhasDocumentos() const {
        // One entry per document line holds document/sequence/item/quantity, space-separated, in
        // document and sequence order.
        return Valor("select list(DOCUMENTO || '/' || SEQUENCIA || '/' || ITEM_ESTOQUE || '/' || QUANTIDADE, ' ') "
                     "from (select * from PEC_BOUTIQUE_ITEM order by DOCUMENTO, SEQUENCIA)");
    }
};

TEST_F(BoutiqueTest, APostingACancellationAndADeletionEachWriteTheirDocument) {
    // The processing date becomes each document's emission date, 2024-03-20.
    Aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 3, 20));
    const NotaTeste venda{.Numero = 100}, excluida{.Numero = 101};
    Venda(venda, "S");

    // The sale writes document 1 with direction S and negated quantities. Item 1's boutique stock
    // drops from 5 to 3 by the line's 2.
    ASSERT_EQ(Movimenta(venda, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Documentos(), "1 S A 7 2024-03-20 VENDA DA BOUTIQUE - CONTATO: 60");
    EXPECT_EQ(LinhasDocumentos(), "1/3/1/-2.000 1/5/2/-1.500");
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_BOUTIQUE"), 3);

    // The cancellation writes document 2 with direction E and positive quantities. Item 1's
    // boutique stock returns to 5.
    ASSERT_EQ(Movimenta(venda, "C"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Documentos(), "1 S A 7 2024-03-20 VENDA DA BOUTIQUE - CONTATO: 60|"
                            "2 E A 7 2024-03-20 CANCELAMENTO DE NOTA BOUTIQUE - CONTATO: 60");
    EXPECT_EQ(LinhasDocumentos(), "1/3/1/-2.000 1/5/2/-1.500 2/3/1/2.000 2/5/2/1.500");
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_BOUTIQUE"), 5);

    // A deletion brings the goods back under the sale's text.
    Executa({"delete from PEC_BOUTIQUE_ITEM", "delete from PEC_BOUTIQUE_CAPA"});
    Capa(excluida, {{"STATUS", "F"}, {"CONTATO", 60}});
    Linha(excluida, 1, 1, 2, 20);
    ASSERT_EQ(Movimenta(excluida, "E"), 0) << Peca().sPvMensagemErro.toStdString();
    // The deletion's document is number 3, not 1. The numbering continues after the emptied
    // documents rather than restarting from their rows.
    EXPECT_EQ(Documentos(), "3 S A 7 2024-03-20 VENDA DA BOUTIQUE - CONTATO: 60");
    EXPECT_EQ(LinhasDocumentos(), "3/1/1/2.000");
}

// With CONTATO_BOUTIQUE 'N' the sale still moves accounting stock but writes no boutique document.
TEST_F(BoutiqueTest, AnInvoiceOfAnotherContactWritesNoDocument) {
    const NotaTeste n;
    Venda(n, "N");
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Documentos(), "");
    EXPECT_EQ(LinhasDocumentos(), "");
    // No numerator row exists, so no document number was drawn.
    EXPECT_EQ(Valor("select count(*) from GER_NUMERADOR"), "0");
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_BOUTIQUE"), 5);
    // Accounting stock falls from 10 to 8 by the line of 2, while boutique stock stays 5.
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 8);
}

TEST_F(BoutiqueTest, AFailingBatchOrDocumentStatementOfTheSecondLineUndoesEveryStep) {
    const QDate hoje = DataDoBanco();
    // Day 15 of the database's current month is used both as the processing date and as the
    // invoice's entry date.
    const QDate dia(hoje.year(), hoje.month(), 15);
    const struct {
        const char* caso;
        const char* gatilho;
    } casos[] = {
        {"FCI batch", "create trigger TST_FALHA for PEC_ITEM_REVENDA_FCI before update as begin "
                      "if (new.ITEM_ESTOQUE = 2) then exception TST_FALHA; end"},
        {"boutique line", "create trigger TST_FALHA for PEC_BOUTIQUE_ITEM before insert as begin "
                          "if (new.SEQUENCIA = 5) then exception TST_FALHA; end"},
    };
    for (const auto& c : casos) {
        Limpa();
        dataProcessamento = dia.toString("dd/MM/yyyy");
        const NotaTeste n;
        for (int item : {1, 2}) {
            // Every demand counter starts at 9, so a restart shows as the line's quantity.
            Item(item, {{"QTD_CONTABIL", 10},
                        {"VAL_ESTOQUE", 100},
                        {"DEMANDA_MES", 9},
                        {"OCORRENCIA_VENDAS", 9},
                        {"DEMANDA_BALCAO", 9},
                        {"DEMANDA_OFICINA", 9},
                        {"DEMANDA_TELEMARK", 9}});
            // Both items have an FCI batch with code F and 5 entered, so both lines update a batch
            // row.
            Insere("PEC_ITEM_REVENDA_FCI",
                   {{"EMPRESA", 1}, {"REVENDA", 1}, {"ITEM_ESTOQUE", item}, {"CODIGO_FCI", "F"}, {"QTD_ENTRADA", 5}});
        }
        Executa({"update or insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CONTATO_BOUTIQUE) "
                 "values (1, 1, 60, 'S') matching (EMPRESA, REVENDA, CONTATO)"});
        Capa(n, {{"CONTATO", 60}}, {{"DTA_ENTRADA_SAIDA", QDateTime(dia, QTime())}});
        Linha(n, 3, 1, 2, 20, {{"CODIGO_FCI", "F"}, {"ATUALIZA_DEMANDA", "S"}});
        Linha(n, 5, 2, 1, 10, {{"CODIGO_FCI", "F"}, {"ATUALIZA_DEMANDA", "S"}});
        // The exception must exist before the trigger that raises it is created. Both triggers
        // fire only for the second line (item 2 or sequence 5), after the first line has already
        // been processed.
        Executa({"create exception TST_FALHA 'falha injetada'", c.gatilho});
        const QStringList antes = Retrato();
        const int r = Movimenta(n, "N");
        // The failure objects are dropped before any check, so the rerun below runs against the
        // plain schema.
        Executa({"drop trigger TST_FALHA", "drop exception TST_FALHA"});
        // 3 is the return value of a failed movement, and the error text carries the exception's
        // message.
        EXPECT_EQ(r, 3) << c.caso;
        EXPECT_TRUE(Peca().sPvMensagemErro.contains("falha injetada")) << Peca().sPvMensagemErro.toStdString();
        // The whole database must equal the snapshot, so the first line's batch, demand and stock
        // steps were undone as well.
        EXPECT_EQ(Retrato(), antes) << c.caso;

        // Without the failure the same movement restarts the demand and writes batches and the document.
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // Item 2's month demand goes from 9 to 1, which is the quantity of its line.
        EXPECT_DOUBLE_EQ(Estoque(2, "DEMANDA_MES"), 1) << c.caso;
        // Each batch records its line's quantity as output: 2 for item 1 and 1 for item 2.
        EXPECT_EQ(Valor("select list(QTD_SAIDA) from (select * from PEC_ITEM_REVENDA_FCI order by ITEM_ESTOQUE)"),
                  "2.000,1.000")
            << c.caso;
        EXPECT_EQ(Valor("select count(*) from PEC_BOUTIQUE_ITEM"), "2") << c.caso;
    }
}
