// The loyalty cost of a data packet of 20,000 "FORD" rows (six costs a row, from the item, its discount group,
// its lot's five discounts and the dealer's parameters), beside a bare QSqlQuery that computes the same six
// values in one SELECT over the same tables, every row read, in the same run. Each run of the packet starts
// with empty caches, so it pays for reading them.
//
// Size: BENCH_LOYALTY_ITEMS (environment) changes the default.

#include <QApplication>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cmath>
#include <iostream>
#include <memory>

#include "bench/geral_server_bench.h"
#include "bench/ratio_reporter.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/provider.h"
#include "session/aplicacao.h"
#include "tests/support/test_database.h"

namespace {

const int kItens = bench::EnvironmentSize("BENCH_LOYALTY_ITEMS", 20000);

// One cost in the SELECT: the same factors in the same order, in double precision, rounded to cents.
QString Custo(const QString& lote) {
    return QStringLiteral(
               "round(iif(I.MARCA = 'FORD', cast(I.PRECO_A_VISTA as double precision)"
               " * (1 - iif(coalesce(I.BASE_PIS, 0) = 0 and coalesce(I.BASE_COFINS, 0) = 0,"
               " cast(coalesce(G.PCT_DESC_MONOFASICAS, 0) as double precision), cast(coalesce(G.PCT_DESCONTO, 0) as double precision)) / 100)"
               " * iif(F.OPC_CALC_REPOS = 'B', F.FAT_AJUSTE_BA, F.FAT_AJUSTE_SP) * (1 - F.PERC_FIDELIDADE / 100)"
               " * (1 - cast(%1 as double precision) / 100) / (1 + cast(coalesce(I.ALIQUOTA_IPI, 0) as double precision) / 100), -1), 2)")
        .arg(lote);
}

const QString kJuncao = QStringLiteral(
    " from PEC_ITEM_ESTOQUE I join PEC_LOTE_ECONOMICO L on (L.EMPRESA = I.EMPRESA and L.COD_LOTE = I.LOTE_ECONOMICO)"
    " left join PEC_GRUPO_DESCONTO G on (G.EMPRESA = I.EMPRESA and G.GRUPO_DESCONTO = I.GRUPO_DESCONTO)"
    " join FOR_PARAMETRO F on (F.EMPRESA = 1 and F.REVENDA = 1) where I.EMPRESA = 1");

struct Base : bench::GeralServerBench {
    QSqlDatabase puro;
    dal::TDataPacket pacote;
    QString select;

