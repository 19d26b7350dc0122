// Two workstations, each in a process of its own, queue invoices for Chrysler at the same time: the identifiers
// the inserts compute from the largest one meet, and each call that meets another runs again.
#include <QSet>

#include "tests/shared/fixture.h"

namespace {

constexpr int kInvoices = 100;     // per workstation
constexpr int kFirst[] = {1, 101}; // the first invoice number of each workstation

} // namespace

using ExportQueueTest = SharedServerTest;

TEST_F(ExportQueueTest, TwoWorkstationsQueueEveryInvoiceWithIdentifiersWithoutGapOrRepeat) {
    // New-vehicle sales with a parts and a services line each: three rows an invoice.
    Run("update or insert into GER_REVENDA (EMPRESA, REVENDA, MARCA) values (1, 1, 'CHRY') matching (EMPRESA, "
        "REVENDA)");
    Run("insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VS', 'S', 'N')");
    Run("insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO) values (1, 'NOVO', 'N')");
    Run(QStringLiteral(
            "execute block as declare n integer = 1; begin\n"
            "  while (n <= %1) do begin\n"
            "    insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
            "      TIPO_TRANSACAO, CONTADOR, STATUS) values (1, 1, :n, '1', 'VS', 1, 'F');\n"
            "    insert into FAT_MOVIMENTO_VEICULO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
            "      TIPO_TRANSACAO, CONTADOR, ORDEM, VEICULO) values (1, 1, :n, '1', 'VS', 1, 1, 'NOVO');\n"
            "    insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
            "      TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, :n, '1', 'VS', 1, 1);\n"
            "    insert into FAT_MOVIMENTO_SERVICO (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
            "      TIPO_TRANSACAO, CONTADOR, ORDEM) values (1, 1, :n, '1', 'VS', 1, 1);\n"
            "    n = n + 1;\n"
            "  end\n"
            "end")
            .arg(2 * kInvoices));

    const QStringList lines =
        RunWorkersTogether({{"chrysler", QString::number(kInvoices), QString::number(kFirst[0])},
                            {"chrysler", QString::number(kInvoices), QString::number(kFirst[1])}});

    QStringList failures;
    const int done = CountDone(lines, failures);
    EXPECT_TRUE(failures.isEmpty()) << failures.mid(0, 5).join('\n').toStdString();
    EXPECT_EQ(done, 2 * kInvoices);
    EXPECT_EQ(Value("select count(*) || ' ' || count(distinct ID_CHR_XML) || ' ' || min(ID_CHR_XML) || ' ' || "
                    "max(ID_CHR_XML) from CHR_XML"),
              "600 600 1 600");
    // Every invoice has its three rows, each once.
    EXPECT_EQ(Value("select count(*) from (select NUMERO_NOTA_FISCAL from CHR_XML group by NUMERO_NOTA_FISCAL "
                    "having count(*) = 3 and count(distinct TIPO_NOTA) = 3)"),
              "200");
}
