// The open receivable account by month of a customer group (ValorTitulosAbertoMensal) beside the same title
// query run by a bare QSqlQuery with the month walk in plain C++, in the same run. The group has 200 customers
// with 50 titles each over two years; every fifth title is partly paid (two payments), every tenth of sales
// origin.
//
// Size: BENCH_RECEBER_CLIENTES and BENCH_RECEBER_TITULOS (environment) change the defaults.

#include <QApplication>
#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <cmath>
#include <iostream>
#include <memory>
#include <vector>

#include "bench/geral_server_bench.h"
#include "bench/ratio_reporter.h"
#include "data/general/dm_geral_server.h"
#include "platform/data/client_dataset.h"
#include "session/aplicacao.h"
#include "tests/support/test_database.h"

namespace {

// Read once at static initialisation, before main runs, and kept at 200 customers and 50 titles
// when the variable is unset or not above 0. Their product is the title count behind the rate
// counters, so 200 × 50 gives 10,000 titles per iteration.
const int kClientes = bench::EnvironmentSize("BENCH_RECEBER_CLIENTES", 200);
const int kTitulos = bench::EnvironmentSize("BENCH_RECEBER_TITULOS", 50);
// The group's credit limit: the script writes it with two decimals, and the bare walk subtracts
// each month's open value from it.
constexpr double kLimite = 500000;

// One month of the bare walk: its "MM/yyyy" label, the open value of its titles added up, and the
// limit minus that value rounded to cents.
struct Mes {
    QString Rotulo;
    double Valor, Saldo;
};

// Built once, through B(). The constructor fills the database, builds the title query, opens the
// second connection and then runs Confere, which needs both the general module and that
// connection, so it must stay last.
struct Base : bench::GeralServerBench {
    QSqlDatabase puro;
    QString select;

    Base() {
        // Title numbers are c × 1000 + i (customer 3, title 7 gives 3007), so they stay distinct
        // only while the title count is at most 1000. A title with i divisible by 5 is 'PP' and
        // gets two payments adding up to 30.75; the others are 'EM'. A title with i mod 10 = 3
        // takes operation 3, which the movement row ties to contact 3 of origin 'V', so the query
        // leaves it out. Due dates spread over 730 days; the value is 100 + mod(c × 37 + i, 900) /
        // 7, so c = 1, i = 1 gives 105.43.
        banco.isql(QStringLiteral(
                       "insert into FAT_GRUPO_CLIENTE (GRUPO_CLIENTE, LIMITE_CREDITO) values (1, %3);\n"
                       "set term ^ ;\n"
                       "execute block as declare c integer = 1; declare i integer; begin\n"
                       "  while (c <= %1) do begin\n"
                       "    insert into FAT_CLIENTE (CLIENTE, GRUPO_CLIENTE) values (:c, 1);\n"
                       "    i = 1;\n"
                       "    while (i <= %2) do begin\n"
                       "      insert into FIN_TITULO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO, STATUS,\n"
                       "        PAGAR_RECEBER, OPERACAO, DTA_VENCIMENTO, VAL_TITULO) values (1, 1, :c * 1000 + :i, '1',\n"
                       "        :c, 'CR', iif(mod(:i, 5) = 0, 'PP', 'EM'), 'R', iif(mod(:i, 10) = 3, 3, :c * 1000 + :i),\n"
                       "        dateadd(mod(:c * 7 + :i * 13, 730) day to date '2024-01-01'), 100 + mod(:c * 37 + :i, 900) / 7.0);\n"
                       "      if (mod(:i, 5) = 0) then begin\n"
                       "        insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,\n"
                       "          NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, :c * 1000 + :i, '1', :c, 'CR', 1, 20.5);\n"
                       "        insert into FIN_TITULO_PAGAMENTO (EMPRESA, REVENDA, TITULO, DUPLICATA, CLIENTE, TIPO,\n"
                       "          NRO_PAGAMENTO, VAL_PAGAMENTO) values (1, 1, :c * 1000 + :i, '1', :c, 'CR', 2, 10.25);\n"
                       "      end\n"
                       "      i = i + 1;\n"
                       "    end\n"
                       "    c = c + 1;\n"
                       "  end\n"
                       "end^\n"
                       "set term ; ^\n"
                       "insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, CLIENTE, ORIGEM) values (1, 1, 3, 1, 'V');\n"
                       "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
                       "  TIPO_TRANSACAO, CONTADOR, CLIENTE, CONTATO, OPERACAO) values (1, 1, 1, '1', 'S', 1, 1, 3, 3);\n"
                       "commit;\n")
                       .arg(kClientes)
                       .arg(kTitulos)
                       .arg(kLimite, 0, 'f', 2));
        Abre();

        // The module's title query, with the group's customers written in as it writes them.
        QStringList clientes;
        // Customer numbers 1 to kClientes, joined into the query's in list, for example "1,2,3"
        // for three customers.
        for (int c = 1; c <= kClientes; ++c) clientes << QString::number(c);
        // The open value is the title value minus the sum of its payments, or the full value when
        // there are none. The descending due-date order keeps a month's rows next to each other,
        // and MesesPuros depends on that to group them.
        select = QStringLiteral(
                     "select T.DTA_VENCIMENTO, T.VAL_TITULO - coalesce((select sum(P.VAL_PAGAMENTO) from"
                     " FIN_TITULO_PAGAMENTO P where P.EMPRESA = T.EMPRESA and P.REVENDA = T.REVENDA and P.TITULO ="
                     " T.TITULO and P.DUPLICATA = T.DUPLICATA and P.CLIENTE = T.CLIENTE and P.TIPO = T.TIPO), 0) as"
                     " VALOR from FIN_TITULO T where T.CLIENTE in (") +
                 clientes.join(',') +
                 QStringLiteral(") and T.TIPO = 'CR' and T.STATUS in ('EM', 'PP') and not exists (select 1 from"
                                " FAT_MOVIMENTO_CAPA MC, CAC_CONTATO CC where MC.EMPRESA = T.EMPRESA and MC.REVENDA ="
                                " T.REVENDA and MC.OPERACAO = T.OPERACAO and CC.EMPRESA = MC.EMPRESA and CC.REVENDA ="
                                " MC.REVENDA and CC.CONTATO = MC.CONTATO and CC.ORIGEM = 'V') order by"
                                " T.DTA_VENCIMENTO desc");
        puro = banco.open(QStringLiteral("puro"));
        // Runs at construction, so a mismatch is printed before any timed run. It throws when the
        // module reports no month rows.
        Confere();
    }

