// Client data set against bare QSqlQuery on embedded Firebird: open and walk 100,000 rows, apply a
// 10,000-row delta, and the memory a row takes. Each pair runs in the same process, the timed ones in
// alternating rounds; the ratios are printed at the end.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QCoreApplication>
#include <QMap>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>
#include <memory>

#include "bench/ratio_reporter.h"
#include "platform/data/client_dataset.h"
#include "platform/data/pod_buffer.h"
#include "platform/data/provider.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "tests/support/test_database.h"

using namespace dal;

namespace {

// The script in CreateTable writes 100000 itself, so kRows and that script must change together.
constexpr int kRows = 100000;
// The delta touches IDs 1 to kDelta only.
constexpr int kDelta = 10000;
const char* const kSelect = "select ID, NOME, VALOR, DTA, QTD, OBS from BENCH order by ID";

// Created in main before any benchmark runs and reset before benchmark::Shutdown.
std::unique_ptr<testsupport::TestDatabase> gDb;

// Row i gets VALOR i * 1.25 (row 4 gets 5.00), DTA i seconds after the starting time stamp, QTD i
// mod 97 and a null OBS whenever i is a multiple of 3.
void CreateTable() {
    gDb = std::make_unique<testsupport::TestDatabase>(testsupport::TestDatabase::Content::Empty);
    gDb->isql(
        "create table BENCH (ID integer not null primary key, NOME varchar(60), VALOR numeric(15,2), DTA timestamp, "
        "QTD integer, OBS varchar(100));\n"
        "set term ^;\n"
        "execute block as declare i integer = 1; begin while (i <= 100000) do begin "
        "insert into BENCH values (:i, 'Cliente numero ' || :i, :i * 1.25, dateadd(:i second to timestamp "
        "'2024-01-01 08:00:00'), mod(:i, 97), iif(mod(:i, 3) = 0, null, 'Observacao da linha ' || :i)); i = i + 1; "
        "end end^\n"
        "set term ;^\n"
        "commit;\n");
}

// Each benchmark function opens its own connection, held by the returned pointer for that
// function's whole run.
std::unique_ptr<TSQLConnection> Connect() {
    auto c = std::make_unique<TSQLConnection>();
    c->DriverName = "Firebird";
    c->Params << "Database=" + gDb->path();
    c->Open();
    return c;
}

// --- open and walk ---------------------------------------------------------------------------------------

void BM_OpenWalk_ClientDataSet(benchmark::State& state) {
    auto conn = Connect();
    TSQLDataSet sds;
    sds.SetSQLConnection(conn.get());
    sds.SetCommandText(kSelect);
    TDataSetProvider dsp(nullptr, "dsp", &sds);
    double sum = 0;
    for (auto _ : state) {
        // A fresh client data set each iteration, so the fetch through the provider is part of the
        // time.
        TClientDataSet cds;
        cds.SetProvider(&dsp);
        cds.Open();
        // Fields are looked up once per open, outside the row loop.
        TField* id = cds.FieldByName("ID");
        TField* nome = cds.FieldByName("NOME");
        TField* valor = cds.FieldByName("VALOR");
        TField* dta = cds.FieldByName("DTA");
        TField* qtd = cds.FieldByName("QTD");
        TField* obs = cds.FieldByName("OBS");
        for (cds.First(); !cds.Eof(); cds.Next())
            sum += id->AsInteger() + nome->AsString().size() + valor->AsFloat() + dta->AsDateTime() + qtd->AsInteger() +
                   obs->AsString().size();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_OpenWalk_QSqlQuery(benchmark::State& state) {
    auto conn = Connect();
    double sum = 0;
    for (auto _ : state) {
        QSqlQuery q(conn->Database());
        // Forward only, as the client data set's walk is one pass from first to last.
        q.setForwardOnly(true);
        q.exec(kSelect);
        while (q.next())
            sum += q.value(0).toInt() + q.value(1).toString().size() + q.value(2).toDouble() +
                   rtl::FromQDateTime(q.value(3).toDateTime()) + q.value(4).toInt() + q.value(5).toString().size();
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * kRows);
}

// --- memory per row --------------------------------------------------------------------------------------

// Bytes in use on the heap, the large blocks malloc maps on their own included, and the rooms the row store
// maps itself.
size_t HeapInUse() {
    malloc_trim(0);
    // From glibc: uordblks is bytes in allocated chunks, hblkhd bytes in blocks mapped on their
    // own.
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd + size_t(pod_memory::MappedBytes());
}

void BM_Memory_ClientDataSet(benchmark::State& state) {
    auto conn = Connect();
    TSQLDataSet sds;
    sds.SetSQLConnection(conn.get());
    sds.SetCommandText(kSelect);
    TDataSetProvider dsp(nullptr, "dsp", &sds);
    for (auto _ : state) {
        const size_t before = HeapInUse();
        TClientDataSet cds;
        cds.SetProvider(&dsp);
        cds.Open();
        // Growth while the data set is still open, over kRows; 12,000,000 bytes more gives 120
        // bytes a row.
        state.counters["bytes_per_row"] = double(HeapInUse() - before) / kRows;
    }
}

// The same rows kept as the values QSqlQuery hands out.
void BM_Memory_QSqlQuery(benchmark::State& state) {
    auto conn = Connect();
    for (auto _ : state) {
        const size_t before = HeapInUse();
        QList<QVariantList> rows;
        {
            QSqlQuery q(conn->Database());
            q.setForwardOnly(true);
            q.exec(kSelect);
            while (q.next()) {
                QVariantList r;
                r.reserve(6);
                for (int i = 0; i < 6; ++i)
                    r.append(q.value(i));
                rows.append(std::move(r));
            }
        }
        state.counters["bytes_per_row"] = double(HeapInUse() - before) / kRows;
        // The values at their natural sizes (4-byte integers, 8-byte numbers and time stamps, 2 bytes a character).
        double raw = 0;
        for (const QVariantList& r : rows)
            raw += 4 + r[1].toString().size() * 2 + 8 + 8 + 4 + (r[5].isNull() ? 0 : r[5].toString().size() * 2);
        state.counters["packed_bytes_per_row"] = raw / kRows;
    }
}

// --- apply a delta ---------------------------------------------------------------------------------------

void BM_Apply_ClientDataSet(benchmark::State& state) {
    auto conn = Connect();
    TSQLDataSet sds;
    sds.SetSQLConnection(conn.get());
    sds.SetCommandText(QStringLiteral("select ID, VALOR from BENCH where ID <= %1 order by ID").arg(kDelta));
    TDataSetProvider dsp(nullptr, "dsp", &sds);
    // With ID flagged pfInKey, each update finds its row by ID alone.
    dsp.UpdateMode = upWhereKeyOnly;
    TClientDataSet cds;
    cds.SetProvider(&dsp);
    cds.Open();
    cds.FieldByName("ID")->ProviderFlags |= pfInKey;
    double bump = 0;
    for (auto _ : state) {
        // Only ApplyUpdates is timed; the edits are made while timing is paused.
        state.PauseTiming();
        // The bump grows each iteration, so every VALOR really changes on each apply.
        bump += 1;
        for (cds.First(); !cds.Eof(); cds.Next()) {
            cds.Edit();
            cds.FieldByName("VALOR")->SetAsFloat(cds.FieldByName("ID")->AsInteger() + bump);
            cds.Post();
        }
        state.ResumeTiming();
        // ApplyUpdates(0) allows no error; any count above zero marks the run as failed.
        if (cds.ApplyUpdates(0) != 0) state.SkipWithError("apply failed");
    }
    state.SetItemsProcessed(state.iterations() * kDelta);
}

void BM_Apply_QSqlQuery(benchmark::State& state) {
    auto conn = Connect();
    QSqlDatabase db = conn->Database();
    double bump = 0;
    for (auto _ : state) {
        // Here the binding is timed too, with the same values the client data set writes, in one
        // transaction a run.
        bump += 1;
        db.transaction();
        QSqlQuery q(db);
        q.prepare("update BENCH set VALOR = ? where ID = ?");
        for (int id = 1; id <= kDelta; ++id) {
            q.bindValue(0, id + bump);
            q.bindValue(1, id);
            // Each update must change exactly one row.
            if (!q.exec() || q.numRowsAffected() != 1) state.SkipWithError("update failed");
        }
        q.finish();
        db.commit();
    }
    state.SetItemsProcessed(state.iterations() * kDelta);
}

// Memory is measured once for each side, outside the timed rounds.
BENCHMARK(BM_Memory_ClientDataSet)->Iterations(1);
BENCHMARK(BM_Memory_QSqlQuery)->Iterations(1);

// The timed pairs run in alternating rounds (client data set, then QSqlQuery, round after round), so that what
// the machine does meanwhile falls on both sides; the ratio printed is the median of the rounds'.
constexpr int kRounds = 7;

void RegisterRounds() {
    const std::pair<const char*, void (*)(benchmark::State&)> openWalk[2] = {
        {"BM_OpenWalk_ClientDataSet", BM_OpenWalk_ClientDataSet}, {"BM_OpenWalk_QSqlQuery", BM_OpenWalk_QSqlQuery}};
    const std::pair<const char*, void (*)(benchmark::State&)> apply[2] = {
        {"BM_Apply_ClientDataSet", BM_Apply_ClientDataSet}, {"BM_Apply_QSqlQuery", BM_Apply_QSqlQuery}};
    // MinTime(1) lets each timed run repeat for at least one second.
    const auto timed = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->MinTime(1); };
    bench::RegisterRounds(openWalk, kRounds, timed);
    bench::RegisterRounds(apply, kRounds, timed);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CreateTable();
    RegisterRounds();
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nclient data set / bare QSqlQuery\n");
    bench::RatioReporter::PrintMedian("open and walk 100,000 rows (time)", reporter.times, "BM_OpenWalk_ClientDataSet",
                                      "BM_OpenWalk_QSqlQuery", kRounds);
    bench::RatioReporter::PrintMedian("apply 10,000-row delta (time)", reporter.times, "BM_Apply_ClientDataSet",
                                      "BM_Apply_QSqlQuery", kRounds);
    // bytes_per_row of the two memory runs, client data set over QSqlQuery.
    bench::RatioReporter::Print("memory per row", reporter.counters["bytes_per_row"], "BM_Memory_ClientDataSet",
                                "BM_Memory_QSqlQuery");
    // Against the values at their natural sizes, as the QSqlQuery run counted them.
    QMap<QString, double> perRow = reporter.counters["bytes_per_row"];
    const QMap<QString, double>& packed = reporter.counters["packed_bytes_per_row"];
    // The packed sizes join the per-row map under "packed " names, so Print can set either side
    // against them.
    for (auto it = packed.begin(); it != packed.end(); ++it)
        perRow.insert(QStringLiteral("packed ") + it.key(), it.value());
    bench::RatioReporter::Print("memory per row / packed row", perRow, "BM_Memory_ClientDataSet",
                                "packed BM_Memory_QSqlQuery");
    bench::RatioReporter::Print("bare QSqlQuery per row / packed row", perRow, "BM_Memory_QSqlQuery",
                                "packed BM_Memory_QSqlQuery");
    gDb.reset();
    benchmark::Shutdown();
    // The exit status comes from the reporter.
    return reporter.Status();
}
