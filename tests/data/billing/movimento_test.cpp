// The frame of the stock movement of an invoice: signs, the walk of the lines, what is done once per invoice,
// all or nothing, bad input and the invoice's own dealership.

#include <QCoreApplication>
#include <QFile>

#include "tests/data/billing/movimento_fixture.h"

namespace {

// Columns the movement moves on purpose between a posting and its cancellation.
const QStringList kMovidosDeProposito{
    "ORDEM_TRANSACAO", "STATUS",          "DTA_CANCELAMENTO_NOTA",       "USUARIO_CANCELAMENTO",
    "CALCULADO",       "TOT_CUSTO_MEDIO", "TOT_CUSTO_MEDIO_SEM_ICMSRET", "DTA_SAIDA",
    "QTD_DISPONIVEL"};

} // namespace

TEST_F(MovimentoTest, ExitPostedThenCancelledPutsTheSameValuesBack) {
    const NotaTeste n;
    Item(1, {{"QTD_CONTABIL", 10},
             {"VAL_ESTOQUE", 100},
             {"VAL_ESTOQUE_SEM_ICMSRET", 90},
             {"BASE_ICMS_RETIDO", 50},
             {"VAL_ICMS_RETIDO", 9}});
    Item(2, {{"QTD_CONTABIL", 4.5}, {"VAL_ESTOQUE", 45.5}, {"VAL_ESTOQUE_SEM_ICMSRET", 45.5}});
    Capa(n);
    // The line's retained-tax figures come off the stock as they stand, not times the quantity: 50
    // - 15 = 35 and 9 - 2.7 = 6.3. The value without retained tax falls by the line's 27, from 90
    // to 63.
    Linha(n, 1, 1, 3, 30,
          {{"BASE_ICMS_RETIDO_UNITARIO_AUX", 15},
           {"VAL_ICMS_RETIDO_UNITARIO_AUX", 2.7},
           {"VAL_CUSTO_MEDIO_SEM_ICMSRET", 27}});
    // Item 2 loses 1.5 of its 4.5 units and the line's 15.17 of its 45.5, which leaves 3 and
    // 30.33.
    Linha(n, 2, 2, 1.5, 15.17);
    // This snapshot is taken before posting so the cancellation can be compared with it. The
    // listed columns are left out because posting and cancelling change them on purpose, for
    // example STATUS ends as C.
    const QStringList antes = Retrato(kMovidosDeProposito);

    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 7);
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE"), 70);
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE_SEM_ICMSRET"), 63);
    EXPECT_DOUBLE_EQ(Estoque(1, "BASE_ICMS_RETIDO"), 35);
    EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ICMS_RETIDO"), 6.3);
    EXPECT_DOUBLE_EQ(Estoque(1, "ORDEM_TRANSACAO"), 1);
    EXPECT_DOUBLE_EQ(Estoque(2, "QTD_CONTABIL"), 3);
    EXPECT_DOUBLE_EQ(Estoque(2, "VAL_ESTOQUE"), 30.33);
    // The header totals add up the lines: 30 + 15.17 = 45.17 for the average cost, and 27 + 15.17
    // = 42.17 without the retained tax. Status F marks it as posted.
    EXPECT_EQ(Valor("select STATUS || ' ' || TOT_CUSTO_MEDIO || ' ' || TOT_CUSTO_MEDIO_SEM_ICMSRET "
                    "from FAT_MOVIMENTO_CAPA"),
              "F 45.17 42.17");

    // Operation C undoes the posting, so every column outside the list must return to its value
    // from before posting.
    ASSERT_EQ(Movimenta(n, "C"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Retrato(kMovidosDeProposito), antes);
    // The cancellation stamps status C, user 7 and the cancellation date 2024-03-15 at midnight.
    EXPECT_EQ(Valor("select STATUS || ' ' || USUARIO_CANCELAMENTO || ' ' || DTA_CANCELAMENTO_NOTA "
                    "from FAT_MOVIMENTO_CAPA"),
              "C 7 2024-03-15 00:00:00.0000");
}

