// A counter sale posted and then cancelled, and a supplier entry posted and then deleted, on a small dealership
// shaped like the demo's, each call made the way the NF-e cancellation makes it (inside its transaction, origin
// "null"). After each call every table the movement touches, and the journals of the parts libraries, are
// compared with a golden file (PELMAR_UPDATE_GOLDEN=1 rewrites them).

#include <QDateTime>

#include "platform/data/run_in_transaction.h"
#include "platform/rtl/clock.h"
#include "tests/data/billing/movimento_fixture.h"
#include "tests/support/golden.h"

namespace {

const QStringList kTabelasRetrato{
    "FAT_MOVIMENTO_CAPA", "FAT_MOVIMENTO_ITEM", "FAT_NOTAS_VENDEDOR", "PEC_ITEM_REVENDA",    "PEC_ITEM_ESTOQUE",
    "PEC_ITEM_REVENDA_FCI", "PEC_PECA_BALCAO",  "PEC_BOUTIQUE_CAPA",  "PEC_BOUTIQUE_ITEM",   "PEC_ITEM_PEDIDO",
    "OFI_PECA_PENDENTE",  "OFI_ORCAMENTO",      "OFI_FICHA_MOVIMENTO", "CAC_CONTATO",        "CAC_PROVIDENCIA",
    "OFI_ATENDIMENTO",    "GER_MENSAGEM"};

QString Texto(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::Double:
    case QMetaType::Float:
        return QString::number(v.toDouble(), 'f', 4);
    default:
        return v.toString().replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    }
}

} // namespace

// Company 1 with dealers 1 and 2 (brand "XXXX"). Items: 1 oil filter (FCI batch FCI-A), 2 brake pads (sold under
// the public code 1002), 3 bulb (only on order). Counter attendance 500 of MARIA D'AVILA (100, accepts SMS) holds
// items 1 and 2; boutique attendance 600 holds one of item 1; estimate 610 and another contact's work order 77
// hold one each. Order PED-1 of buyer 8 waits for items 1 and 3; contacts 700 (MARIA, 3 units) and 701 (JOSE, 101,
// 4 units) wait for item 1 in it. The workstation's clock reads 15/03/2024 10:00.
class VendaEntradaTest : public MovimentoTest {
protected:
    void SetUp() override {
        MovimentoTest::SetUp();
        if (HasFatalFailure()) return;
        Cenario();
    }

