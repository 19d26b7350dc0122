// The record pickers over 50,000 rows against bare QSqlQuery walking the same SELECT, on embedded Firebird:
// TSelRegistro.Execute looking one key up without its form, and the key edit's load of its lookup copy. Each
// pair runs in the same process; the ratios are printed at the end.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QSqlQuery>
#include <cstdio>
#include <memory>

#include "bench/ratio_reporter.h"
#include "components/edit_sel_registro.h"
#include "components/sel_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "tests/support/test_database.h"

namespace {

// Must equal the 50000 in the table script, because it drives the row-count checks and the
// items-per-second figures.
constexpr int kRows = 50000;
const char* const kSelect = "select COD, NOME from PICKER";
// The same rows in another order than the key's, so the picker sorts them.
const char* const kSelectPorNome = "select COD, NOME from PICKER order by NOME";

// Created in main after benchmark::Initialize and reset before Shutdown.
std::unique_ptr<testsupport::TestDatabase> gDb;

void CreateTable() {
    // The schema: the pickers read GER_MENU for their screen check.
    gDb = std::make_unique<testsupport::TestDatabase>();
    // Rows COD 1 to 50000 with NOME 'Registro numero ' followed by the number, so key 25000 sits
    // mid-table with a predictable description.
    gDb->isql("create table PICKER (COD integer not null primary key, NOME varchar(60));\n"
              "set term ^;\n"
              "execute block as declare i integer = 1; begin while (i <= 50000) do begin "
              "insert into PICKER values (:i, 'Registro numero ' || :i); i = i + 1; end end^\n"
              "set term ;^\n"
              "commit;\n");
}

// Each benchmark opens its own connection to the shared file.
std::unique_ptr<dal::TSQLConnection> Connect() {
    auto c = std::make_unique<dal::TSQLConnection>();
    c->DriverName = "Firebird";
    c->Params << "Database=" + gDb->path();
    c->Open();
    return c;
}

// The command and the selected key are set again on every iteration, so each Execute starts from
// key 25000. An iteration is skipped unless Execute succeeds and returns that row's name.
void SoPesquisaSelRegistro(benchmark::State& state, const char* comando) {
    auto conn = Connect();
    TSelRegistro sel;
    sel.Connection = conn.get();
    sel.Columns().Add("Código", 6, "");
    sel.Columns().Add("Nome", 40, "");
    sel.SetCampoChave("Código");
    sel.SetCampoDescricao("Nome");
    sel.MultiplaEscolha = false;
    sel.SoPesquisa = true;
    for (auto _ : state) {
        sel.CommandText = comando;
        sel.Selecionados = "25000";
        if (!sel.Execute() || sel.DescSelecionados != "Registro numero 25000") state.SkipWithError("key not found");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Bare counterpart: it walks every row to the end, even after the match, comparing column 0 as
// text against the key.
void SoPesquisaQSqlQuery(benchmark::State& state, const char* comando) {
    auto conn = Connect();
    for (auto _ : state) {
        QSqlQuery q(conn->Database());
        q.setForwardOnly(true);
        q.exec(comando);
        QString desc;
        while (q.next())
            if (q.value(0).toString() == QLatin1String("25000")) desc = q.value(1).toString();
        benchmark::DoNotOptimize(desc);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

// Each iteration closes the edit, reloads it, and checks that its copy holds all kRows rows.
void BM_Carga_EditSelRegistro(benchmark::State& state) {
    auto conn = Connect();
    TEditSelRegistro edit;
    edit.Connection = conn.get();
    edit.CommandText = kSelect;
    edit.FieldIndex = "COD";
    edit.FieldLabel = "NOME";
    for (auto _ : state) {
        edit.Close();
        edit.CarregaDados();
        if (edit.Copia()->RecordCount() != kRows) state.SkipWithError("rows missing");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_Carga_QSqlQuery(benchmark::State& state) {
    auto conn = Connect();
    for (auto _ : state) {
        QSqlQuery q(conn->Database());
        q.setForwardOnly(true);
        q.exec(kSelect);
        QVariantList linhas;
        // Two values per row, so the list never grows while filling.
        linhas.reserve(2 * kRows);
        while (q.next())
            linhas << q.value(0) << q.value(1);
        benchmark::DoNotOptimize(linhas);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SoPesquisa_SelRegistro(benchmark::State& state) {
    SoPesquisaSelRegistro(state, kSelect);
}
void BM_SoPesquisa_QSqlQuery(benchmark::State& state) {
    SoPesquisaQSqlQuery(state, kSelect);
}
void BM_SoPesquisaPorNome_SelRegistro(benchmark::State& state) {
    SoPesquisaSelRegistro(state, kSelectPorNome);
}
void BM_SoPesquisaPorNome_QSqlQuery(benchmark::State& state) {
    SoPesquisaQSqlQuery(state, kSelectPorNome);
}

// Each benchmark runs for at least 2 seconds.
BENCHMARK(BM_SoPesquisa_SelRegistro)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SoPesquisa_QSqlQuery)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SoPesquisaPorNome_SelRegistro)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_SoPesquisaPorNome_QSqlQuery)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Carga_EditSelRegistro)->Unit(benchmark::kMillisecond)->MinTime(2);
BENCHMARK(BM_Carga_QSqlQuery)->Unit(benchmark::kMillisecond)->MinTime(2);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CreateTable();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Each ratio pairs a picker benchmark's time with its bare QSqlQuery counterpart.
    std::printf("\npicker / bare QSqlQuery over 50,000 rows\n");
    bench::RatioReporter::Print("TSelRegistro search-only Execute (time)", reporter.times, "BM_SoPesquisa_SelRegistro",
                                "BM_SoPesquisa_QSqlQuery");
    bench::RatioReporter::Print("  the same, rows sorted by the picker", reporter.times,
                                "BM_SoPesquisaPorNome_SelRegistro", "BM_SoPesquisaPorNome_QSqlQuery");
    bench::RatioReporter::Print("TEditSelRegistro load (time)", reporter.times, "BM_Carga_EditSelRegistro",
                                "BM_Carga_QSqlQuery");
    // The database is dropped before Shutdown, after all benchmarks finished.
    gDb.reset();
    benchmark::Shutdown();
    return reporter.Status();
}
