// The FCI batches of the lines: codes, prices and quantities split per batch, the time stamps a minute apart,
// each letter, kind and subtype with the clamps, a code entered by several invoices, and bad line texts.

#include <QDateTime>

#include "tests/data/billing/movimento_fixture.h"

// Fixture for the FCI batch tests. LinhaFCI writes a line of the invoice with its three FCI text
// columns. Lote seeds one batch row that entered on 2024-01-02 with price 1. Lotes reads every
// batch back as a single text that the cases compare against.
class FciTest : public MovimentoTest {
protected:
    // A line of item 1 with its FCI texts (a null quantity text leaves QTDE_CADA_FCI empty).
    void LinhaFCI(const NotaTeste& n, int ordem, int item, double q, const char* codigos, const char* precos,
                  const char* quantidades) {
        // The line cost is ten times its quantity, so a quantity of 5 is written with a cost of
        // 50.
        Linha(n, ordem, item, q, 10 * q,
              {{"CODIGO_FCI", codigos},
               {"PRC_IMPORTACAO_CI", precos},
               {"QTDE_CADA_FCI", quantidades ? QVariant(quantidades) : QVariant()}});
    }
    // The seeded price is always 1, so any expected "1.0000" shows that the movement left the
    // price alone.
    void Lote(const char* codigo, double entrada, double saida, int item = 1) {
        Insere("PEC_ITEM_REVENDA_FCI", {{"EMPRESA", 1},
                                        {"REVENDA", 1},
                                        {"ITEM_ESTOQUE", item},
                                        {"CODIGO_FCI", codigo},
                                        {"DTA_ENTRADA", QDateTime(QDate(2024, 1, 2), QTime(8, 0))},
                                        {"QTD_ENTRADA", entrada},
                                        {"QTD_SAIDA", saida},
                                        {"PRC_IMPORTACAO_CI", 1}});
    }
    // "code entry exit price" of every batch, by code.
    QString Lotes() const {
        // The ordered subquery makes list() follow the code order. Coalesce turns a null quantity
        // into 0 instead of nulling the whole text. The columns come out at their database scale,
        // as in "A 2.000 0.000 10.5000". The expected "" stands for no batch at all.
        return Valor("select list(CODIGO_FCI || ' ' || coalesce(QTD_ENTRADA, 0) || ' ' || coalesce(QTD_SAIDA, 0) || "
                     "' ' || PRC_IMPORTACAO_CI, ', ') from (select * from PEC_ITEM_REVENDA_FCI order by CODIGO_FCI)");
    }
};

