// The line's demand, reservations, dates and prices: the monthly demand restart and the sales demand by
// department, future delivery, future sale and order notes, the ordered quantity, the counter reservations and
// workshop allocation, the automatic price with the last purchase, and the dates and transaction order.

#include <QDateTime>

#include "tests/data/billing/movimento_fixture.h"

namespace {

// Midnight of the given day, the form in which the entry/exit date columns are written by the
// helpers below.
QDateTime Dia(const QDate& d) {
    return QDateTime(d, QTime(0, 0));
}

} // namespace

// Fixture for the demand cases. Its helpers seed item 1 and its invoices through Item, Capa and
// Linha, and read item 1's counters back through Estoque, so every case works on the same item.
class DemandaTest : public MovimentoTest {
protected:
    // The 15th of the database's month: the month the demand steps work in.
    QDate Mes() const {
        // Day 15 keeps the shifts the cases use where they are meant to land. 15 minus 3 or minus
        // 1 stays in the same month, and addMonths(±1) gives a valid day 15 of the next or
        // previous month.
        const QDate hoje = DataDoBanco();
        return QDate(hoje.year(), hoje.month(), 15);
    }
    // An item with demand counters and a sale of 2 of it dated in the month, processed on that date.
    void VendaNoMes(const NotaTeste& n, const QDate& data, QVariantMap capa = {}) {
        // The seeded counters read "50 7 30 10 10" in Demandas order. A counter sale of 2 that
        // keeps them gives "52 8 32 10 10": 2 is added to the month and counter demand, plus one
        // occurrence. A sale that restarts them first gives "2 1 2 0 0".
        Item(1, {{"QTD_CONTABIL", 20},
                 {"VAL_ESTOQUE", 200},
                 {"DEMANDA_MES", 50},
                 {"OCORRENCIA_VENDAS", 7},
                 {"DEMANDA_BALCAO", 30},
                 {"DEMANDA_OFICINA", 10},
                 {"DEMANDA_TELEMARK", 10}});
        // capa is taken by value, so the caller's STATUS or DEPARTAMENTO entries go into the
        // header together with the exit date.
        capa.insert("DTA_ENTRADA_SAIDA", Dia(data));
        Capa(n, {}, capa);
        // The expected strings assume ATUALIZA_DEMANDA "S" on the line. Every row seeded here
        // sells 2 of item 1 for 20.
        Linha(n, 1, 1, 2, 20, {{"ATUALIZA_DEMANDA", "S"}});
        // Callers may overwrite dataProcessamento afterwards, as the restart test does to move
        // only the processing date.
        dataProcessamento = data.toString("dd/MM/yyyy");
    }
    // Another invoice of the item with that status and entry/exit date.
    void OutraNota(const QString& status, const QDate& data) {
        // Number 200 keeps it a separate invoice from the moved one while it still carries item 1.
        const NotaTeste outra{.Numero = 200};
        Capa(outra, {{"STATUS", status}, {"DTA_ENTRADA_SAIDA", Dia(data)}});
        // One unit of item 1 for 10. Whether this invoice keeps the moved one from restarting the
        // counters depends only on its status and date.
        Linha(outra, 1, 1, 1, 10);
    }
    // DEMANDA_MES, OCORRENCIA_VENDAS, DEMANDA_BALCAO, DEMANDA_OFICINA, DEMANDA_TELEMARK.
    QString Demandas() const {
        // The columns are read in the fixed order of the expected strings. QString::number writes
        // whole values without decimals, so 52 reads "52".
        QStringList v;
        for (const char* c :
             {"DEMANDA_MES", "OCORRENCIA_VENDAS", "DEMANDA_BALCAO", "DEMANDA_OFICINA", "DEMANDA_TELEMARK"})
            v << QString::number(Estoque(1, c));
        return v.join(' ');
    }
};

