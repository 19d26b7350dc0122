// Two workstations, each in a process of its own, post and cancel sale invoices that share their items.
#include <QMap>

#include "tests/shared/fixture.h"

namespace {

constexpr int kInvoices = 50;      // per workstation
// The second workstation starts at 101, so its invoices 101 to 150 never overlap the first one's 1
// to 50, while both share the same kItems items.
constexpr int kFirst[] = {1, 101}; // the first invoice number of each workstation
constexpr int kItems = 5;

// The line k (0 to 2) of invoice n: its item and quantity; its cost is 2.5 a unit.
int ItemOf(int n, int k) {
    return (n + k) % kItems + 1;
}
int QuantityOf(int n, int k) {
    // Mirrors q = 1 + mod(n + k, 3) in the set-up block, so each line moves 1 to 3 units.
    return 1 + (n + k) % 3;
}

} // namespace

using StockMovementTest = SharedServerTest;

TEST_F(StockMovementTest, TwoWorkstationsMovingInvoicesOfSharedItemsAddUpExactly) {
    // 'VS' is the transaction type that the worker passes for every invoice it moves.
    Run("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VS', 'S', 'N')");
    // Creates items 1 to kItems with 10000 units worth 100000 each, then invoices with three lines
    // each, for n up to 50 or from 101 to 150; %2 is 151 and bounds the loop, and %4 is 101.
    Run(QStringLiteral(
            "execute block as declare n integer = 1; declare k integer; declare q integer; begin\n"
            "  while (n <= %1) do begin\n"
            "    insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, :n, 'P' || :n);\n"
            "    insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE,\n"
            "      VAL_ESTOQUE_SEM_ICMSRET, BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, QTD_CONFERENCIA, QTD_COMPROMETIDA,\n"
            "      ORDEM_TRANSACAO) values (1, 1, :n, 10000, 100000, 100000, 0, 0, 0, 0, 0);\n"
            "    n = n + 1;\n"
            "  end\n"
            "  n = 1;\n"
            "  while (n <= %2) do begin\n"
            "    if (n <= %3 or (n >= %4 and n < %4 + %3)) then begin\n"
            "      insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
            "        TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_ENTRADA_SAIDA)\n"
            "        values (1, 1, :n, '1', 'VS', 1, 'A', 0, 900, '2024-03-10');\n"
            "      k = 0;\n"
            "      while (k < 3) do begin\n"
            "        q = 1 + mod(n + k, 3);\n"
            "        insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
            "          TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO,\n"
            "          VAL_CUSTO_MEDIO_SEM_ICMSRET, VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, VAL_BASE_ICM_RETIDO,\n"
            "          VAL_ICMS_RETIDO, BASE_ICMS_RETIDO_UNITARIO_AUX, VAL_ICMS_RETIDO_UNITARIO_AUX, CONFERENCIA)\n"
            "          values (1, 1, :n, '1', 'VS', 1, :k + 1, mod(:n + :k, %1) + 1, :q, :q * 2.5, :q * 2.5,\n"
            "          0, 0, 0, 0, 0, 0, 'N');\n"
            "        k = k + 1;\n"
            "      end\n"
            "    end\n"
            "    n = n + 1;\n"
            "  end\n"
            "end")
            .arg(kItems)
            .arg(kFirst[1] + kInvoices)
            .arg(kInvoices)
            .arg(kFirst[1]));

    // Both workers move their own ranges at the same time, so their updates to the shared item
    // rows run concurrently.
    const QStringList lines = RunWorkersTogether({{"estoque", QString::number(kInvoices), QString::number(kFirst[0])},
                                                  {"estoque", QString::number(kInvoices), QString::number(kFirst[1])}});

    // Every invoice is posted; every second one is cancelled right after.
    QMap<int, double> quantity, movements;
    QStringList failures;
    const int done = CountDone(lines, failures);
    for (int first : kFirst)
        for (int i = 0; i < kInvoices; ++i) {
            const int n = first + i;
            // Odd positions are cancelled: their quantity nets to zero, but they still add two
            // movements, the post and the cancel.
            const bool cancelled = i % 2 != 0;
            for (int k = 0; k < 3; ++k) {
                if (!cancelled) quantity[ItemOf(n, k)] += QuantityOf(n, k);
                // The expected ORDEM_TRANSACAO of an item rises by one for each movement that
                // touched it.
                movements[ItemOf(n, k)] += cancelled ? 2 : 1;
            }
        }
    EXPECT_TRUE(failures.isEmpty()) << failures.mid(0, 5).join('\n').toStdString();
    // Each workstation makes 50 posts and 25 cancels, so 2 × 75 = 150 movements are expected.
    EXPECT_EQ(done, 2 * (kInvoices + kInvoices / 2));
    for (int item = 1; item <= kItems; ++item) {
        SCOPED_TRACE(item);
        // Joining the four columns into one string compares them all in a single expectation, with
        // the item shown by SCOPED_TRACE.
        const QString stock = Value(
            QStringLiteral("select QTD_CONTABIL || ' ' || VAL_ESTOQUE || ' ' || VAL_ESTOQUE_SEM_ICMSRET || ' ' || "
                           "ORDEM_TRANSACAO from PEC_ITEM_REVENDA where ITEM_ESTOQUE = %1")
                .arg(item));
        const double q = quantity.value(item);
        // Worked example: if q = 30, the expected text is "9970.000 99925.00 99925.00
        // <movements>", because the value falls by 2.5 for each unit sold.
        EXPECT_EQ(stock, QStringLiteral("%1.000 %2 %2 %3")
                             .arg(10000 - q)
                             .arg(QString::number(100000 - 2.5 * q, 'f', 2))
                             .arg(movements.value(item)));
    }
    // Expects 50 invoices with status C and 50 with status F, which are the 25 cancelled and the
    // 25 left posted from each workstation; order by STATUS puts C first.
    EXPECT_EQ(Value("select list(STATUS || ' ' || C, ', ') from (select STATUS, count(*) C from FAT_MOVIMENTO_CAPA "
                    "group by STATUS order by STATUS)"),
              QStringLiteral("C %1, F %1").arg(kInvoices));
}