TEST_F(MovimentoTest, TheLetterAndTheKindGiveTheStockAndCounterSigns) {
    // A transfer shows both: the book quantity moves by the stock sign, the transit by the counter sign.
    const struct {
        const char* operacao;
        const char* tipo;
        double contabil, transito; // after, from 10 and 5
    } casos[] = {
        {"N", "TS", 8, 7},  {"C", "TS", 12, 3}, {"E", "TS", 12, 3},
        {"N", "TE", 12, 3}, {"C", "TE", 8, 7},  {"E", "TE", 8, 7},
    };
    // N on TS takes 2 off the book quantity and adds 2 to the transit. C and E on TS do the
    // reverse, and TE flips both signs.
    for (const auto& c : casos) {
        // The tables are cleared each round so one case's stock and invoice don't feed the next.
        Limpa();
        const NotaTeste n{.Tipo = c.tipo};
        const bool saida = n.Tipo == "TS";
        // For TS the invoice's dealership starts with no transit and dealership 2 holds the 5 that
        // is checked. For TE, dealership 1 holds the 5.
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}, {"QTD_TRANSITO", saida ? 0 : 5}});
        Item(1, {{"QTD_TRANSITO", 5}}, 2);
        Capa(n, {{"CLIENTE", saida ? 902 : 900}, {"OPERACAO_ORIGINAL_TRANS", 1}});
        Linha(n, 1, 1, 2, 20);
        ASSERT_EQ(Movimenta(n, c.operacao), 0) << c.operacao << c.tipo << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), c.contabil) << c.operacao << c.tipo;
        // The transit is read on dealership 2 for TS and on dealership 1 for TE.
        EXPECT_DOUBLE_EQ(Estoque(1, "QTD_TRANSITO", saida ? 2 : 1), c.transito) << c.operacao << c.tipo;
        // The value moves with the book quantity by the line's 20, that is 2 units at 10 each. It
        // reaches 120 when the quantity rose to 12 and 80 when it fell to 8.
        EXPECT_DOUBLE_EQ(Estoque(1, "VAL_ESTOQUE"), c.contabil > 10 ? 120 : 80) << c.operacao << c.tipo;
    }
}

TEST_F(MovimentoTest, AnInvoiceWithoutPartsLinesStillGetsItsLinkSellersAndClosing) {
    const NotaTeste venda{.Numero = 10}, devolucao{.Numero = 11, .Tipo = "DV"};
    Capa(venda, {{"TOT_MERCADORIA", 100}});                                       // FATOPERACAO 101
    Capa(NotaTeste{.Numero = 12}, {{"FATOPERACAO", 101}, {"TOT_MERCADORIA", 0}}); // same operation, no goods
    // The return names operation 101 as its original, which invoices 10 (with goods) and 12
    // (without goods) both carry. Only invoice 10's sellers are expected on the return, and
    // contact 55 leads to the vehicle link.
    Capa(devolucao, {{"CONTATO", 55}, {"FATOPERACAO_ORIGINAL", 101}});
    // Invoice 10 has sellers 3 and 4, and invoice 12 has seller 9. Contact 55 has a vehicle and
    // two service orders, 0 and 77, and only 77 appears in the link.
    Executa({"insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR, VENDEDOR, TIPO_VENDEDOR) values (1, 1, 10, '1', 'VS', 1, 3, 'N')",
             "insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR, VENDEDOR, TIPO_VENDEDOR) values (1, 1, 10, '1', 'VS', 1, 4, 'A')",
             "insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR, VENDEDOR, TIPO_VENDEDOR) values (1, 1, 12, '1', 'VS', 1, 9, 'N')",
             "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 55, 'CH55')",
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 0, 55)",
             "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 77, 55)"});
    const QString vendedores = "select list(VENDEDOR || TIPO_VENDEDOR) from (select * from FAT_NOTAS_VENDEDOR "
                               "where NUMERO_NOTA_FISCAL = 11 order by VENDEDOR)";
    const QString vinculo =
        "select list(CHASSI || ' ' || NUMERO_NOTA_FISCAL || ' ' || NRO_OS) from OFI_FICHA_MOVIMENTO";
    // The posting runs twice: a second posting of the same return must duplicate neither the
    // copied sellers nor the vehicle link.
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_EQ(Movimenta(devolucao, "N"), 0) << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Valor(vendedores), "3N,4A");
        EXPECT_EQ(Valor(vinculo), "CH55 11 77");
    }
    // With no parts lines the header is still closed as F, and its average-cost total is 0.00.
    EXPECT_EQ(Valor("select STATUS || ' ' || TOT_CUSTO_MEDIO from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 11"),
              "F 0.00");
    // E deletes the return. Its copied sellers and its header go, while invoices 10 and 12 keep
    // their three seller rows.
    ASSERT_EQ(Movimenta(devolucao, "E"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Valor(vendedores), "");
    EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 11"), "0");
    EXPECT_EQ(Valor("select count(*) from FAT_NOTAS_VENDEDOR"), "3"); // the sale's own stay
}

