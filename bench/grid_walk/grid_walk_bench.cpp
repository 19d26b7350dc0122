// A walk over an in-memory data set (First, then Next to Eof) at 10,000 and 80,000 rows x 6 columns, with a table
// view attached to it (not on screen; it follows every move: its row indicator and focused row), beside the same walk
// over a data set that no view shows. Rounds alternate the four runs; the program prints, at each size, the walk
// with the view over the walk without, and the time per row at the larger size over the smaller.
//
// Sizes: BENCH_WALK_ROWS (environment) changes the smaller (the larger is eight times it); BENCH_ROUNDS the
// rounds (3).

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "bench/grid_rows.h"
#include "bench/ratio_reporter.h"

namespace {

const int kTamanhos[] = {bench::EnvironmentSize("BENCH_WALK_ROWS", 10000),
                         8 * bench::EnvironmentSize("BENCH_WALK_ROWS", 10000)};
const int kRodadas = bench::EnvironmentSize("BENCH_ROUNDS", 3);

// By size: the data set with the view, and one without.
std::unique_ptr<bench::Grade> gComVista[2], gSemVista[2];

void Percorre(benchmark::State& state, dal::TDataSet* dados, int linhas) {
    for (auto _ : state) {
        int n = 0;
        for (dados->First(); !dados->Eof(); dados->Next()) ++n;
        if (n != linhas) state.SkipWithError("the walk did not see every row");
    }
    state.counters["rows"] = linhas;
}

template <int K>
void BM_WalkWithView(benchmark::State& state) {
    Percorre(state, gComVista[K]->dados, kTamanhos[K]);
    if (gComVista[K]->view.FocusedRow() != kTamanhos[K] - 1) state.SkipWithError("the view did not follow");
}

template <int K>
void BM_WalkWithoutView(benchmark::State& state) {
    Percorre(state, gSemVista[K]->dados, kTamanhos[K]);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string vistaPequena = bench::RunName("BM_WalkWithView", kTamanhos[0]),
                      semPequena = bench::RunName("BM_WalkWithoutView", kTamanhos[0]),
                      vistaGrande = bench::RunName("BM_WalkWithView", kTamanhos[1]),
                      semGrande = bench::RunName("BM_WalkWithoutView", kTamanhos[1]);
    const std::pair<const char*, void (*)(benchmark::State&)> grupo[4] = {
        {vistaPequena.c_str(), BM_WalkWithView<0>},
        {semPequena.c_str(), BM_WalkWithoutView<0>},
        {vistaGrande.c_str(), BM_WalkWithView<1>},
        {semGrande.c_str(), BM_WalkWithoutView<1>}};
    bench::RegisterRounds(grupo, kRodadas, [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
    });
    const auto q = [](const std::string& s) { return QString::fromStdString(s); };
    const int status = bench::RunComparing(
        &argc, argv, bench::Generating(kTamanhos),
        [] {
            for (int k : {0, 1}) {
                gComVista[k] = std::make_unique<bench::Grade>(kTamanhos[k]);
                gSemVista[k] = std::make_unique<bench::Grade>(kTamanhos[k], false);
            }
        },
        "walk with a table view / without",
        {{"with view / without, smaller size", q(vistaPequena), q(semPequena), kRodadas},
         {"with view / without, larger size", q(vistaGrande), q(semGrande), kRodadas},
         {"with view per row, larger / smaller size", q(vistaGrande), q(vistaPequena), kRodadas,
          double(kTamanhos[0]) / kTamanhos[1]},
         {"without view per row, larger / smaller size", q(semGrande), q(semPequena), kRodadas,
          double(kTamanhos[0]) / kTamanhos[1]}});
    for (int k : {0, 1}) gComVista[k].reset(), gSemVista[k].reset();
    return status;
}