    Base() {
        banco.isql(QStringLiteral(
                       "insert into FOR_PARAMETRO (EMPRESA, REVENDA, PERC_FIDELIDADE, FAT_AJUSTE_BA, FAT_AJUSTE_SP,"
                       "  OPC_CALC_REPOS) values (1, 1, 7.5, 0.93, 0.97, 'B');\n"
                       "set term ^ ;\n"
                       "execute block as declare i integer = 0; begin\n"
                       "  while (i < 10) do begin\n"
                       "    insert into PEC_GRUPO_DESCONTO (EMPRESA, GRUPO_DESCONTO, PCT_DESCONTO, PCT_DESC_MONOFASICAS)\n"
                       "      values (1, 'G' || :i, 10 + :i, 20 + :i);\n"
                       "    insert into PEC_LOTE_ECONOMICO (EMPRESA, COD_LOTE, DESCONTO_1, DESCONTO_2, DESCONTO_3,\n"
                       "      DESCONTO_4, DESCONTO_5) values (1, 'L' || :i, :i, 2 + :i, 4 + :i, 6 + :i, 8.5 + :i);\n"
                       "    i = i + 1;\n"
                       "  end\n"
                       "  i = 1;\n"
                       "  while (i <= %1) do begin\n"
                       "    insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, MARCA, GRUPO_DESCONTO, LOTE_ECONOMICO,\n"
                       "      PRECO_A_VISTA, ALIQUOTA_IPI, BASE_PIS, BASE_COFINS)\n"
                       "      values (1, :i, 'FORD', 'G' || mod(:i, 10), 'L' || mod(:i, 7), 10 + mod(:i * 37, 1000) / 7.0,\n"
                       "      mod(:i, 3) * 5, iif(mod(:i, 4) = 0, 0, 100), iif(mod(:i, 4) = 0, 0, 100));\n"
                       "    i = i + 1;\n"
                       "  end\n"
                       "end^\n"
                       "set term ; ^\n"
                       "commit;\n")
                       .arg(kItens));
        Abre();
        aplicacao->SetMarca(QStringLiteral("FORD"));

        // The packet a parts screen would hand over: the item, the six columns to fill and the lot's discounts.
        dal::TSQLDataSet sds;
        sds.SetSQLConnection(conexao.get());
        sds.SetCommandText(QStringLiteral("select I.ITEM_ESTOQUE, cast(0 as numeric(15,2)) as VAL_UNITARIO,"
                                          " cast(0 as numeric(15,2)) as CUSTO_MEDIO_CALC, cast(0 as numeric(15,2)) as CUSTO_TOTAL,"
                                          " cast(0 as numeric(15,2)) as PUBLICO, cast(0 as numeric(15,2)) as CUSTO_REPOSICAO,"
                                          " cast(0 as numeric(15,2)) as LUCRO, L.DESCONTO_1, L.DESCONTO_2, L.DESCONTO_3,"
                                          " L.DESCONTO_4, L.DESCONTO_5") +
                           kJuncao + QStringLiteral(" order by I.ITEM_ESTOQUE"));
        dal::TDataSetProvider provider(nullptr, QString(), &sds);
        pacote = provider.GetRecords();

        select = QStringLiteral("select I.ITEM_ESTOQUE, ") + Custo(QStringLiteral("0")) + QStringLiteral(", ") +
                 Custo(QStringLiteral("L.DESCONTO_1")) + QStringLiteral(", ") + Custo(QStringLiteral("L.DESCONTO_2")) +
                 QStringLiteral(", ") + Custo(QStringLiteral("L.DESCONTO_3")) + QStringLiteral(", ") +
                 Custo(QStringLiteral("L.DESCONTO_4")) + QStringLiteral(", ") + Custo(QStringLiteral("L.DESCONTO_5")) +
                 kJuncao + QStringLiteral(" order by I.ITEM_ESTOQUE");
        puro = banco.open(QStringLiteral("puro"));
        Confere();
    }

    // Both ways give the same six values, but for decimal halves the database's double cannot hold (17.205
    // rounds to 17.21 here and to 17.20 in the SELECT).
    void Confere() {
        dal::TDataPacket p = pacote;
        geral->CalculaCustoFidelidadeDataset(p);
        dal::TClientDataSet cds;
        cds.SetData(p);
        QSqlQuery q(puro);
        q.setForwardOnly(true);
        if (!q.exec(select)) throw std::runtime_error(q.lastError().text().toStdString());
        const char* colunas[] = {"VAL_UNITARIO", "CUSTO_MEDIO_CALC", "CUSTO_TOTAL", "PUBLICO", "CUSTO_REPOSICAO", "LUCRO"};
        int linhas = 0, diferentes = 0;
        for (cds.First(); q.next() && !cds.Eof(); cds.Next(), ++linhas)
            for (int i = 0; i < 6; ++i)
                if (std::fabs(cds.FieldByName(QLatin1String(colunas[i]))->AsFloat() - q.value(i + 1).toDouble()) > 0.0051)
                    ++diferentes;
        std::cout << linhas << " rows compared, " << diferentes << " values apart by more than a cent" << std::endl;
    }
};

Base& B() {
    static Base base;
    return base;
}

void BM_PacoteFidelidade(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) {
        b.geral->EmpresaA = -1;  // the caches are read again, as for the first call of a session
        dal::TDataPacket p = b.pacote;
        b.geral->CalculaCustoFidelidadeDataset(p);
        benchmark::DoNotOptimize(p.Rows.Rows.size());
    }
    state.counters["linhas/s"] = benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate);
}

void BM_SelectPuro(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) {
        QSqlQuery q(b.puro);
        q.setForwardOnly(true);
        if (!q.exec(b.select)) {
            state.SkipWithError(q.lastError().text().toStdString().c_str());
            return;
        }
        while (q.next())
            for (int i = 0; i < 7; ++i) benchmark::DoNotOptimize(q.value(i));
    }
    state.counters["linhas/s"] = benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PacoteFidelidade)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SelectPuro)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunComparing(&argc, argv, "Generating " + std::to_string(kItens) + " FORD items", [] { B(); },
                               "loyalty-cost packet / bare SELECT", "six costs of every row", "BM_PacoteFidelidade",
                               "BM_SelectPuro");
}