    void Cenario() {
        Item(1, {{"QTD_CONTABIL", 20}, {"VAL_ESTOQUE", 400}, {"VAL_ESTOQUE_SEM_ICMSRET", 400}, {"QTD_NEGOCIACAO", 2},
                 {"QTD_NEGOCIACAO_BOUTIQUE", 1}, {"QTD_ORCADA", 1}, {"QTD_ALOCADA", 1}, {"QTD_PEDIDA", 6}});
        Item(1, {{"QTD_CONTABIL", 5}, {"VAL_ESTOQUE", 100}, {"VAL_ESTOQUE_SEM_ICMSRET", 100}}, 2);
        Item(2, {{"QTD_CONTABIL", 8}, {"VAL_ESTOQUE", 240}, {"VAL_ESTOQUE_SEM_ICMSRET", 240}, {"QTD_NEGOCIACAO", 1}});
        Item(3, {{"QTD_PEDIDA", 2}});
        Executa({
            "update PEC_ITEM_ESTOQUE set DES_ITEM_ESTOQUE = 'FILTRO DE OLEO' where ITEM_ESTOQUE = 1",
            "update PEC_ITEM_ESTOQUE set DES_ITEM_ESTOQUE = 'PASTILHA DE FREIO' where ITEM_ESTOQUE = 2",
            "update PEC_ITEM_ESTOQUE set DES_ITEM_ESTOQUE = 'LAMPADA H4' where ITEM_ESTOQUE = 3",
            "insert into PEC_ITEM_RELACAO (EMPRESA, ITEM_PUBLICO, ITEM_ESTOQUE) values (1, 1002, 2)",
            "insert into PEC_ITEM_REVENDA_FCI (EMPRESA, REVENDA, ITEM_ESTOQUE, CODIGO_FCI, DTA_ENTRADA, QTD_ENTRADA, "
            "QTD_SAIDA, PRC_IMPORTACAO_CI) values (1, 1, 1, 'FCI-A', '2024-01-02 08:00:00', 10, 0, 11)",
            "insert into PEC_PARAMETRO (EMPRESA, REVENDA, COMPROMETE_ITEM_PENDENTE, TIPO_AVISO_RECEBIMENTO, "
            "NOTIFICACAO_SEM_PEDIDO) values (1, 1, 'N', 'U', 'N')",
            "insert into CAC_PARAMETRO (EMPRESA, REVENDA, ENVIAR_MENSAGEM_SMS, SMS_PECA_REQ, SMS_PECA_REQ_CARTA, "
            "TIPO_CONTATO_SMS, SUB_TIPO_CONTATO_SMS, FORMA_CONTATO_SMS, ORIGEM_TRAFEGO_SMS) "
            "values (1, 1, 'S', 'S', 5, 11, 12, 13, 14)",
            "insert into CAC_TEXTO_CARTA (EMPRESA, TEXTO_CARTA, TEXTO) values (1, 5, 'Sua peça <DES ITEM ESTOQUE> "
            "chegou. Loja D''Avila')",
            "insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS, PAIS_CELULAR, DDD_CELULAR, CELULAR) values "
            "(100, 'MARIA D''AVILA', 'S', 55, 41, 999998888)",
            "insert into FAT_CLIENTE (CLIENTE, NOME, ACEITA_SMS) values (101, 'JOSE', 'N')",
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, NOTIFICACAO_PECA) values (8, 1, 1, 'S')",
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, NOTIFICACAO_PECA) values (9, 1, 1, 'S')",
            // The counter attendance and its reservations.
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, ORIGEM, SITUACAO, USUARIO_ABRIU, "
            "FORMA_CONTATO, CLIENTE) values (1, 1, 500, '2024-03-14 16:00:00', 'P', 'A', 7, 2, 100)",
            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, CONTATO_BOUTIQUE) "
            "values (1, 1, 500, 'P', 1, 'N')",
            "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
            "QTDE_COMPROMETIDA, COMPROMETIDO, CONTATO_BOUTIQUE) values (1, 1, 500, 1, 1, 2, 2, 'S', 'N')",
            "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
            "QTDE_COMPROMETIDA, COMPROMETIDO, CONTATO_BOUTIQUE) values (1, 1, 500, 2, 2, 1, 1, 'S', 'N')",
            "insert into CAC_PROVIDENCIA (EMPRESA, REVENDA, CONTATO, PROVIDENCIA) values (1, 1, 500, 1)",
            "insert into OFI_ORCAMENTO (EMPRESA, REVENDA, CONTATO, NRO_ORCAMENTO, SITUACAO) values (1, 1, 500, 1, 1)",
            // The boutique attendance, the estimate and the other contact's work order.
            "insert into OFI_ATENDIMENTO (EMPRESA, REVENDA, CONTATO, ORIGEM, SITUACAO, CONTATO_BOUTIQUE) "
            "values (1, 1, 600, 'P', 1, 'S')",
            "insert into PEC_PECA_BALCAO (EMPRESA, REVENDA, ATENDE_BALCAO, ORDEM, ITEM_ESTOQUE, QUANTIDADE, "
            "QTDE_COMPROMETIDA, COMPROMETIDO, CONTATO_BOUTIQUE) values (1, 1, 600, 1, 1, 1, 1, 'S', 'S')",
            "insert into OFI_PECA_SOLICITADA (EMPRESA, REVENDA, CONTATO, NRO_SOLICITACAO, NRO_LANCAMENTO, "
            "ITEM_ESTOQUE, QTD_ALOCADA, SITUACAO) values (1, 1, 610, 1, 1, 1, 1, 2)",
            "insert into OFI_PECA_OS (EMPRESA, REVENDA, NRO_OS, NRO_LANCAMENTO, CONTATO, ITEM_ESTOQUE, QUANTIDADE, "
            "TIPO_LANCAMENTO, SITUACAO) values (1, 1, 77, 1, 620, 1, 1, 1, 'R')",
            // The order and the contacts waiting for it.
            "insert into PEC_PEDIDO (EMPRESA, REVENDA, PEDIDO, USUARIO) values (1, 1, 'PED-1', 8)",
            "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, SITUACAO) "
            "values (1, 1, 'PED-1', 1, 6, 0, '0')",
            "insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA, SITUACAO) "
            "values (1, 1, 'PED-1', 3, 2, 0, '0')",
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, ORIGEM, SITUACAO, USUARIO_ABRIU, CLIENTE) "
            "values (1, 1, 700, '2024-03-01 09:00:00', 'P', 'A', 9, 100)",
            "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, ORIGEM, SITUACAO, USUARIO_ABRIU, CLIENTE) "
            "values (1, 1, 701, '2024-03-05 09:00:00', 'P', 'A', 10, 101)",
            "insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, PEDIDO, QUANTIDADE, "
            "REVENDA_PEDIDO, STATUS_PROVIDENCIA, USUARIO_SOLICITANTE, OBSERVACAO) "
            "values (1, 1, 700, 1, 1, 'PED-1', 3, 1, '0', 9, 'CLIENTE AGUARDA')",
            "insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, PEDIDO, QUANTIDADE, "
            "REVENDA_PEDIDO, STATUS_PROVIDENCIA, USUARIO_SOLICITANTE) values (1, 1, 701, 1, 1, 'PED-1', 4, 1, '2', 9)",
        });
        // The counter sale: two of item 1 from batch FCI-A, one brake pad under its public code. Demand is not
        // updated, so that nothing depends on the month the test runs in.
        Capa(venda, {{"CONTATO", 500}, {"CLIENTE", 100}, {"USUARIO", 7}});
        Linha(venda, 1, 1, 2, 40, {{"CODIGO_FCI", "FCI-A"}, {"PRC_IMPORTACAO_CI", "11"}, {"QTDE_CADA_FCI", "2"},
                                   {"VAL_TOTAL_NOTA_ITEM", 70}});
        Linha(venda, 2, 1002, 1, 30, {{"VAL_TOTAL_NOTA_ITEM", 55}});
        // The supplier entry: five of item 1 and two of item 3 for order PED-1, item 1 in batch FCI-B.
        Capa(entrada, {{"CLIENTE", 950}, {"USUARIO", 7}});
        Linha(entrada, 1, 1, 5, 100, {{"PEDIDO", "PED-1"}, {"REVENDA_PEDIDO", 1}, {"CODIGO_FCI", "FCI-B"},
                                      {"PRC_IMPORTACAO_CI", "12,5"}, {"QTDE_CADA_FCI", "5"},
                                      {"VAL_TOTAL_NOTA_ITEM", 100}});
        Linha(entrada, 2, 3, 2, 16, {{"PEDIDO", "PED-1"}, {"REVENDA_PEDIDO", 1}, {"VAL_TOTAL_NOTA_ITEM", 16}});
        Diario("ZqPecas01", "Pecas01");
        Diario("ZqPecas02", "Pecas02");
    }

    // Moves the invoice inside the caller's transaction, as the NF-e cancellation does.
    void MovimentaNaTransacao(const NotaTeste& n, const char* operacao) {
        int r = -1;
        dal::RunInTransaction(Conexao(), [&] {
            r = Peca().MovimentaEstoqueNota(Conexao(), n.Empresa, n.Revenda, n.Numero, n.Serie, n.Tipo, n.Contador,
                                            "INTERBASE", operacao, dataProcessamento, nullptr, "null");
        });
        ASSERT_EQ(r, 0) << operacao << ": " << Peca().sPvMensagemErro.toStdString();
    }

    // The touched tables, rows by primary key, non-null columns only, the columns of sem ("TABLE.COLUMN", or
    // "TABLE.*" for the whole table) left out; then the journals of the parts libraries (read and emptied).
    QString Fotografia(const QStringList& sem = {}) const {
        QStringList linhas;
        for (const QString& tabela : kTabelasRetrato) {
            if (sem.contains(tabela + ".*")) continue;
            const QString chave =
                Valor("select list(trim(S.RDB$FIELD_NAME), ', ') from (select S.RDB$FIELD_NAME from "
                      "RDB$RELATION_CONSTRAINTS RC join RDB$INDEX_SEGMENTS S on S.RDB$INDEX_NAME = RC.RDB$INDEX_NAME "
                      "where RC.RDB$RELATION_NAME = '" + tabela + "' and RC.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY' "
                      "order by S.RDB$FIELD_POSITION) S");
            const dal::TQueryResult r =
                Conexao()->Query("select * from " + tabela + " order by " + chave, dal::TParams());
            linhas << "== " + tabela;
            for (const dal::TStoredRow& row : r.Rows.Rows) {
                QStringList colunas;
                for (int i = 0; i < r.Fields.size(); ++i) {
                    const QVariant v = row.Values.value(i);
                    if (!v.isNull() && !sem.contains(tabela + "." + r.Fields.at(i).Name))
                        colunas << r.Fields.at(i).Name + "=" + Texto(v);
                }
                linhas << colunas.join(" ");
            }
        }
        if (!sem.contains("DIARIOS")) {
            linhas << "== ZqPecas01" << Diario("ZqPecas01", "Pecas01");
            linhas << "== ZqPecas02" << Diario("ZqPecas02", "Pecas02");
        }
        return linhas.join("\n") + "\n";
    }

    static QString Golden(const char* nome) { return QStringLiteral(TEST_SOURCE_DIR "/golden/%1.txt").arg(nome); }

    const rtl::ScopedClock relogio{QDateTime(QDate(2024, 3, 15), QTime(10, 0))};
    const NotaTeste venda{.Numero = 5001, .Tipo = "VS", .Contador = 0};
    const NotaTeste entrada{.Numero = 6001, .Tipo = "CE", .Contador = 0};
};