// The expected strings show the counters zeroed before the sale of 2 is added ("2 1 2 0 0") unless
// another posted ("F") invoice of the item falls in the processing month, in which case they
// accumulate. An open other invoice, or one from the month before, does not stop the restart. When
// the processing date is in another month, the counters keep their seed.
TEST_F(DemandaTest, TheFirstPostedExitOfTheMonthRestartsTheCountersBeforeAddingItsOwn) {
    const QDate mes = Mes();
    const struct {
        const char* caso;
        const char* outra; // status of another invoice of the item in the month ("" none)
        QDate dataOutra, processamento;
        const char* propria; // the moved invoice's own status
        const char* demandas;
    } casos[] = {
        {"no other invoice", "", {}, mes, "A", "2 1 2 0 0"},
        {"another posted invoice in the month", "F", mes.addDays(-3), mes, "A", "52 8 32 10 10"},
        {"another invoice not posted", "A", mes.addDays(-3), mes, "A", "2 1 2 0 0"},
        {"another posted invoice of the month before", "F", mes.addMonths(-1), mes, "A", "2 1 2 0 0"},
        {"the moved invoice itself already posted", "", {}, mes, "F", "2 1 2 0 0"},
        // Months are compared without the year: a processing date a year back still restarts.
        {"processing date in the same month a year back", "", {}, mes.addYears(-1), "A", "2 1 2 0 0"},
        {"processing date in another month", "", {}, mes.addMonths(1), "A", "50 7 30 10 10"},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n;
        // The exit date follows the processing date when it leaves the month, so that the demand is left too.
        VendaNoMes(n, c.processamento.month() == mes.month() ? mes : c.processamento, {{"STATUS", c.propria}});
        // VendaNoMes already set the processing date to the exit date. This line puts back the
        // case's own date, which differs only in the year-back case, where the exit stays in mes.
        dataProcessamento = c.processamento.toString("dd/MM/yyyy");
        // An empty status seeds no other invoice.
        if (*c.outra) OutraNota(c.outra, c.dataOutra);
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Demandas(), c.demandas) << c.caso;
    }
}

// The department's IDENTIFICACAO picks the column: "T" adds 2 to DEMANDA_TELEMARK, "O" adds 2 to
// DEMANDA_OFICINA, and "B" or no department adds 2 to DEMANDA_BALCAO. DEMANDA_MES and the
// occurrence count move in every counted case. Cancelling subtracts the same amounts (50 − 2 = 48,
// 7 − 1 = 6, 30 − 2 = 28). A transfer moves demand only when its type has ATUALIZA_DEMANDA_TRANSF
// "S".
TEST_F(DemandaTest, TheSalesDemandGoesToTheDepartmentsColumnAndACancellationTakesItBack) {
    const QDate mes = Mes();
    const struct {
        const char* caso;
        const char* tipo;
        const char* identificacao; // of the header's department; nullptr: no department
        const char* operacao;
        const char* demandas;
    } casos[] = {
        {"telemarketing", "VS", "T", "N", "52 8 30 10 12"},
        {"workshop", "VS", "O", "N", "52 8 30 12 10"},
        {"counter", "VS", "B", "N", "52 8 32 10 10"},
        {"no department", "VS", nullptr, "N", "52 8 32 10 10"},
        {"sale of 2 cancelled", "VS", nullptr, "C", "48 6 28 10 10"},
        {"transfer of a type that counts it", "T1", nullptr, "N", "52 8 32 10 10"},
        {"transfer of a type that does not", "T2", nullptr, "N", "50 7 30 10 10"},
    };
    for (const auto& c : casos) {
        Limpa();
        // T1 and T2 differ only in ATUALIZA_DEMANDA_TRANSF, so the last two cases isolate that
        // flag.
        Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO, ATUALIZA_DEMANDA_TRANSF) "
                 "values ('T1', 'S', 'T', 'S')",
                 "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO, ATUALIZA_DEMANDA_TRANSF) "
                 "values ('T2', 'S', 'T', 'N')"});
        const NotaTeste n{.Tipo = c.tipo};
        // A cancellation runs against a posted ("F") invoice; every other case moves an open ("A")
        // one.
        QVariantMap capa{{"STATUS", c.operacao == QLatin1String("C") ? "F" : "A"}};
        if (c.identificacao) {
            // Department 5 gets a GER_DEPARTAMENTO row only when the case names an identification.
            // With nullptr, the header carries no department at all.
            capa.insert("DEPARTAMENTO", 5);
            Executa({QStringLiteral("insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, IDENTIFICACAO) "
                                    "values (1, 1, 5, '%1')")
                         .arg(c.identificacao)});
        }
        VendaNoMes(n, mes, capa);
        // Posted and dated the 14th, inside the month, which the restart test shows keeps the
        // seeded counters.
        OutraNota("F", mes.addDays(-1)); // no restart
        ASSERT_EQ(Movimenta(n, c.operacao), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Demandas(), c.demandas) << c.caso;
    }
}