    // The month walk in plain C++: one row per month of the due dates, in the order read.
    std::vector<Mes> MesesPuros() const {
        // A forward-only query reads each row once, which is all the single pass below needs.
        QSqlQuery q(puro);
        q.setForwardOnly(true);
        // A failed query throws with the driver's message instead of returning no months.
        if (!q.exec(select)) throw std::runtime_error(q.lastError().text().toStdString());
        std::vector<Mes> meses;
        while (q.next()) {
            const QString rotulo = q.value(0).toDate().toString(QStringLiteral("MM/yyyy"));
            const double valor = q.value(1).toDouble();
            // A new month starts whenever the label changes from the last row's. With rows 03/2025
            // 105.43, 03/2025 200.00, 02/2025 …, the first month holds 305.43.
            if (meses.empty() || meses.back().Rotulo != rotulo) meses.push_back({rotulo, 0, 0});
            meses.back().Valor += valor;
        }
        // Each month's balance is taken against the whole limit, not as a running total: 500000 −
        // 305.43 gives 499694.57, rounded to cents.
        for (Mes& m : meses) m.Saldo = std::round((kLimite - m.Valor) * 100) / 100;
        return meses;
    }

    // Both ways give the same months, values and balances.
    void Confere() {
        dal::TDataPacket pacote;
        if (!geral->ValorTitulosAbertoMensal(pacote, 0, 1)) throw std::runtime_error("no month rows");
        dal::TClientDataSet cds;
        cds.SetData(pacote);
        const std::vector<Mes> puros = MesesPuros();
        // Compared in order, row by row. A module row past the end of the bare walk counts as
        // different, while extra bare rows show only in the two counts printed below.
        int diferentes = 0;
        size_t i = 0;
        for (cds.First(); !cds.Eof(); cds.Next(), ++i)
            if (i >= puros.size() || cds.FieldByName("MES")->AsString() != puros[i].Rotulo ||
                std::fabs(cds.FieldByName("VALOR")->AsFloat() - puros[i].Valor) > 0.001 ||
                std::fabs(cds.FieldByName("SALDO")->AsFloat() - puros[i].Saldo) > 0.001)
                ++diferentes;
        std::cout << cds.RecordCount() << " month rows (" << puros.size() << " by the bare walk), " << diferentes
                  << " different" << std::endl;
    }
};

// The function-local static is built on the first call. main's build step makes that call, so the
// setup counts in the generation time and not in the first timed run.
Base& B() {
    static Base base;
    return base;
}

void BM_ValorTitulosAbertoMensal(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) {
        dal::TDataPacket pacote;
        // A fresh packet on each iteration. Passing both the result and the row count to
        // DoNotOptimize keeps the call from being discarded.
        benchmark::DoNotOptimize(b.geral->ValorTitulosAbertoMensal(pacote, 0, 1));
        benchmark::DoNotOptimize(pacote.Rows.Rows.size());
    }
    // Counts every generated title, including the ones the query filters out: 10 iterations over
    // 10,000 titles give 100,000 titles divided by the elapsed time.
    state.counters["titulos/s"] =
        benchmark::Counter(double(state.iterations()) * kClientes * kTitulos, benchmark::Counter::kIsRate);
}

void BM_SelectPuro(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) benchmark::DoNotOptimize(b.MesesPuros().size());
    state.counters["titulos/s"] =
        benchmark::Counter(double(state.iterations()) * kClientes * kTitulos, benchmark::Counter::kIsRate);
}

// Fixed at 10 iterations with wall-clock time, so time spent waiting on the database is counted.
BENCHMARK(BM_ValorTitulosAbertoMensal)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(BM_SelectPuro)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The offscreen platform is set only when none is set, so QApplication can start without a
    // display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The two names are prefixes matched against the kept run names. The single ratio is the
    // module's time over the bare walk's time. Build returns nothing, so only an exception can
    // stop the program here.
    return bench::RunComparing(&argc, argv,
                               "Generating a group of " + std::to_string(kClientes) + " customers with " +
                                   std::to_string(kTitulos) + " titles each",
                               [] { B(); }, "month rows / bare SELECT and walk", "open receivables by month",
                               "BM_ValorTitulosAbertoMensal", "BM_SelectPuro");
}
