// A click on a text column's header of a hidden table view, which sorts its rows in Portuguese order: over 3 long
// texts (a letter followed by a run of alternating combining marks, U+0301 and U+0316, of BENCH_SORT_MARKS
// (20,000) and twice as many), and over the 10,000 rows x 6 columns of the other grid benchmarks (their
// description column). Rounds alternate the three runs (BENCH_ROUNDS, 3); the program prints the click over the
// longer texts over the click over the shorter ones.

#include <QApplication>
#include <QHeaderView>
#include <QTableView>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "bench/grid_rows.h"
#include "bench/ratio_reporter.h"

namespace {

const int kMarcas[] = {bench::EnvironmentSize("BENCH_SORT_MARKS", 20000),
                       2 * bench::EnvironmentSize("BENCH_SORT_MARKS", 20000)};
const int kLinhas = 10000;
const int kRodadas = bench::EnvironmentSize("BENCH_ROUNDS", 3);

// Three texts of a letter and n combining marks, told apart by their last letter.
struct Longos {
    QObject dono;
    dal::TClientDataSet* dados = new dal::TClientDataSet(&dono);
    TDataSource fonte;
    TcxGridDBTableView view{nullptr, QStringLiteral("tvLongos")};

    explicit Longos(int marcas) {
        dados->FieldDefs().Add(QStringLiteral("TEXTO"), dal::ftMemo, 0);
        dados->CreateDataSet();
        QString meio;
        meio.reserve(marcas);
        for (int i = 0; i < marcas; ++i) meio += QChar(i % 2 ? 0x0316 : 0x0301);
        for (const char* fim : {"c", "a", "b"}) {
            dados->Append();
            dados->Fields()[0]->SetValue(QStringLiteral("a") + meio + QLatin1String(fim));
            dados->Post();
        }
        dados->First();
        fonte.SetDataSet(dados);
        view.CreateColumn(QStringLiteral("colTexto"), QStringLiteral("TEXTO"));
        view.SetDataSource(&fonte);
        view.ColumnsChanged();
    }
};

std::unique_ptr<Longos> gLongos[2];
std::unique_ptr<bench::Grade> gGrade;

void Clica(benchmark::State& state, TcxGridDBTableView& view, const QString& coluna, int linhas) {
    const int secao = view.SectionOfColumn(view.ColumnByName(coluna));
    for (auto _ : state) emit view.Site()->horizontalHeader()->sectionClicked(secao);
    if (view.RowCount() != linhas) state.SkipWithError("the view lost rows");
}

template <int K> void BM_SortLongTexts(benchmark::State& state) {
    Clica(state, gLongos[K]->view, QStringLiteral("colTexto"), 3);
    state.counters["marks"] = kMarcas[K];
}

void BM_SortRows(benchmark::State& state) {
    Clica(state, gGrade->view, QStringLiteral("colDESCRICAO"), kLinhas);
    state.counters["rows"] = kLinhas;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string nomes[3] = {"BM_SortLongTexts/marks:" + std::to_string(kMarcas[0]),
                                  "BM_SortLongTexts/marks:" + std::to_string(kMarcas[1]),
                                  bench::RunName("BM_SortRows", kLinhas)};
    const std::pair<const char*, void (*)(benchmark::State&)> grupo[3] = {
        {nomes[0].c_str(), BM_SortLongTexts<0>}, {nomes[1].c_str(), BM_SortLongTexts<1>}, {nomes[2].c_str(), BM_SortRows}};
    bench::RegisterRounds(grupo, kRodadas, [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime();
    });
    const int status = bench::RunComparing(
        &argc, argv,
        "Generating 3 texts of " + std::to_string(kMarcas[0]) + " and " + std::to_string(kMarcas[1]) +
            " combining marks, and " + std::to_string(kLinhas) + " rows x 6 columns",
        [] {
            for (int k : {0, 1}) gLongos[k] = std::make_unique<Longos>(kMarcas[k]);
            gGrade = std::make_unique<bench::Grade>(kLinhas);
        },
        "a sort click, view hidden",
        {{"longer / shorter texts", QString::fromStdString(nomes[1]), QString::fromStdString(nomes[0]), kRodadas}});
    for (auto& l : gLongos) l.reset();
    gGrade.reset();
    return status;
}