// Future delivery and future sale subtract the line's quantity only when the column holds at least
// that much: 5 against 3 leaves 3, while 5 against 8 leaves 3. A remainder such as 5.004 − 5 =
// 0.004 is written as 0. Cancelling a delivery adds the quantity back (3 + 5 = 8). A sale without
// the future flag leaves the column alone. An order note subtracts (5 − 2 = 3), while cancelling
// it leaves QTD_ORDEM at 5.
TEST_F(DemandaTest, FutureDeliveryFutureSaleAndOrderNotesMoveWithTheirGuardAndClamp) {
    const struct {
        const char* caso;
        const char* tipo;
        const char* operacao;
        dal::TNamedValues capa;
        const char* coluna;
        double antes, q, depois;
    } casos[] = {
        {"future delivery of 5 against 3",
         "CE",
         "N",
         {{"ENCOMENDA_ENTREGA_FUTURA", "S"}},
         "QTD_ENTREGA_FUTURA",
         3,
         5,
         3},
        {"future delivery of 5 against 8",
         "CE",
         "N",
         {{"ENCOMENDA_ENTREGA_FUTURA", "S"}},
         "QTD_ENTREGA_FUTURA",
         8,
         5,
         3},
        {"0.004 left by rounding", "CE", "N", {{"ENCOMENDA_ENTREGA_FUTURA", "S"}}, "QTD_ENTREGA_FUTURA", 5.004, 5, 0},
        {"future delivery cancelled", "CE", "C", {{"ENCOMENDA_ENTREGA_FUTURA", "S"}}, "QTD_ENTREGA_FUTURA", 3, 5, 8},
        {"future sale of 3 against 4", "VS", "N", {{"ENCOMENDA_VENDA_FUTURA", "S"}}, "QTD_VENDA_FUTURA", 4, 3, 1},
        {"future sale of 3 against 2", "VS", "N", {{"ENCOMENDA_VENDA_FUTURA", "S"}}, "QTD_VENDA_FUTURA", 2, 3, 2},
        {"a sale not for the future", "VS", "N", {}, "QTD_VENDA_FUTURA", 4, 3, 4},
        {"order note", "VO", "N", {}, "QTD_ORDEM", 5, 2, 3},
        {"order note cancelled", "VO", "C", {{"STATUS", "F"}}, "QTD_ORDEM", 5, 2, 5},
    };
    for (const auto& c : casos) {
        Limpa();
        // VO is the order-note type (NOTA_ORDEM "S"). Contact 33 has an open order item at
        // dealerships 1 and 2, so the last check can show which row changes.
        Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO, NOTA_ORDEM) "
                 "values ('VO', 'S', 'N', 'S')",
                 "update GER_REVENDA set MARCA = 'CUMI' where REVENDA = 1",
                 "insert into CUM_NF_ORDEM_ITEM (EMPRESA, REVENDA, CONTATO, STATUS) values (1, 1, 33, 'A')",
                 "insert into CUM_NF_ORDEM_ITEM (EMPRESA, REVENDA, CONTATO, STATUS) values (1, 2, 33, 'A')"});
        const NotaTeste n{.Tipo = c.tipo};
        // Only the case's column is seeded with its before value; the stock quantity and value are
        // the same in every case.
        Item(1, {{"QTD_CONTABIL", 20}, {"VAL_ESTOQUE", 200}, {c.coluna, c.antes}});
        Capa(n, c.capa, {{"CONTATO", 33}});
        // The line value is always 10 per unit, whatever the quantity.
        Linha(n, 1, 1, c.q, 10 * c.q);
        ASSERT_EQ(Movimenta(n, c.operacao), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, c.coluna), c.depois) << c.caso;
        // Only a cancelled order note marks dealership 1's order item "C". Dealership 2's row
        // stays "A" in every case, and no other case touches either row.
        const bool ordemCancelada = c.tipo == QLatin1String("VO") && c.operacao == QLatin1String("C");
        EXPECT_EQ(Valor("select list(REVENDA || STATUS) from (select * from CUM_NF_ORDEM_ITEM order by REVENDA)"),
                  ordemCancelada ? "1C,2A" : "1A,2A")
            << c.caso;
    }
}