TEST_F(FciTest, AnEntryInsertsOneBatchPerCodeWithItsPriceAndQuantity) {
    // Prices pair with codes by position only when the counts match. "10,5;20" (decimal comma)
    // gives A 10.5 and B 20. Three prices for two codes leave both at 0. One price for two codes
    // gives A 10 and B 0. C, on its own line, always takes 7 and the line's quantity 4.
    const struct {
        const char* caso;
        const char* precos;
        const char* lotes;
    } casos[] = {
        {"one price per code", "10,5;20", "A 2.000 0.000 10.5000, B 3.000 0.000 20.0000, C 4.000 0.000 7.0000"},
        {"more prices than codes", "10;20;30", "A 2.000 0.000 0.0000, B 3.000 0.000 0.0000, C 4.000 0.000 7.0000"},
        {"fewer prices than codes", "10", "A 2.000 0.000 10.0000, B 3.000 0.000 0.0000, C 4.000 0.000 7.0000"},
    };
    for (const auto& c : casos) {
        Limpa();
        // An entry ("CE") is what creates batches; each case starts empty after Limpa.
        const NotaTeste n{.Tipo = "CE"};
        Item(1);
        Item(2);
        Capa(n);
        LinhaFCI(n, 1, 1, 5, "A;B", c.precos, "2;3");
        LinhaFCI(n, 2, 2, 4, "C", "7", nullptr); // one code: the line's quantity
        // The two readings bracket the movement, so the stamp can be checked against a window
        // rather than an exact time.
        const QDateTime antes = QDateTime::currentDateTime();
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        const QDateTime depois = QDateTime::currentDateTime();
        EXPECT_EQ(Lotes(), c.lotes) << c.caso;
        // The first FCI line a minute after the start, the second a minute later.
        const QDateTime a = QDateTime::fromString(
                            Valor("select DTA_ENTRADA from PEC_ITEM_REVENDA_FCI where CODIGO_FCI = 'A'"), Qt::ISODate),
                        b = QDateTime::fromString(
                            Valor("select DTA_ENTRADA from PEC_ITEM_REVENDA_FCI where CODIGO_FCI = 'B'"), Qt::ISODate),
                        cc = QDateTime::fromString(
                            Valor("select DTA_ENTRADA from PEC_ITEM_REVENDA_FCI where CODIGO_FCI = 'C'"), Qt::ISODate);
        // A and B come from the same line and share a stamp; C's line is stamped one minute later.
        EXPECT_EQ(a, b) << c.caso;
        EXPECT_EQ(a.secsTo(cc), 60) << c.caso;
        // The stamp falls between 59 seconds after the start and 60 seconds after the end, which
        // is a minute after the movement ran.
        EXPECT_GE(a, antes.addSecs(59)) << c.caso;
        EXPECT_LE(a, depois.addSecs(60)) << c.caso;
    }
}

TEST_F(FciTest, EachLetterKindAndSubtypeMovesItsColumnsAndTheClampsKeepThemAtZero) {
    // Traced from a batch with entry and exit quantities and a line quantity of 2. A sale raises
    // exit 1 to 3; its cancellation lowers exit 5 to 3 by 2, or clamps 1 to 0. DV raises entry 5
    // to 7; its cancellation lowers entry to 3 and raises exit to 3. DF lowers entry, clamped at
    // 0; its cancellation raises entry and lowers exit, clamped at 0. Cancelling the only entry
    // with nothing out removes the row; deleting an entry whose batch went out keeps the row at
    // entry 0.
    const struct {
        const char* caso;
        const char* tipo;
        const char* operacao;
        double entrada, saida;
        const char* lote;
    } casos[] = {
        {"exit", "VS", "N", 5, 1, "A 5.000 3.000 1.0000"},
        {"exit of 2 cancelled", "VS", "C", 5, 3, "A 5.000 1.000 1.0000"},
        {"exit cancelled below zero", "VS", "C", 5, 1, "A 5.000 0.000 1.0000"},
        {"return in", "DV", "N", 5, 1, "A 7.000 1.000 1.0000"},
        {"return in cancelled", "DV", "C", 5, 1, "A 3.000 3.000 1.0000"},
        {"return out below zero", "DF", "N", 1, 1, "A 0.000 1.000 1.0000"},
        {"return out cancelled", "DF", "C", 5, 1, "A 7.000 0.000 1.0000"},
        {"entry of the only batch cancelled", "CE", "C", 2, 0, ""},
        {"entry deleted while the batch went out", "CE", "E", 2, 1, "A 0.000 1.000 1.0000"},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = c.tipo};
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        Lote("A", c.entrada, c.saida);
        // A posting needs an open header ("A"); a cancellation or deletion works on a closed one
        // ("F").
        Capa(n, {{"STATUS", *c.operacao == 'N' ? "A" : "F"}});
        // The empty price text leaves the batch price at its seeded 1.
        LinhaFCI(n, 1, 1, 2, "A", "", nullptr);
        ASSERT_EQ(Movimenta(n, c.operacao), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Lotes(), c.lote) << c.caso;
    }
}

