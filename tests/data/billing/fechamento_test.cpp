// The closing steps of a moved invoice: header columns by letter, the open transfer entry, the deletion of an
// invoice with its dependent rows, and the counter attendance closed by a posting.

#include "tests/data/billing/movimento_fixture.h"

using FechamentoTest = MovimentoTest;

namespace {

// The single header as one text. The '-' and -1 sentinels tell null apart from a real value. The
// varchar cast renders a date as "2024-03-15 00:00:00.0000". The text is empty once the header is
// deleted.
const QString kCapa =
    "select coalesce(STATUS, '-') || ' ' || coalesce(TOT_CUSTO_MEDIO, -1) || ' ' || "
    "coalesce(TOT_CUSTO_MEDIO_SEM_ICMSRET, -1) || ' ' || coalesce(cast(DTA_CANCELAMENTO_NOTA as varchar(30)), '-') || "
    "' ' || coalesce(USUARIO_CANCELAMENTO, -1) from FAT_MOVIMENTO_CAPA";

} // namespace

// A posting closes the header ("F"). Its cost totals become 12.50 from the line's cost for
// quantity 1, and 10.00 from the line's column without retained ICMS. A cancellation sets "C", the
// processing date and user 7, which both the header and the session carry. A deletion removes the
// header.
TEST_F(FechamentoTest, EachLetterWritesItsHeaderColumns) {
    const struct {
        const char* operacao;
        QString capa;
    } casos[] = {
        {"N", "F 12.50 10.00 - -1"},
        {"C", "C 99.00 98.00 2024-03-15 00:00:00.0000 7"}, // the cost totals stay as they were
        {"E", ""},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n;
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        // The preset totals 99 and 98 reveal which letters rewrite them.
        Capa(n, {{"TOT_CUSTO_MEDIO", 99}, {"TOT_CUSTO_MEDIO_SEM_ICMSRET", 98}});
        // This overrides the cost without retained ICMS to 10, so the two header totals differ.
        Linha(n, 1, 1, 1, 12.5, {{"VAL_CUSTO_MEDIO_SEM_ICMSRET", 10}});
        ASSERT_EQ(Movimenta(n, c.operacao), 0) << c.operacao << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Valor(kCapa), c.capa) << c.operacao;
        // The line is marked as calculated ("F") unless it was deleted along with the header.
        EXPECT_EQ(Valor("select list(CALCULADO) from FAT_MOVIMENTO_ITEM"), c.capa.isEmpty() ? "" : "F") << c.operacao;
    }
}

TEST_F(FechamentoTest, ADeletionRemovesTheInvoiceWithItsDependentRows) {
    const QStringList dependentes{"VWB_PEDIDO_RECEBIDO", "VWB_PEDIDO", "VWB_PEDIDO_TERCEIRO", "VWB_VENDA_NORMAL_NF",
                                  "FAT_NFE_EVENTO"};
    for (const char* tipo : {"VS", "CE"}) {
        Limpa();
        const NotaTeste n{.Tipo = tipo};
        // The key of the test invoice as SQL values: the NotaTeste defaults with the case's type.
        const QString chave = "1, 1, 100, '1', '" + n.Tipo + "', 1";
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        // Contact 30 ties the header to the workshop attendance and service order inserted below.
        Capa(n, {{"CONTATO", 30}});
        Linha(n, 1, 1, 1, 10);
        Executa({"insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, CHASSI) values (1, 1, 30, 'CH30')",
                 "insert into OFI_ORDEM_SERVICO (EMPRESA, REVENDA, NRO_OS, CONTATO) values (1, 1, 300, 30)",
                 "insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                 "TIPO_TRANSACAO, CONTADOR, ORDEM) values (" +
                     chave + ", 1)",
                 "insert into FAT_NOTAS_VENDEDOR (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                 "TIPO_TRANSACAO, CONTADOR, VENDEDOR) values (" +
                     chave + ", 8)"});
        // Each dependent table gets exactly one row on the invoice key.
        for (const QString& t : dependentes)
            Executa({"insert into " + t +
                     " (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, "
                     "TIPO_TRANSACAO, CONTADOR) values (" +
                     chave + ")"});
        ASSERT_EQ(Movimenta(n, "E"), 0) << tipo << ": " << Peca().sPvMensagemErro.toStdString();
        // All dependents, lines and header must reach zero for both an exit and an entry.
        for (const QString& t : dependentes + QStringList{"FAT_MOVIMENTO_ITEM", "FAT_MOVIMENTO_CAPA"})
            EXPECT_EQ(Valor("select count(*) from " + t), "0") << tipo << " " << t.toStdString();
        // An entry keeps its service lines, sellers and vehicle link; an exit loses them.
        const QString fica = QString(tipo) == "CE" ? "1" : "0";
        // OFI_FICHA_MOVIMENTO is never seeded here. Its single row on an entry is therefore
        // written by the deletion itself, while an exit ends with none.
        for (const char* t : {"FAT_MOVIMENTO_SERVICO", "FAT_NOTAS_VENDEDOR", "OFI_FICHA_MOVIMENTO"})
            EXPECT_EQ(Valor(QString("select count(*) from ") + t), fica) << tipo << " " << t;
    }
}