// With an order on the line, the received quantity comes off QTD_PEDIDA, floored at 0: 4 − 6 gives
// 0 and 10 − 6 gives 4. A line without an order leaves the 10.
TEST_F(DemandaTest, AReceivedLineWritesTheOrderedQuantityOff) {
    const struct {
        const char* pedido;
        double pedida, q, depois;
    } casos[] = {{"X1", 4, 6, 0}, {"X1", 10, 6, 4}, {"X1", 6, 6, 0}, {nullptr, 10, 6, 10}};
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = "CE"};
        Item(1, {{"QTD_PEDIDA", c.pedida}});
        Capa(n);
        // A null QVariant writes PEDIDO as null for the case without an order.
        Linha(n, 1, 1, c.q, 60, {{"PEDIDO", c.pedido ? QVariant(c.pedido) : QVariant()}});
        ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_PEDIDA"), c.depois) << c.pedida << " " << (c.pedido ? c.pedido : "-");
    }
}

// Contact 40 is the invoice's contact. Each case seeds and checks one column, chosen by the
// contact's origin ("O" for the workshop allocation) and by the counter row's boutique flag.
TEST_F(DemandaTest, ASaleConsumesTheReservationsOfItsContact) {
    const struct {
        const char* caso;
        const char* tipo;
        const char* origem;   // CAC_CONTATO.ORIGEM of contact 40
        int atende;           // ATENDE_BALCAO of the counter row
        const char* boutique; // its CONTATO_BOUTIQUE
        const char* coluna;
        double antes, depois;
    } casos[] = {
        {"reservation 2, sale 3", "VS", "P", 40, "N", "QTD_NEGOCIACAO", 2, 0},
        {"reservation 5, sale 3", "VS", "P", 40, "N", "QTD_NEGOCIACAO", 5, 0},
        {"boutique reservation 5", "VS", "P", 40, "S", "QTD_NEGOCIACAO_BOUTIQUE", 5, 0},
        {"counter row of the boutique only", "VS", "P", 40, "S", "QTD_NEGOCIACAO", 5, 0},
        {"reservation of another contact", "VS", "P", 41, "N", "QTD_NEGOCIACAO", 5, 5},
        {"workshop allocation 5", "VS", "O", 40, "N", "QTD_ALOCADA", 5, 0},
        {"workshop allocation 2", "VS", "O", 40, "N", "QTD_ALOCADA", 2, 0},
        {"exit to third parties", "RT", "P", 40, "N", "QTD_NEGOCIACAO", 5, 0},
    };
    // Whatever the line step leaves, the recount at the end sets each column from the documents: the counter
    // row holds the reservation; the contact's own rows are released, another contact's keeps counting.
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = c.tipo};
        Item(1, {{"QTD_CONTABIL", 20}, {"VAL_ESTOQUE", 200}, {c.coluna, c.antes}});
        Capa(n, {{"CONTATO", 40}});
        Linha(n, 1, 1, 3, 30);
        // The counter row commits the same quantity the column was seeded with, so a recount that
        // still counts the row reproduces the before value, as with another contact's 5. The two
        // open estimates belong to contacts 40 and 41.
        Executa(
            {QStringLiteral("insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, "
                            "CONTATO_BOUTIQUE, COMPROMETIDO, QTDE_COMPROMETIDA) values (1, 1, %1, 1, 1, '%2', 'S', %3)")
                 .arg(c.atende)
                 .arg(c.boutique)
                 .arg(c.antes),
             QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM) values (1, 1, 40, '%1')")
                 .arg(c.origem),
             "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) values (1, 1, 40, 1, 0)",
             "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) values (1, 1, 41, 1, 0)"});
        ASSERT_EQ(Movimenta(n, "N"), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, c.coluna), c.depois) << c.caso;
        // The contact's estimates close with a sale of the subtypes that consume them.
        EXPECT_EQ(Valor("select list(CONTATO || '=' || SITUACAO) from (select * from OFI_ORCAMENTO order by CONTATO)"),
                  c.tipo == QLatin1String("VS") ? "40=9,41=0" : "40=0,41=0")
            << c.caso;
    }
}

