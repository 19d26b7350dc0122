// Two workstations, each in a process of its own, integrate new sale invoices into finance at the same time: their
// receivables share the invoice ("FATURA") and cash ("LANCA_CAIXA") numbering and their customers' statistics.
#include <QSet>

#include "tests/shared/fixture.h"

namespace {

// 40 sales per worker, 80 in all.
constexpr int kSales = 40;         // per workstation
// Operations 1 to 40 and 101 to 140, so the two workers never share an operation.
constexpr int kFirst[] = {1, 101}; // the first financial operation of each workstation

} // namespace

using FinanceIntegrationTest = SharedServerTest;

// Both workers integrate at once; the numbers drawn from the shared numbering must then be
// distinct per sale and shared within a sale.
TEST_F(FinanceIntegrationTest, TwoWorkstationsIntegratingSalesDrawDistinctNumbers) {
    // One dealer with a finance parameter row, an open cash box 1 with a balance on 2016-03-05,
    // condition 5 paid in cash into box 1, condition 11 paid 50% at 30 days and 50% at 60 days,
    // and customers 100 and 101.
    for (const char* sql : {
             "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL) values (1, 1, 'Tarnek Veiculos Ltda')",
             "insert into GER_DEPARTAMENTO (EMPRESA, REVENDA, DEPARTAMENTO, NOME, IDENTIFICACAO) values (1, 1, 30,"
             " 'Veiculos', 'V')",
             "insert into FIN_PARAMETRO (EMPRESA, REVENDA) values (1, 1)",
             "insert into FIN_CAIXA (EMPRESA, REVENDA, CAIXA, OPERACIONAL, CAIXA_INATIVO) values (1, 1, 1, 'S', 'N')",
             "insert into FIN_SALDO_CAIXA (EMPRESA, REVENDA, CAIXA, DTA_SALDO, DIA_ENCERRADO, VAL_SALDO)"
             " values (1, 1, 1, '2016-03-05', 'N', 0)",
             "insert into FIN_ORIGEM (EMPRESA, REVENDA, ORIGEM) values (1, 1, 1)",
             "insert into FIN_REFCRUZADA (EMPRESA, REVENDA, REFCRUZADA, TIPO, TIPO_OPERACAO, TIPO_COBRANCA, CAIXA,"
             " ORIGEM) values (1, 1, 501, 'CX', 'LC', 'C', 1, 1)",
             "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('V21', 'S', 'N')",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM)"
             " values (1, 5, 'C', 1, 1)",
             "insert into FAT_CONDICAO_PAGAMENTO (EMPRESA, CONDICAO, TIPO_PAGTO, ORIGEM, REVENDA_ORIGEM)"
             " values (1, 11, 'F', 1, 1)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 11, 30, 50)",
             "insert into FAT_CONDICAO_DIAS (EMPRESA, CONDICAO, QUANTIDADE_DIAS, PERAMORTIZA) values (1, 11, 60, 50)",
             "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (100, 'Joao da Silva', 'F')",
             "insert into FAT_CLIENTE (CLIENTE, NOME, FISJUR) values (101, 'Maria Souza', 'F')",
         })
        Run(sql);
    // Sale n (operations 1-40 and 101-140) of customer 100 or 101: 100.00 in cash and a 30/60 term of 1000.00.
    Run(QStringLiteral(
            "execute block as declare n integer = 1; begin\n"
            "  while (n < %1 + %2) do begin\n"
            "    if (n <= %2 or n >= %1) then begin\n"
            "      insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
            "        TIPO_TRANSACAO, CONTADOR, FATOPERACAO, OPERACAO, DEPARTAMENTO, CLIENTE,\n"
            "        DTA_ENTRADA_SAIDA, DTA_DOCUMENTO, USUARIO, TOT_NOTA_FISCAL, STATUS)\n"
            "        values (1, 1, 5000 + :n, '1', 'V21', 0, :n, 8000 + :n, 30, 100 + mod(:n, 2),\n"
            "        '2016-03-05', '2016-03-05', 7, 1100.00, 'F');\n"
            "      insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR,\n"
            "        VAL_OPERACAO_CONDICAO, FAT_NUMCONDICAO, CAIXA) values (1, 1, :n, 5, 1, 100.00, 1, 1);\n"
            "      insert into FAT_OPERACAO_CONDICAO (EMPRESA, REVENDA, OPERACAO, CONDICAO, CONTADOR,\n"
            "        VAL_OPERACAO_CONDICAO, FAT_NUMCONDICAO) values (1, 1, :n, 11, 2, 1000.00, 2);\n"
            "    end\n"
            "    n = n + 1;\n"
            "  end\n"
            "end")
            .arg(kFirst[1])
            .arg(kSales));

    // The block above used %1 = 101 and %2 = 40, so n runs from 1 to 140 and skips 41 to 100; each
    // worker gets its count and first operation after its program folder.
    const QStringList lines = RunWorkersTogether({{"integra", QString::number(kSales), QString::number(kFirst[0])},
                                                  {"integra", QString::number(kSales), QString::number(kFirst[1])}});

    // Every call answers true, and nothing else was told.
    QStringList esperado;
    // Expected lines run "1 1" to "40 1" and "101 1" to "140 1"; both lists are sorted, so the
    // order of the workers' output does not matter.
    for (int first : kFirst)
        for (int i = 0; i < kSales; ++i)
            esperado << QStringLiteral("%1 1").arg(first + i);
    QStringList ordenadas = lines;
    ordenadas.sort();
    esperado.sort();
    EXPECT_EQ(ordenadas, esperado);

    // Each sale has its own invoice number for its two receivables and its own cash number.
    EXPECT_EQ(Value("select count(*) from FIN_TITULO where TIPO = 'CR'"), QString::number(4 * kSales));
    // 160 receivable rows (two installments per sale) carry 80 distinct numbers, so each sale has
    // one invoice number for its two rows.
    EXPECT_EQ(Value("select count(distinct TITULO) from FIN_TITULO where TIPO = 'CR'"), QString::number(2 * kSales));
    // And no invoice number is shared by two operations.
    EXPECT_EQ(Value("select count(*) from (select TITULO from FIN_TITULO where TIPO = 'CR' group by TITULO"
                    " having count(distinct OPERACAO) > 1)"),
              "0");
    // One cash row per sale, each with its own number: "80/80".
    EXPECT_EQ(Value("select count(distinct TITULO) || '/' || count(*) from FIN_TITULO where TIPO = 'CX'"),
              QStringLiteral("%1/%1").arg(2 * kSales));
    // 2 * (80 + 1) = 162, which matches two counters each left at 81 after handing out 1 to 80.
    EXPECT_EQ(Value("select sum(PROXIMO_NUMERO) from GER_NUMERADOR where TABELA = 'FIN_TITULO'"),
              QString::number(2 * (2 * kSales + 1)));
    // The customers' last purchase was written by the last sale committed.
    EXPECT_EQ(Value("select count(*) from FAT_CLIENTE where VAL_ULTIMA_FATURA = 1000 and VAL_ULTIMA_COMPRA = 1100"),
              "2");
}