// A foreign key from a table outside kTabelas blocks the header's deletion. The call must return
// 3, and the steps already done must be undone.
TEST_F(FechamentoTest, ADeletionWhoseHeaderCannotGoLeavesEverything) {
    const NotaTeste n;
    Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
    Capa(n);
    Linha(n, 1, 1, 1, 10);
    // The event row is deleted before the header, so its return proves the rollback.
    Executa({"insert into FAT_NFE_EVENTO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
             "CONTADOR) values (1, 1, 100, '1', 'VS', 1)",
             "create table TST_REFERE_CAPA (EMPRESA integer not null, REVENDA integer not null, NUMERO_NOTA_FISCAL "
             "integer not null, SERIE_NOTA_FISCAL varchar(5) not null, TIPO_TRANSACAO varchar(5) not null, "
             "CONTADOR integer not null, constraint FK_TST_REFERE_CAPA foreign key (EMPRESA, REVENDA, "
             "NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, CONTADOR) references FAT_MOVIMENTO_CAPA)",
             "insert into TST_REFERE_CAPA values (1, 1, 100, '1', 'VS', 1)"});
    const QStringList antes = Retrato();
    EXPECT_EQ(Movimenta(n, "E"), 3);
    // The message may be the database's own text, carrying the constraint name, or the module's
    // fixed text.
    EXPECT_TRUE(Peca().sPvMensagemErro.contains("FK_TST_REFERE_CAPA") ||
                Peca().sPvMensagemErro == "[Erro 2213] Erro na Exclusão da Capa da Nota Fiscal.")
        << Peca().sPvMensagemErro.toStdString();
    EXPECT_EQ(Retrato(), antes); // the lines and events deleted before it are back too
    // The table is not part of the schema that Limpa resets, so it is dropped here. EXPECT does
    // not abort, so this line always runs.
    Executa({"drop table TST_REFERE_CAPA"});
}

// Cancelling a transfer exit deletes the receiving dealer's entry header and lines only while that
// entry is open ("A"); a closed one ("F") stays.
TEST_F(FechamentoTest, ACancelledTransferExitDeletesItsEntryWhileItIsOpen) {
    for (const char* situacao : {"A", "F"}) {
        Limpa();
        const NotaTeste saida{.Numero = 60, .Tipo = "TS"}, entrada{.Revenda = 2, .Numero = 60, .Tipo = "TE"};
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        // The item also exists at dealer 2, where the entry would move stock.
        Item(1, {}, 2);
        // 902 is dealer 2's customer in GER_REVENDA.
        Capa(saida, {{"CLIENTE", 902}});
        Linha(saida, 1, 1, 2, 20);
        // The entry at the receiving dealership is from the exit dealership's own customer.
        Capa(entrada, {{"CLIENTE", 901}, {"NF_ORIGINAL_TRANS", 60}, {"STATUS", situacao}});
        Linha(entrada, 1, 1, 2, 20);
        ASSERT_EQ(Movimenta(saida, "C"), 0) << Peca().sPvMensagemErro.toStdString();
        const QString fica = QString(situacao) == "A" ? "0" : "1";
        EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_CAPA where REVENDA = 2"), fica) << situacao;
        EXPECT_EQ(Valor("select count(*) from FAT_MOVIMENTO_ITEM where REVENDA = 2"), fica) << situacao;
        // The exit itself is cancelled in both cases.
        EXPECT_EQ(Valor("select STATUS from FAT_MOVIMENTO_CAPA where REVENDA = 1"), "C");
    }
}