TEST_F(MovimentoTest, BadInputEndsWithThreeAndWritesNothing) {
    const NotaTeste n;
    Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
    Capa(n);
    Linha(n, 1, 1, 2, 20);
    // Every case is refused before any write: an unknown or empty operation letter, a date not in
    // dd/mm/yyyy form or not a real day, a missing invoice number, and a series with a quote. The
    // quoted series matches no header, so it reports invoice 100 as not found.
    const struct {
        NotaTeste nota;
        const char* operacao;
        const char* data;
        QString mensagem;
    } casos[] = {
        {n, "X", "15/03/2024", "Operação [X] não definida para a movimentação de estoque."},
        {n, "", "15/03/2024", "Operação [] não definida para a movimentação de estoque."},
        {n, "N", "2024-03-15", ""},
        {n, "N", "31/02/2024", ""},
        {NotaTeste{.Numero = 999}, "N", "15/03/2024", "Nota fiscal [999] não encontrada."},
        {NotaTeste{.Serie = "1'"}, "N", "15/03/2024", "Nota fiscal [100] não encontrada."},
    };
    const QStringList antes = Retrato();
    for (const auto& c : casos) {
        // Called directly so the operation letter and the date text reach the movement unchanged.
        const int r = Peca().MovimentaEstoqueNota(Conexao(), 1, 1, c.nota.Numero, c.nota.Serie, c.nota.Tipo, 1,
                                                  "INTERBASE", c.operacao, c.data, nullptr, "null");
        EXPECT_EQ(r, 3) << c.operacao << " " << c.data;
        if (!c.mensagem.isEmpty()) {
            EXPECT_EQ(Peca().sPvMensagemErro, c.mensagem);
        } else {
            // For the two bad dates only a non-empty message is required, since its text comes
            // from the date conversion.
            EXPECT_FALSE(Peca().sPvMensagemErro.isEmpty()) << c.data; // the conversion's own message
        }
        // An end with code 3 still leaves the command-text file, unlike the code 1 refusal tested
        // further down.
        EXPECT_TRUE(QFile::exists("integrapecas.txt"));
        EXPECT_EQ(Retrato(), antes) << c.operacao << " " << c.data;
        // No transaction is left open after a rejected call.
        EXPECT_FALSE(Conexao()->InTransaction());
    }
}