// One batch per code across invoices. Entries add 5 and 3 into entry 8 and keep the first price,
// 10. The sale raises exit to 2. Cancelling the first entry lowers entry by 5 to 3. Cancelling the
// sale lowers exit to 0. Cancelling the second entry empties the batch, so the row goes.
TEST_F(FciTest, ACodeEnteredByTwoInvoicesKeepsOneBatchThatEachCancellationOnlyLowers) {
    // The code holds a quote: written doubled and matched literally throughout.
    const NotaTeste primeira{.Numero = 1, .Tipo = "CE"}, segunda{.Numero = 2, .Tipo = "CE"}, saida{.Numero = 3};
    Item(1, {{"QTD_CONTABIL", 100}, {"VAL_ESTOQUE", 1000}});
    Capa(primeira);
    LinhaFCI(primeira, 1, 1, 5, "A'1", "10", nullptr);
    Capa(segunda);
    LinhaFCI(segunda, 1, 1, 3, "A'1", "20", nullptr);
    Capa(saida);
    LinhaFCI(saida, 1, 1, 2, "A'1", "", nullptr);
    // No filter is needed, since a single batch exists at most.
    const QString data = "select DTA_ENTRADA from PEC_ITEM_REVENDA_FCI";
    const struct {
        NotaTeste nota;
        const char* operacao;
        const char* lote;
    } passos[] = {
        {primeira, "N", "A'1 5.000 0.000 10.0000"}, {segunda, "N", "A'1 8.000 0.000 10.0000"},
        {saida, "N", "A'1 8.000 2.000 10.0000"},    {primeira, "C", "A'1 3.000 2.000 10.0000"},
        {saida, "C", "A'1 3.000 0.000 10.0000"},    {segunda, "C", ""},
    };
    QString primeiraData;
    for (const auto& p : passos) {
        ASSERT_EQ(Movimenta(p.nota, p.operacao), 0)
            << p.nota.Numero << p.operacao << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Lotes(), p.lote) << p.nota.Numero << p.operacao;
        // Captured after the first step, which created the batch.
        if (primeiraData.isEmpty()) primeiraData = Valor(data);
        // A non-empty expectation means the batch still exists.
        if (*p.lote) EXPECT_EQ(Valor(data), primeiraData) << p.nota.Numero << p.operacao; // the first entry's date
    }
}

// Each bad text must make the movement return 3 and leave every touched table exactly as before.
TEST_F(FciTest, BadLineTextsEndWithThreeAndWriteNothing) {
    const struct {
        const char* caso;
        const char* codigos;
        const char* precos;
        const char* quantidades;
        QString mensagem; // empty: the database's conversion message
    } casos[] = {
        {"a quantity that is not a number", "A;B", "1;2", "2;x", ""},
        {"a price with a thousands point", "A", "1.234,5", "2", ""},
        {"a quantity that tries to end the statement", "A", "1", "2); delete from PEC_ITEM_ESTOQUE where (1=1", ""},
        {"no quantity for the second code", "A;B", "1;2", "2", "Quantidade do lote FCI [B] não informada."},
        {"an empty quantity for the second code", "A;B", "1;2", "2;", "Quantidade do lote FCI [B] não informada."},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = "CE"};
        Item(1);
        Capa(n);
        LinhaFCI(n, 1, 1, 2, c.codigos, c.precos, c.quantidades);
        // Taken after all seeding, so any write by the failed movement shows up as a difference.
        const QStringList antes = Retrato();
        EXPECT_EQ(Movimenta(n, "N"), 3) << c.caso;
        if (c.mensagem.isEmpty()) {
            // Matched loosely and without case, since this wording comes from the database rather
            // than from the module.
            EXPECT_TRUE(Peca().sPvMensagemErro.contains("conversion error", Qt::CaseInsensitive))
                << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        } else {
            EXPECT_EQ(Peca().sPvMensagemErro, c.mensagem) << c.caso;
        }
        EXPECT_EQ(Retrato(), antes) << c.caso;
    }
}
