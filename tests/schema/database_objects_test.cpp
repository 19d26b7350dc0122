/*
 * Exercises the schema's stored objects through a connection named "objects": the replacement-cost
 * function used by the monthly converter's insert, a check constraint, the version row, a
 * sequence, and the column order relied on by inserts without a column list. The fixture offers
 * three runners. exec asserts success, tryExec returns the error of a statement expected to fail,
 * and value returns the first column of the first row. Each test inserts the rows it needs, then
 * reads the results back and checks them.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/test_database.h"

using testsupport::TestDatabase;

namespace {

class DatabaseObjects : public ::testing::Test {
protected:
    TestDatabase db_;
    QSqlDatabase c_ = db_.open(QStringLiteral("objects"));

    void exec(const QString& sql) {
        QSqlQuery q(c_);
        // An ASSERT inside a void helper returns only from the helper, so the test goes on after a
        // failed statement with the failure recorded.
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString() << "\n" << q.lastError().text().toStdString();
    }
    QSqlError tryExec(const QString& sql) {
        QSqlQuery q(c_);
        // The result of exec is ignored here. A failure shows as a valid lastError and a success
        // as an invalid one, so callers test isValid().
        q.exec(sql);
        return q.lastError();
    }
    QVariant value(const QString& sql) {
        QSqlQuery q(c_);
        // A failed query or an empty result records a failure and returns a null QVariant, which
        // then reads as 0 or an empty string in the caller's checks.
        if (!q.exec(sql) || !q.next()) {
            ADD_FAILURE() << sql.toStdString() << "\n" << q.lastError().text().toStdString();
            return {};
        }
        return q.value(0);
    }
};

// The monthly-closing converter's insert, word for word as it is sent on every kind but Oracle.
QString converterInsert(int empresa, int revenda, int ano, int mes) {
    // arg() fills the lowest placeholder first: %1 and %2 take company and dealer in the WHERE
    // filter, and %3 and %4 take year and month as selected values. The cost comes from
    // dbo.custo_repos and the public price from the joined item row.
    return QStringLiteral(
               "INSERT INTO PEC_ESTOQUEINICIAL  (EMPRESA,REVENDA,ITEM_ESTOQUE,ANO,MES,VAL_ESTOQUE,   "
               "QTD_CONTABIL,QTD_PEDIDA,QTD_RES_OFICINA,QTD_NEGOCIACAO,   QTD_ALOCADA,QTD_ORCADA,QTD_LITIGIO,"
               "QTD_TRANSITO,QTD_TERCEIROS,   QTD_PERTENCE_TERCEIROS, QTD_ENTREGA_FUTURA, QTD_BOUTIQUE, "
               "QTD_NEGOCIACAO_BOUTIQUE,   VAL_EST_MOEDA1,VAL_EST_MOEDA2,VAL_EST_MOEDA3,ORDEM_TRANSACAO,   "
               "BASE_ICMS_RETIDO,QTD_CONFERENCIA,QTD_COMPROMETIDA,QTD_FABRICACAO,   PRECO_CUSTO,PRECO_PUBLICO, "
               "VAL_ESTOQUE_SEM_ICMSRET, VAL_ICMS_RETIDO) SELECT PIR.EMPRESA, PIR.REVENDA, PIR.ITEM_ESTOQUE, "
               "%3, %4, PIR.VAL_ESTOQUE,   PIR.QTD_CONTABIL, PIR.QTD_PEDIDA,   PIR.QTD_RES_OFICINA, "
               "PIR.QTD_NEGOCIACAO,   PIR.QTD_ALOCADA, PIR.QTD_ORCADA, PIR.QTD_LITIGIO,   PIR.QTD_TRANSITO, "
               "PIR.QTD_TERCEIROS,   coalesce(PIR.QTD_PERTENCE_TERCEIROS, 0) QTD_PERTENCE_TERCEIROS,   "
               "coalesce(PIR.QTD_ENTREGA_FUTURA, 0) QTD_ENTREGA_FUTURA,   PIR.QTD_BOUTIQUE, "
               "PIR.QTD_NEGOCIACAO_BOUTIQUE,   PIR.VAL_EST_MOEDA1, PIR.VAL_EST_MOEDA2,   PIR.VAL_EST_MOEDA3, "
               "PIR.ORDEM_TRANSACAO,   PIR.BASE_ICMS_RETIDO, PIR.QTD_CONFERENCIA,   PIR.QTD_COMPROMETIDA, "
               "PIR.QTD_FABRICACAO,   (select distinct dbo.custo_repos(PIR.EMPRESA,PIR.REVENDA,PIR.ITEM_ESTOQUE) "
               "from ger_dbversao) ,   PIE.PRECO_PUBLICO_ATUAL,   PIR.VAL_ESTOQUE_SEM_ICMSRET, PIR.VAL_ICMS_RETIDO "
               " from PEC_ITEM_REVENDA PIR, PEC_ITEM_ESTOQUE PIE   where PIR.EMPRESA = PIE.EMPRESA    "
               "and PIR.ITEM_ESTOQUE = PIE.ITEM_ESTOQUE    and PIR.EMPRESA = %1   and PIR.REVENDA = %2")
        .arg(empresa)
        .arg(revenda)
        .arg(ano)
        .arg(mes);
}

}  // namespace

TEST_F(DatabaseObjects, ConverterInsertCopiesTheDealerStockWithCostAndPublicPrice) {
    exec("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_CUSTO) values (1, 10, 99.5, 40)");
    exec("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_CUSTO) values (1, 11, 15, 6)");
    // Item 10 gets a dealer purchase cost and a null third-party quantity. Item 11 below has no
    // purchase cost, which exercises the fallbacks.
    exec("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL, CUS_ULT_COMPRA, "
         "ORDEM_TRANSACAO, QTD_PERTENCE_TERCEIROS) values (1, 1, 10, 250.75, 5.5, 45.125, '7', null)");
    exec("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL, QTD_ENTREGA_FUTURA) "
         "values (1, 1, 11, 12, 2, 1.5)");
    // A row for another dealer, which the REVENDA = 1 filter must leave out; hence the count of 2.
    exec("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL) "
         "values (1, 2, 10, 1, 1)");

    // Deletes the target month first, in the converter's own spelling. Nothing is there yet, so
    // only the statement's acceptance is tested.
    exec("Delete from Pec_estoqueinicial  where empresa = 1   and revenda = 1   and ano = 2025   and mes = 1");
    exec(converterInsert(1, 1, 2025, 1));

    EXPECT_EQ(value("select count(*) from PEC_ESTOQUEINICIAL").toInt(), 2) << "only the dealer's own stock";
    QSqlQuery q(c_);
    ASSERT_TRUE(q.exec("select ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL, PRECO_CUSTO, PRECO_PUBLICO, "
                       "QTD_PERTENCE_TERCEIROS, QTD_ENTREGA_FUTURA, ORDEM_TRANSACAO from PEC_ESTOQUEINICIAL "
                       "where EMPRESA = 1 and REVENDA = 1 and ANO = 2025 and MES = 1 order by ITEM_ESTOQUE"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 10);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 250.75);
    EXPECT_DOUBLE_EQ(q.value(2).toDouble(), 5.5);
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 45.125) << "the dealer's last purchase cost";
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), 99.5);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 0.0) << "a null third-party quantity becomes 0";
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("7"));
    ASSERT_TRUE(q.next());
    // Item 11 has no dealer purchase cost, so the item row's PRECO_CUSTO of 6 is used.
    EXPECT_DOUBLE_EQ(q.value(3).toDouble(), 6.0) << "no purchase cost: the item's cost";
    EXPECT_DOUBLE_EQ(q.value(6).toDouble(), 1.5);

    // The opening stock is keyed by item and month: the same month cannot be inserted twice.
    EXPECT_TRUE(tryExec(converterInsert(1, 1, 2025, 1)).isValid());
}

TEST_F(DatabaseObjects, ReplacementCostFallsBackToTheItemCostThenZero) {
    // Each case names which rows exist and what the cost function must return for them.
    struct Case {
        const char* name;
        std::optional<double> cusUltCompra;  // nullopt: no dealer row at all
        // When true, the dealer row is inserted with a null cost and cusUltCompra's value is
        // ignored.
        bool dealerCostNull;
        std::optional<double> precoCusto;  // nullopt: no item row
        double expected;
    };
    // The "zero purchase cost" case expects 10, so a stored 0 is treated like null and falls
    // through to the item cost.
    const Case cases[] = {
        {"last purchase cost", 12.5, false, 10.0, 12.5},
        {"null purchase cost", 0.0, true, 10.0, 10.0},
        {"zero purchase cost", 0.0, false, 10.0, 10.0},
        {"no dealer stock row", std::nullopt, false, 7.25, 7.25},
        {"item cost unknown", std::nullopt, false, std::nullopt, 0.0},
        {"nothing known", 0.0, true, std::nullopt, 0.0},
    };
    // Each case takes a new item number from 101 up, so earlier cases' rows never match a later
    // lookup.
    int item = 100;
    for (const Case& k : cases) {
        ++item;
        if (k.precoCusto)
            exec(QStringLiteral("insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_CUSTO) values (1, %1, %2)")
                     .arg(item)
                     .arg(*k.precoCusto));
        if (k.cusUltCompra)
            exec(QStringLiteral("insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, CUS_ULT_COMPRA) "
                                "values (1, 3, %1, %2)")
                     .arg(item)
                     .arg(k.dealerCostNull ? QStringLiteral("null") : QString::number(*k.cusUltCompra)));
        const QVariant v =
            value(QStringLiteral("select distinct dbo.custo_repos(1, 3, %1) from ger_dbversao").arg(item));
        EXPECT_DOUBLE_EQ(v.toDouble(), k.expected) << k.name;
        // Even with nothing known the function must give 0, not null.
        EXPECT_FALSE(v.isNull()) << k.name;
    }
}

// The marketplace probes the column and then marks cancellations with "S" or "N"; nothing else may be stored.
TEST_F(DatabaseObjects, PendingMarketplaceFlagAcceptsOnlySNOrNull) {
    // The probe must succeed even though no row matches, which only requires the column to exist.
    exec("select PENDENTE_ICA from FAT_MOVIMENTO_VEICULO   where EMPRESA = 0     and REVENDA = 0     "
         "and NUMERO_NOTA_FISCAL = 0 ");
    exec("insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL, TIPO_TRANSACAO, "
         "CONTADOR, ORDEM, VEICULO, ID_REQUISICAO_VENDA) values (1, 1, 500, '1', 'S21', 0, 1, 'V1', 123456789012)");
    const QString update = QStringLiteral(
        "update FAT_MOVIMENTO_VEICULO    set PENDENTE_ICA = %1  where EMPRESA = 1   and REVENDA = 1   and "
        "NUMERO_NOTA_FISCAL = 500   and SERIE_NOTA_FISCAL = '1'   and TIPO_TRANSACAO = 'S21'   and CONTADOR = 0");
    for (const char* ok : {"'N'", "'S'", "null"}) exec(update.arg(QLatin1String(ok)));
    // Lowercase s, another letter and an empty string are all refused, and the error text must
    // name the check constraint.
    for (const char* bad : {"'X'", "'s'", "''"}) {
        const QSqlError e = tryExec(update.arg(QLatin1String(bad)));
        EXPECT_TRUE(e.isValid()) << bad;
        EXPECT_TRUE(e.databaseText().contains(QStringLiteral("FATMOVVEI_PENICA_CK"))) << e.text().toStdString();
    }
    // The last accepted update stored null and the refused ones changed nothing, so the column
    // reads null.
    EXPECT_TRUE(value("select PENDENTE_ICA from FAT_MOVIMENTO_VEICULO").isNull());
}

TEST_F(DatabaseObjects, VersionRowIsSingleAndKeysAreNumbered) {
    // A single row is what lets the distinct selects over ger_dbversao return one value.
    EXPECT_EQ(value("select count(*) from GER_DBVERSAO").toInt(), 1);
    EXPECT_EQ(value("select distinct 1 from ger_dbversao").toInt(), 1);
    EXPECT_FALSE(value("select VERSAO from GER_DBVERSAO").toString().isEmpty());

    const qlonglong a = value("select next value for GEN_GER_SESSAO_USUARIO from rdb$database").toLongLong();
    const qlonglong b = value("select next value for GEN_GER_SESSAO_USUARIO from rdb$database").toLongLong();
    // Consecutive calls differ by exactly 1.
    EXPECT_EQ(b, a + 1);

    // A table without a key of its own gets one from its sequence when the insert leaves it out.
    exec("insert into GER_LOG_ACESSO_MENU (usuario, empresa, revenda, menu, datahora_acesso) "
         "values (1, 1, 1, 10, current_timestamp)");
    exec("insert into GER_LOG_ACESSO_MENU (usuario, empresa, revenda, menu, datahora_acesso) "
         "values (1, 1, 1, 11, current_timestamp)");
    // A distinct count of 2 shows that each insert received its own id.
    EXPECT_EQ(value("select count(distinct ID_LOG_ACESSO_MENU) from GER_LOG_ACESSO_MENU").toInt(), 2);
}

// Two billing inserts give their values in table order, without a column list.
TEST_F(DatabaseObjects, InsertsWithoutAColumnListLandInTheirColumns) {
    // Values follow the table's column order, so a reordered or inserted column would shift them.
    // For example, 40 must land in CENTRO_CUSTO and 1500.25 in VAL_LANCAMENTO.
    exec("insert into FAT_PROCESSO_DESPESA_RATEIO values (1, 2, 30, 40, 1500.25, 1, null, 2, null, null)");
    exec("insert into FAT_PROCESSO_DESPESA_APROVADOR values (1, 2, 30, 40, 1, 7, 2, 'S')");
    QSqlQuery q(c_);
    ASSERT_TRUE(q.exec("select CENTRO_CUSTO, VAL_LANCAMENTO, SEQUENCIA, ORIGEM, REVENDA_CENTRO_CUSTO "
                       "from FAT_PROCESSO_DESPESA_RATEIO"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 40);
    EXPECT_DOUBLE_EQ(q.value(1).toDouble(), 1500.25);
    EXPECT_EQ(q.value(2).toInt(), 1);
    EXPECT_TRUE(q.value(3).isNull());
    EXPECT_EQ(q.value(4).toInt(), 2);
    ASSERT_TRUE(q.exec("select SEQUENCIA, USUARIO_APROV, REVENDA_CENTRO_CUSTO, APROVADO from FAT_PROCESSO_DESPESA_APROVADOR"));
    ASSERT_TRUE(q.next());
    // 7 is the sixth value and 'S' the eighth, which pins USUARIO_APROV and APROVADO to those
    // positions.
    EXPECT_EQ(q.value(1).toInt(), 7);
    EXPECT_EQ(q.value(2).toInt(), 2);
    EXPECT_EQ(q.value(3).toString(), QStringLiteral("S"));
}