TEST_F(MovimentoTest, TextsHoldingQuotesAreMatchedLiterally) {
    // The transaction type C'E is stored with its quote doubled in SQL, and order P'1 has a
    // pending row of 3 units.
    Executa({"insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('C''E', 'E', 'N')",
             "insert into PEC_PARAMETRO (EMPRESA, REVENDA, COMPROMETE_ITEM_PENDENTE) values (1, 1, 'S')",
             "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA) "
             "values (1, 1, 'P''1', 1, 4)",
             "insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, PEDIDO, QUANTIDADE, "
             "REVENDA_PEDIDO, STATUS_PROVIDENCIA) values (1, 1, 8, 1, 1, 'P''1', 3, 1, '0')"});
    // The two headers differ only in the series, 1'A against 1, so a quote that ended the literal
    // early would pick the wrong one.
    const NotaTeste n{.Serie = "1'A", .Tipo = "C'E"}, outra{.Serie = "1", .Tipo = "C'E"};
    Item(1, {{"QTD_COMPROMETIDA", 1}});
    Capa(n);
    Linha(n, 1, 1, 5, 50, {{"PEDIDO", "P'1"}});
    Capa(outra);
    Linha(outra, 1, 1, 7, 70, {{"PEDIDO", "P'1"}});
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    // Only the 5 units of the 1'A invoice are booked, not the 7 of the invoice on series 1.
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 5);
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_COMPROMETIDA"), 3); // the pending row the order waits for
    // The 1'A header becomes F while the series 1 header stays A.
    EXPECT_EQ(Valor("select list(SERIE_NOTA_FISCAL || STATUS) from FAT_MOVIMENTO_CAPA"), "1'AF,1A");
}

TEST_F(MovimentoTest, ARefusalOnTheThirdLineLeavesEveryTableAsItWas) {
    // Cancelling an entry takes 2 units of each item back out of stock. Item 3 holds only 1, so
    // the third line is refused with code 1 after the first two lines were walked.
    const NotaTeste n{.Tipo = "CE", .Contador = 2};
    for (int item = 1; item <= 3; ++item)
        Item(item, {{"QTD_CONTABIL", item == 3 ? 1 : 10}, {"VAL_ESTOQUE", 100}});
    Capa(n, {{"STATUS", "F"}});
    for (int item = 1; item <= 3; ++item)
        Linha(n, item, item, 2, 20);
    const QStringList antes = Retrato();
    EXPECT_EQ(Movimenta(n, "C"), 1);
    EXPECT_EQ(Peca().sPvMensagemErro, "Quantidade em Estoque do Item [P3] não permite Cancelamento/Exclusão.");
    EXPECT_EQ(Retrato(), antes);
    // A refusal with code 1 writes no command-text file.
    EXPECT_FALSE(QFile::exists("integrapecas.txt"));
}