TEST_F(VendaEntradaTest, ACounterSalePostedAndCancelled) {
    // What the sale changes on purpose and its cancellation does not bring back: the header's status, cost
    // totals and cancellation stamp, the lines' transaction order and availability, the items' movement counters,
    // last exit date and counter reservations (the recount after the attendance's reservations went), and the
    // counter attendance the sale closed (its contact, follow-up, estimate and reservations). Everything else,
    // stock quantities and values, FCI batches, pending rows and messages included, is as before the sale.
    const QStringList deProposito{"FAT_MOVIMENTO_CAPA.STATUS",
                                  "FAT_MOVIMENTO_CAPA.TOT_CUSTO_MEDIO",
                                  "FAT_MOVIMENTO_CAPA.TOT_CUSTO_MEDIO_SEM_ICMSRET",
                                  "FAT_MOVIMENTO_CAPA.DTA_CANCELAMENTO_NOTA",
                                  "FAT_MOVIMENTO_CAPA.USUARIO_CANCELAMENTO",
                                  "FAT_MOVIMENTO_ITEM.ORDEM_TRANSACAO",
                                  "FAT_MOVIMENTO_ITEM.QTD_DISPONIVEL",
                                  "FAT_MOVIMENTO_ITEM.CALCULADO",
                                  "PEC_ITEM_REVENDA.ORDEM_TRANSACAO",
                                  "PEC_ITEM_REVENDA.DTA_SAIDA",
                                  "PEC_ITEM_REVENDA.QTD_NEGOCIACAO",
                                  "PEC_PECA_BALCAO.*",
                                  "CAC_CONTATO.SITUACAO",
                                  "CAC_CONTATO.RESULTADO",
                                  "CAC_CONTATO.DTA_FECHAMENTO",
                                  "CAC_PROVIDENCIA.*",
                                  "OFI_ATENDIMENTO.SITUACAO",
                                  "OFI_ORCAMENTO.SITUACAO",
                                  "DIARIOS"};
    const QString antes = Fotografia(deProposito);
    MovimentaNaTransacao(venda, "N");
    EXPECT_TRUE(testsupport::ConfereGolden(Golden("venda_postada"), Fotografia()));
    MovimentaNaTransacao(venda, "C");
    EXPECT_TRUE(testsupport::ConfereGolden(Golden("venda_cancelada"), Fotografia()));
    EXPECT_EQ(Fotografia(deProposito), antes);
}

TEST_F(VendaEntradaTest, ASupplierEntryPostedAndDeleted) {
    MovimentaNaTransacao(entrada, "N");
    EXPECT_TRUE(testsupport::ConfereGolden(Golden("entrada_postada"), Fotografia()));
    MovimentaNaTransacao(entrada, "E");
    EXPECT_TRUE(testsupport::ConfereGolden(Golden("entrada_excluida"), Fotografia()));
}
