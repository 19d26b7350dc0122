// A walk over an in-memory data set (First, then Next to Eof) at 10,000 and 80,000 rows x 6 columns, with a table
// view on screen (offscreen platform) that follows it, with the same view hidden, with the plain data grid on screen,
// and with no view at all. The time of a walk includes the view catching up with where it left the cursor (its
// focused row asked for; the data grid's catch-up comes with the event loop's turn); the event loop then turns once,
// untimed, and the one repaint of the screen that follows is reported apart ("paint", ms). Rounds alternate the
// eight runs; the program prints, at each size, the walk with the view on screen over the walk with it hidden, the
// data grid's walk over the walk with no view, and the time per row at the larger size over the smaller.
//
// Sizes: BENCH_WALK_ROWS (environment) changes the smaller (the larger is eight times it); BENCH_ROUNDS the
// rounds (3).

#include <QApplication>
#include <QElapsedTimer>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "bench/grid_rows.h"
#include "bench/ratio_reporter.h"

namespace {

using Vista = bench::Grade::Vista;

const int kTamanhos[] = {bench::EnvironmentSize("BENCH_WALK_ROWS", 10000),
                         8 * bench::EnvironmentSize("BENCH_WALK_ROWS", 10000)};
const int kRodadas = bench::EnvironmentSize("BENCH_ROUNDS", 3);

// By size and by kind of view: the data set with its table view hidden or on screen, with the data grid on screen,
// or with none.
std::unique_ptr<bench::Grade> gGrades[2][4];

template <int K, Vista V> void BM_Walk(benchmark::State& state) {
    bench::Grade& g = *gGrades[K][int(V)];
    double pintura = 0;
    for (auto _ : state) {
        int n = 0;
        for (g.dados->First(); !g.dados->Eof(); g.dados->Next())
            ++n;
        if ((V == Vista::Oculta || V == Vista::NaTela) && g.view.FocusedRow() != kTamanhos[K] - 1)
            state.SkipWithError("the view did not follow");
        if (n != kTamanhos[K]) state.SkipWithError("the walk did not see every row");
        state.PauseTiming();
        QElapsedTimer t;
        t.start();
        QCoreApplication::processEvents();
        pintura += t.nsecsElapsed() / 1e6;
        state.ResumeTiming();
    }
    state.counters["rows"] = kTamanhos[K];
    state.counters["paint"] = benchmark::Counter(pintura, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const char* const bases[4] = {"BM_WalkWithoutView", "BM_WalkViewHidden", "BM_WalkViewOnScreen",
                                  "BM_WalkDataGridOnScreen"}; // by Vista
    std::string nomes[2][4];
    for (int k : {0, 1})
        for (int v = 0; v < 4; ++v)
            nomes[k][v] = bench::RunName(bases[v], kTamanhos[k]);
    const auto nome = [&](int k, Vista v) { return nomes[k][int(v)].c_str(); };
    const std::pair<const char*, void (*)(benchmark::State&)> grupo[8] = {
        {nome(0, Vista::NaTela), BM_Walk<0, Vista::NaTela>},
        {nome(0, Vista::Oculta), BM_Walk<0, Vista::Oculta>},
        {nome(0, Vista::GradeDados), BM_Walk<0, Vista::GradeDados>},
        {nome(0, Vista::Nenhuma), BM_Walk<0, Vista::Nenhuma>},
        {nome(1, Vista::NaTela), BM_Walk<1, Vista::NaTela>},
        {nome(1, Vista::Oculta), BM_Walk<1, Vista::Oculta>},
        {nome(1, Vista::GradeDados), BM_Walk<1, Vista::GradeDados>},
        {nome(1, Vista::Nenhuma), BM_Walk<1, Vista::Nenhuma>}};
    bench::RegisterRounds(grupo, kRodadas, [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
    });
    const auto q = [&](int k, Vista v) { return QString::fromStdString(nomes[k][int(v)]); };
    const double porLinha = double(kTamanhos[0]) / kTamanhos[1];
    const int status = bench::RunComparing(
        &argc, argv, bench::Generating(kTamanhos),
        [] {
            for (int k : {0, 1})
                for (Vista v : {Vista::Oculta, Vista::NaTela, Vista::GradeDados, Vista::Nenhuma})
                    gGrades[k][int(v)] = std::make_unique<bench::Grade>(kTamanhos[k], v);
        },
        "walk with a table view on screen / hidden, a data grid on screen / no view",
        {{"on screen / hidden, smaller size", q(0, Vista::NaTela), q(0, Vista::Oculta), kRodadas},
         {"on screen / hidden, larger size", q(1, Vista::NaTela), q(1, Vista::Oculta), kRodadas},
         {"hidden / no view, smaller size", q(0, Vista::Oculta), q(0, Vista::Nenhuma), kRodadas},
         {"hidden / no view, larger size", q(1, Vista::Oculta), q(1, Vista::Nenhuma), kRodadas},
         {"data grid / no view, smaller size", q(0, Vista::GradeDados), q(0, Vista::Nenhuma), kRodadas},
         {"data grid / no view, larger size", q(1, Vista::GradeDados), q(1, Vista::Nenhuma), kRodadas},
         {"on screen per row, larger / smaller size", q(1, Vista::NaTela), q(0, Vista::NaTela), kRodadas, porLinha},
         {"hidden per row, larger / smaller size", q(1, Vista::Oculta), q(0, Vista::Oculta), kRodadas, porLinha},
         {"data grid per row, larger / smaller size", q(1, Vista::GradeDados), q(0, Vista::GradeDados), kRodadas,
          porLinha}});
    for (auto& porTamanho : gGrades)
        for (auto& g : porTamanho)
            g.reset();
    return status;
}