TEST_F(MovimentoTest, AFailureInTheMiddleUndoesEverythingAndLeavesTheCommandTexts) {
    const NotaTeste n;
    for (int item = 1; item <= 3; ++item)
        Item(item, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
    Capa(n);
    for (int item = 1; item <= 3; ++item)
        Linha(n, item, item, 2, 20);
    // The trigger raises an exception on the update of item 2, the second line, so the movement
    // fails after item 1 was already updated.
    Executa({"create exception TST_FALHA 'falha injetada'",
             "create trigger TST_FALHA_ITEM for PEC_ITEM_REVENDA before update as begin "
             "if (new.ITEM_ESTOQUE = 2) then exception TST_FALHA; end"});
    const QStringList antes = Retrato();
    const int r = Movimenta(n, "N");
    // The trigger is dropped at once, before any assertion, so a failing check can't leave it
    // behind for later tests.
    Executa({"drop trigger TST_FALHA_ITEM", "drop exception TST_FALHA"});
    EXPECT_EQ(r, 3);
    // The database's exception text reaches the caller's message.
    EXPECT_TRUE(Peca().sPvMensagemErro.contains("falha injetada")) << Peca().sPvMensagemErro.toStdString();
    // Item 1's update is undone as well.
    EXPECT_EQ(Retrato(), antes);
    QFile arquivo("integrapecas.txt");
    ASSERT_TRUE(arquivo.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(arquivo.readAll()).split("\r\n");
    // There are three command texts, each ended by CRLF, so the split yields a fourth, empty part.
    ASSERT_EQ(linhas.size(), 4) << linhas.join("|").toStdString();
    EXPECT_TRUE(linhas[0].startsWith("cdsTrNF01: select FMC.USUARIO")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith("sdsTrNF02: select FAT_MOVIMENTO_ITEM.ATUALIZA_DEMANDA"))
        << linhas[1].toStdString();
    // The update text kept for sdsTrNF03 is the one for item 2, the statement that failed.
    EXPECT_TRUE(linhas[2].startsWith("sdsTrNF03: update PEC_ITEM_REVENDA set QTD_CONTABIL")) << linhas[2].toStdString();
    EXPECT_TRUE(linhas[2].endsWith("ITEM_ESTOQUE = 2")) << linhas[2].toStdString();
    EXPECT_EQ(linhas[3], "");
}

TEST_F(MovimentoTest, InsideTheCallersTransactionOnlyTheMovementIsUndone) {
    const NotaTeste bom{.Numero = 1}, recusado{.Numero = 2, .Tipo = "CE"};
    Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
    Item(9);
    Capa(bom);
    Linha(bom, 1, 1, 2, 20);
    Capa(recusado);
    Linha(recusado, 1, 1, 50, 20);

    // The caller opens its own transaction and writes a change to item 9 before calling the
    // movement.
    Conexao()->StartTransaction();
    Conexao()->ExecuteDirect("update PEC_ITEM_REVENDA set QTD_PEDIDA = 5 where ITEM_ESTOQUE = 9");
    // Cancelling an entry of 50 from a stock of 10 is refused with code 1. The caller's
    // transaction must still be open, with its change to item 9 kept.
    EXPECT_EQ(Movimenta(recusado, "C"), 1);
    ASSERT_TRUE(Conexao()->InTransaction());
    // A successful movement inside the caller's transaction leaves it open instead of committing
    // it.
    EXPECT_EQ(Movimenta(bom, "N"), 0);
    ASSERT_TRUE(Conexao()->InTransaction()); // the caller commits
    Conexao()->Commit();
    // After the commit both the caller's change and the good movement's 10 - 2 = 8 are in place.
    EXPECT_DOUBLE_EQ(Estoque(9, "QTD_PEDIDA"), 5);
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 8);

    // The caller's decision holds: rolled back, the movement is gone with its work.
    Conexao()->StartTransaction();
    EXPECT_EQ(Movimenta(bom, "C"), 0);
    Conexao()->Rollback();
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL"), 8);
    EXPECT_EQ(Valor("select STATUS from FAT_MOVIMENTO_CAPA where NUMERO_NOTA_FISCAL = 1"), "F");
}

TEST_F(MovimentoTest, TheInvoicesDealershipIsMovedWhateverTheSessionsIs) {
    const NotaTeste n{.Revenda = 2};
    // Both dealerships get the same item, invoice, line and open contact 20, so a write to the
    // wrong dealership shows up.
    for (int revenda : {1, 2}) {
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}}, revenda);
        Capa(NotaTeste{.Revenda = revenda}, {{"CONTATO", 20}});
        Linha(NotaTeste{.Revenda = revenda}, 1, 1, 2, 20);
        Executa({QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, USUARIO_ABRIU, "
                                "FORMA_CONTATO) values (1, %1, 20, 'P', 'A', 5, 2)")
                     .arg(revenda)});
    }
    // Keeps only the snapshot rows whose text carries REVENDA=1.
    auto daRevenda1 = [this] { return Retrato().filter("|REVENDA=1|"); };
    const QStringList antes = daRevenda1();
    // The invoice belongs to dealership 2, whatever dealership the session runs on.
    ASSERT_EQ(Movimenta(n, "N"), 0) << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(daRevenda1(), antes);
    EXPECT_DOUBLE_EQ(Estoque(1, "QTD_CONTABIL", 2), 8);
    // Posting closes the invoice's contact as F and adds one follow-up row, both on dealership 2.
    EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO where REVENDA = 2"), "F");
    EXPECT_EQ(Valor("select count(*) from CAC_PROVIDENCIA where REVENDA = 2"), "1");
}