// The automatic price is base + base × margin/100. Calculation "P" takes the unit price (22 − 2) /
// 2 = 10, giving 13 at 30% and 11.25 at 12.5%. Calculation "C" takes the unit cost 15 / 2 = 7.5,
// giving 9.75. A group with PRECO_AUTOMATICO "N" leaves the 99 prices and their date. In every
// case, the last purchase is recorded with the document date, quantity 2 and 10.
TEST_F(DemandaTest, AnEntryPricesItsItemAutomaticallyAndRecordsTheLastPurchase) {
    const struct {
        const char* caso;
        const char* automatico;
        const char* calculo;
        double margem;
        QString expressao; // as written into the statement: base + (base * margin/100), worked out
        double preco;
    } casos[] = {
        {"from the unit price", "S", "P", 30, "13.0000", 13},
        {"from the unit cost", "S", "C", 30, "9.7500", 9.75},
        {"a margin with one decimal", "S", "P", 12.5, "11.2500", 11.25},
        {"a group that does not price", "N", "P", 30, "", 99},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = "CE"};
        Item(1);
        // The item starts at 99 with an earlier price date. The check can then tell a priced
        // entry, where both prices are replaced, 99 moves to PRECO_PUBLICO_ANTER and the date
        // becomes the document's, from an untouched one.
        Executa({"update PEC_ITEM_ESTOQUE set GRUPO = 'G', MARCA = 'M', PRECO_PUBLICO_ATUAL = 99, PRECO_A_VISTA = 99, "
                 "DTA_PRECO_ATUAL = '2023-01-02' where ITEM_ESTOQUE = 1",
                 QStringLiteral("insert into PEC_GRUPO (MARCA, GRUPO, PRECO_AUTOMATICO, CALCULO_PRECO_AUTOMATICO, "
                                "PCT_LUCRO) values ('M', 'G', '%1', '%2', %3)")
                     .arg(c.automatico, c.calculo)
                     .arg(c.margem)});
        Capa(n, {{"DTA_DOCUMENTO", QDateTime(QDate(2024, 3, 8), QTime())}});
        Linha(n, 1, 1, 2, 15, {{"VAL_TOTAL_NOTA_ITEM", 22}, {"VAL_DESCONTO", 2}});
        QStringList comandos;
        // The listener gathers every statement text the connection traces during Movimenta.
        // Removing it right after keeps the check queries out of the list.
        const int escuta = Conexao()->AddTraceListener([&](const QString& t) { comandos << t; });
        const int r = Movimenta(n, "N");
        Conexao()->RemoveTraceListener(escuta);
        ASSERT_EQ(r, 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        // Priced cases format the expected price with 4 decimals, as the column prints it; 9.75
        // reads "9.7500".
        EXPECT_EQ(Valor("select PRECO_A_VISTA || ' ' || PRECO_PUBLICO_ATUAL || ' ' || "
                        "coalesce(cast(PRECO_PUBLICO_ANTER as varchar(20)), '-') "
                        "|| ' ' || cast(DTA_PRECO_ATUAL as date) from PEC_ITEM_ESTOQUE where ITEM_ESTOQUE = 1"),
                  *c.automatico == 'S' ? QStringLiteral("%1 %1 99.0000 2024-03-08").arg(c.preco, 0, 'f', 4)
                                       : QStringLiteral("99.0000 99.0000 - 2023-01-02"))
            << c.caso;
        if (!c.expressao.isEmpty()) {
            // Exactly one traced statement must assign PRECO_A_VISTA that exact text, so the price
            // is written into the statement already worked out.
            EXPECT_EQ(comandos.filter("PRECO_A_VISTA = " + c.expressao).size(), 1) << c.caso;
        }
        EXPECT_EQ(Valor("select cast(DTA_ULT_COMPRA as date) || ' ' || QTD_ULT_COMPRA || ' ' || CUS_ULT_COMPRA "
                        "from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 1"),
                  "2024-03-08 2.000 10.0000")
            << c.caso;
    }
}

