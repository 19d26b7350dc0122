// A walk over an in-memory data set (First, then Next to Eof) at 10,000 and 80,000 rows x 6 columns, with a table
// view on screen (offscreen platform) that follows it, with the same view hidden, and with no view at all. The time
// of a walk includes the view catching up with where it left the cursor (its focused row asked for); the event loop
// then turns once, untimed, and the one repaint of the screen that follows is reported apart ("paint", ms). Rounds
// alternate the six runs; the program prints, at each size, the walk with the view on screen over the walk with it
// hidden, and the time per row at the larger size over the smaller.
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

// By size and by kind of view: the data set with its view on screen, hidden, or none.
std::unique_ptr<bench::Grade> gGrades[2][3];

template <int K, Vista V> void BM_Walk(benchmark::State& state) {
    bench::Grade& g = *gGrades[K][int(V)];
    double pintura = 0;
    for (auto _ : state) {
        int n = 0;
        for (g.dados->First(); !g.dados->Eof(); g.dados->Next())
            ++n;
        if (V != Vista::Nenhuma && g.view.FocusedRow() != kTamanhos[K] - 1)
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
    const std::string nomes[2][3] = {
        {bench::RunName("BM_WalkViewHidden", kTamanhos[0]), bench::RunName("BM_WalkViewOnScreen", kTamanhos[0]),
         bench::RunName("BM_WalkWithoutView", kTamanhos[0])},
        {bench::RunName("BM_WalkViewHidden", kTamanhos[1]), bench::RunName("BM_WalkViewOnScreen", kTamanhos[1]),
         bench::RunName("BM_WalkWithoutView", kTamanhos[1])}};
    const auto oculta = [&](int k) { return nomes[k][0].c_str(); };
    const auto tela = [&](int k) { return nomes[k][1].c_str(); };
    const auto sem = [&](int k) { return nomes[k][2].c_str(); };
    const std::pair<const char*, void (*)(benchmark::State&)> grupo[6] = {
        {tela(0), BM_Walk<0, Vista::NaTela>},   {oculta(0), BM_Walk<0, Vista::Oculta>},
        {sem(0), BM_Walk<0, Vista::Nenhuma>},   {tela(1), BM_Walk<1, Vista::NaTela>},
        {oculta(1), BM_Walk<1, Vista::Oculta>}, {sem(1), BM_Walk<1, Vista::Nenhuma>}};
    bench::RegisterRounds(grupo, kRodadas, [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
    });
    const auto q = [](const char* s) { return QString::fromLatin1(s); };
    const double porLinha = double(kTamanhos[0]) / kTamanhos[1];
    const int status = bench::RunComparing(
        &argc, argv, bench::Generating(kTamanhos),
        [] {
            for (int k : {0, 1})
                for (Vista v : {Vista::Oculta, Vista::NaTela, Vista::Nenhuma})
                    gGrades[k][int(v)] = std::make_unique<bench::Grade>(kTamanhos[k], v);
        },
        "walk with a table view on screen / hidden / none",
        {{"on screen / hidden, smaller size", q(tela(0)), q(oculta(0)), kRodadas},
         {"on screen / hidden, larger size", q(tela(1)), q(oculta(1)), kRodadas},
         {"hidden / no view, smaller size", q(oculta(0)), q(sem(0)), kRodadas},
         {"hidden / no view, larger size", q(oculta(1)), q(sem(1)), kRodadas},
         {"on screen per row, larger / smaller size", q(tela(1)), q(tela(0)), kRodadas, porLinha},
         {"hidden per row, larger / smaller size", q(oculta(1)), q(oculta(0)), kRodadas, porLinha}});
    for (auto& porTamanho : gGrades)
        for (auto& g : porTamanho)
            g.reset();
    return status;
}