TEST_F(FechamentoTest, APostingClosesTheCounterAttendanceOfItsContact) {
    // Origin "null" (the default) and "" close everything and add providence 4. It is written with
    // user 5, form 2, type F, subtype N, the processing date, "VENDA EXECUTADA", P, and forwarded
    // to user 5. "ST" with user 0 or form 0 still closes but adds nothing. "OS" leaves everything
    // open.
    const struct {
        const char* origem;
        int usuarioAbriu, formaContato;
        bool fecha;
        QString providencias;
    } casos[] = {
        {"null", 5, 2, true, "3;4 5 2 F N 2024-03-15 00:00:00.0000 VENDA EXECUTADA P 5"},
        {"", 5, 2, true, "3;4 5 2 F N 2024-03-15 00:00:00.0000 VENDA EXECUTADA P 5"},
        {"ST", 0, 2, true, "3"},
        {"ST", 5, 0, true, "3"},
        {"OS", 5, 2, false, "3"},
    };
    for (const auto& c : casos) {
        Limpa();
        const NotaTeste n;
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        Capa(n, {{"CONTATO", 20}});
        Linha(n, 1, 1, 1, 10);
        // The opening user and contact form come from the case, to test the zero values.
        Executa({QStringLiteral("insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, "
                                "USUARIO_ABRIU, FORMA_CONTATO) values (1, 1, 20, 'P', 'A', %1, %2)")
                     .arg(c.usuarioAbriu)
                     .arg(c.formaContato),
                 "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO) values (1, 1, 20, 'P', 1)",
                 "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE) "
                 "values (1, 1, 20, 1, 1)",
                 "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 20, 3)"});
        ASSERT_EQ(Movimenta(n, "N", c.origem), 0) << c.origem << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Valor("select SITUACAO || ' ' || coalesce(RESULTADO, '-') || ' ' || coalesce(cast(DTA_FECHAMENTO as "
                        "varchar(30)), '-') "
                        "from CAC_CONTATO"),
                  c.fecha ? "F R 2024-03-15 00:00:00.0000" : "A - -")
            << c.origem;
        // The workshop attendance goes from 1 to 9 when it closes.
        EXPECT_EQ(Valor("select SITUACAO from OFI_ATENDIMENTO"), c.fecha ? "9" : "1") << c.origem;
        // The counter parts rows of the attendance are removed on closing.
        EXPECT_EQ(Valor("select count(*) from PEC_PECA_BALCAO"), c.fecha ? "0" : "1") << c.origem;
        // Concatenating with a null yields null, so the seeded providence 3, whose details are
        // null, prints as just "3".
        EXPECT_EQ(Valor("select list(PROVIDENCIA || coalesce(' ' || USUARIO || ' ' || FORMA_CONTATO || ' ' || "
                        "TIPO_PROVIDENCIA || ' ' || SUB_TIPO_PROVIDENCIA || ' ' || DTA_PROVIDENCIA || ' ' || "
                        "DES_PROVIDENCIA || ' ' || ATIVO_PASSIVO || ' ' || USUARIO_ENCAMINHADO, ''), ';') "
                        "from (select * from CAC_PROVIDENCIA order by PROVIDENCIA)"),
                  c.providencias)
            << c.origem;
    }
}

// No lines are written here. Only the contact's state and the absence of providences are checked.
TEST_F(FechamentoTest, CancellationAndDeletionLeaveTheAttendanceAlone) {
    for (const char* operacao : {"C", "E"}) {
        Limpa();
        const NotaTeste n;
        Item(1, {{"QTD_CONTABIL", 10}, {"VAL_ESTOQUE", 100}});
        Capa(n, {{"CONTATO", 20}});
        Executa({"insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, USUARIO_ABRIU, FORMA_CONTATO) "
                 "values (1, 1, 20, 'P', 'A', 5, 2)"});
        ASSERT_EQ(Movimenta(n, operacao), 0) << operacao << ": " << Peca().sPvMensagemErro.toStdString();
        EXPECT_EQ(Valor("select SITUACAO from CAC_CONTATO"), "A") << operacao;
        EXPECT_EQ(Valor("select count(*) from CAC_PROVIDENCIA"), "0") << operacao;
    }
}