// A unit cost with a long fraction (28 over 3 units is 9.333333333333334) priced by the engine's exact arithmetic
// overflowed: the price is now base + (base * margin/100) worked out exactly from the base's shortest text and
// rounded to the column's 4 decimals, halves away from zero.
TEST_F(DemandaTest, TheAutomaticPriceFromACostWithALongFractionPostsTheExactPrice) {
    // Worked example: 28 / 3 = 9.3333…, which gives 12.1333 at 30% and 9.3333… × 10.99 = 102.5733
    // at 999%. 100 / 7 at 999% is 156.99999…, which rounds to 157.0000.
    const struct {
        double custo, quantidade; // the line's total cost and quantity: the unit cost is their quotient
        const char* precos[4];    // with margins 30, 100, 150 and 999
    } casos[] = {
        {28, 3, {"12.1333", "18.6667", "23.3333", "102.5733"}},
        {10, 3, {"4.3333", "6.6667", "8.3333", "36.6333"}},
        {100, 7, {"18.5714", "28.5714", "35.7143", "157.0000"}},
        {0.1, 3, {"0.0433", "0.0667", "0.0833", "0.3663"}},
        {2.469, 2, {"1.6049", "2.4690", "3.0863", "13.5672"}}, // 1.2345 * 1.3 = 1.60485: the half goes up
    };
    const double margens[] = {30, 100, 150, 999};
    for (const auto& c : casos)
        for (int m = 0; m < 4; ++m) {
            // The label names the cost, quantity and margin, as in "28/3 at 30%".
            const std::string caso = QString("%1/%2 at %3%").arg(c.custo).arg(c.quantidade).arg(margens[m]).toStdString();
            Limpa();
            const NotaTeste n{.Tipo = "CE"};
            Item(1);
            Executa({"update PEC_ITEM_ESTOQUE set GRUPO = 'G', MARCA = 'M' where ITEM_ESTOQUE = 1",
                     QStringLiteral("insert into PEC_GRUPO (MARCA, GRUPO, PRECO_AUTOMATICO, CALCULO_PRECO_AUTOMATICO, "
                                    "PCT_LUCRO) values ('M', 'G', 'S', 'C', %1)")
                         .arg(margens[m])});
            Capa(n, {{"DTA_DOCUMENTO", QDateTime(QDate(2024, 3, 8), QTime())}});
            // Quantity and total cost of the line; the unit cost the price starts from is their
            // quotient.
            Linha(n, 1, 1, c.quantidade, c.custo);
            ASSERT_EQ(Movimenta(n, "N"), 0) << caso << ": " << Peca().sPvMensagemErro.toStdString();
            EXPECT_EQ(Valor("select PRECO_A_VISTA || ' ' || PRECO_PUBLICO_ATUAL from PEC_ITEM_ESTOQUE "
                            "where ITEM_ESTOQUE = 1"),
                      QStringLiteral("%1 %1").arg(c.precos[m]))
                << caso;
        }
}