TEST_F(MovimentoTest, OtherDatabaseKindsGetTheirOwnDateLiterals) {
    const struct {
        dal::TDatabaseKind kind;
        QString cancelamento;
    } casos[] = {
        {dal::dkOracle, "DTA_CANCELAMENTO_NOTA = TO_DATE('15/03/2024','DD/MM/YYYY')"},
        {dal::dkSQLServer, "DTA_CANCELAMENTO_NOTA = CONVERT(DATETIME,'2024-03-15',120)"},
        {dal::dkDB2, "DTA_CANCELAMENTO_NOTA = DATE('2024-03-15')"},
    };
    // These dates fill the canned header only. The cancellation date that is checked is the one
    // passed to the call, 15/03/2024.
    const QDateTime data(QDate(2024, 3, 10), QTime());
    for (const auto& c : casos) {
        Limpa();
        // The connection is set to the case's database kind and records its statements. The two
        // canned results answer the header query and the line query.
        dal::TSQLConnection gravacao;
        gravacao.SetDatabaseKind(c.kind);
        gravacao.SetRecording(true);
        gravacao.Open();
        gravacao.AddCannedResult(
            "from FAT_MOVIMENTO_CAPA FMC, FAT_TIPO_TRANSACAO FTT",
            {{"USUARIO", "FATOPERACAO_ORIGINAL", "DEPARTAMENTO", "DTA_DOCUMENTO", "DTA_ENTRADA_SAIDA", "CONTATO",
              "CLIENTE", "ENCOMENDA_ENTREGA_FUTURA", "ENCOMENDA_VENDA_FUTURA", "EMPRESA_ORIGINAL_TRANS",
              "REVENDA_ORIGINAL_TRANS", "OPERACAO_ORIGINAL_TRANS", "TIPO", "SUBTIPO_TRANSACAO", "NOTA_ORDEM",
              "REVENDA_DESTINO", "DTA_PROCESSAMENTO"},
             {{7, 0, QVariant(), data, data, 20, 900, "N", "N", 0, 0, 0, "S", "N", "N", 0, data}}});
        // The line query returns no rows, so only the header is cancelled.
        gravacao.AddCannedResult("from FAT_MOVIMENTO_ITEM left outer join", {{"ITEM_ESTOQUE"}, {}});
        const QString banco = dal::DatabaseKindName(c.kind);
        ASSERT_EQ(Peca().MovimentaEstoqueNota(&gravacao, 1, 1, 100, "1'A", "VS", 1, banco, "C", "15/03/2024", nullptr,
                                              "null"),
                  0)
            << Peca().sPvMensagemErro.toStdString();
        QStringList textos;
        for (const auto& s : gravacao.RecordedStatements())
            textos << s.Text;
        // value(0) gives an empty text when no cancellation statement was recorded, and an empty
        // text fails the checks below.
        const QString cancela = textos.filter("update FAT_MOVIMENTO_CAPA set STATUS = 'C'").value(0);
        EXPECT_TRUE(cancela.contains(c.cancelamento)) << cancela.toStdString();
        // On every database kind, the quote in series 1'A is doubled in the literal.
        EXPECT_TRUE(cancela.contains("SERIE_NOTA_FISCAL = '1''A'")) << cancela.toStdString();
    }
}

TEST_F(MovimentoTest, TheProgramsModuleIsMadeOnceOnTheGeneralModulesConnection) {
    // Asked for twice, the module comes back as the same object, so it is built only once.
    TdmPecaServer* modulo = PecaServer();
    EXPECT_EQ(PecaServer(), modulo);
    EXPECT_EQ(modulo->Name(), "dmPecaServer");
    EXPECT_EQ(modulo->parent(), QCoreApplication::instance());
    EXPECT_EQ(modulo->Conexao(), Conexao());
    delete modulo;
}