// DTA_PRIM_ENTRADA seeded at 1900-01-01 takes the invoice's date, even when the entry is
// cancelled. A 2020 date is kept, and null stays null. An entry records the date, quantity 4 and
// unit cost 10 / 4 = 2.5 as the last entry, and cancelling it clears them. An exit stamps
// DTA_SAIDA, and cancelling the exit keeps it.
TEST_F(DemandaTest, EntryAndExitDatesAndTheTransactionOrder) {
    const QDateTime marco(QDate(2024, 3, 10), QTime());
    const struct {
        const char* caso;
        const char* tipo;
        const char* operacao;
        QDateTime primeira;
        const char* esperado; // DTA_PRIM_ENTRADA DTA_ULT_ENTRADA QTD_ULT_ENTRADA CUS_ULT_ENTRADA DTA_SAIDA
    } casos[] = {
        {"first entry", "CE", "N", QDateTime(QDate(1900, 1, 1), QTime()), "2024-03-10 2024-03-10 4.000 2.5000 -"},
        {"entry of an item that came in before", "CE", "N", QDateTime(QDate(2020, 5, 5), QTime()),
         "2020-05-05 2024-03-10 4.000 2.5000 -"},
        {"entry never recorded", "CE", "N", QDateTime(), "- 2024-03-10 4.000 2.5000 -"},
        {"entry cancelled", "CE", "C", QDateTime(QDate(1900, 1, 1), QTime()), "2024-03-10 - - - -"},
        {"exit", "VS", "N", QDateTime(QDate(2020, 5, 5), QTime()), "2020-05-05 - - - 2024-03-10"},
        {"exit cancelled", "VS", "C", QDateTime(QDate(2020, 5, 5), QTime()), "2020-05-05 - - - 2024-03-10"},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n{.Tipo = c.tipo};
        // QTD_PEDIDA, QTD_NEGOCIACAO and ORDEM_TRANSACAO feed the order and availability stamped
        // on the line. A null QVariant leaves DTA_PRIM_ENTRADA unset.
        Item(1, {{"QTD_CONTABIL", 20},
                 {"VAL_ESTOQUE", 200},
                 {"QTD_PEDIDA", 3},
                 {"QTD_NEGOCIACAO", 1},
                 {"ORDEM_TRANSACAO", 7},
                 {"DTA_PRIM_ENTRADA", c.primeira.isValid() ? QVariant(c.primeira) : QVariant()}});
        // Cancel cases start from a posted invoice. The entry/exit date 2024-03-10 is the one
        // expected in the date columns.
        Capa(n, {{"STATUS", *c.operacao == 'C' ? "F" : "A"}, {"DTA_ENTRADA_SAIDA", marco}});
        Linha(n, 1, 1, 4, 10);
        ASSERT_EQ(Movimenta(n, c.operacao), 0) << c.caso << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Valor("select coalesce(cast(cast(DTA_PRIM_ENTRADA as date) as varchar(10)), '-') || ' ' || "
                        "coalesce(cast(cast(DTA_ULT_ENTRADA as date) as varchar(10)), '-') || ' ' || "
                        "coalesce(cast(QTD_ULT_ENTRADA as varchar(20)), '-') || ' ' || coalesce(cast(CUS_ULT_ENTRADA "
                        "as varchar(20)), '-') || ' ' || "
                        "coalesce(cast(cast(DTA_SAIDA as date) as varchar(10)), '-') "
                        "from PEC_ITEM_REVENDA where ITEM_ESTOQUE = 1"),
                  c.esperado)
            << c.caso;
        // A posting stamps the item's order and availability after the line on the invoice line.
        const bool entrada = *c.tipo == 'C';
        // The item's order goes from 7 to 8 on posting. A cancellation leaves both line columns
        // null.
        EXPECT_EQ(
            Valor("select coalesce(ORDEM_TRANSACAO, '-') || ' ' || coalesce(cast(QTD_DISPONIVEL as varchar(20)), '-') "
                  "from FAT_MOVIMENTO_ITEM"),
            *c.operacao == 'C' ? QStringLiteral("- -")
            : entrada          ? QStringLiteral("8 30.000") // (24 + 3) - 1, plus the line's 4
                               : QStringLiteral("8 22.000"))         // (16 + 3) - 1, plus the line's 4
            << c.caso;
    }
}
