// A grid's printed pages: the table view of 20,000 and of 80,000 rows x 6 columns (held in memory, in a grid with
// its styles) printed by the report link to a PDF file (A4, 300 dpi, a page header and footer). Rounds alternate
// the two runs; the program prints the time per row at the larger size over the smaller.
//
// Sizes: BENCH_PRINT_ROWS (environment) changes the smaller (the larger is four times it); BENCH_ROUNDS the
// rounds (3).

#include <QApplication>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>

#include "bench/grid_rows.h"
#include "bench/ratio_reporter.h"
#include "components/cx_db_grid_zubo.h"
#include "components/dx_grid_report_link.h"

namespace {

const int kTamanhos[] = {bench::EnvironmentSize("BENCH_PRINT_ROWS", 20000),
                         4 * bench::EnvironmentSize("BENCH_PRINT_ROWS", 20000)};
const int kRodadas = bench::EnvironmentSize("BENCH_ROUNDS", 3);

struct Impressao {
    TcxDBGridZubo grade;  // declared first, so that the view leaves it before it goes
    bench::Grade dados;
    TdxGridReportLink link{nullptr, &grade};

    explicit Impressao(int linhas) : dados(linhas) {
        grade.AddLevel(&dados.view, QStringLiteral("Tabela"));
        grade.RestauraConfig = false;
        grade.resize(900, 600);
        link.ReportTitleText = QStringLiteral("Peças em estoque");
        link.PrinterPage.PageHeader.LeftTitle = {QStringLiteral("Empresa: 1 - Matriz")};
        link.PrinterPage.PageFooter.RightTitle = {TdxGridReportLink::PageNumberField()};
    }
};

std::unique_ptr<Impressao> gImpressao[2];

template <int K>
void BM_PrintToPdf(benchmark::State& state) {
    const QString arquivo = bench::BenchFile(QStringLiteral("grade-%1.pdf").arg(kTamanhos[K]));
    for (auto _ : state) gImpressao[K]->link.PrintToPdf(arquivo);
    state.counters["rows"] = kTamanhos[K];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string pequena = bench::RunName("BM_PrintToPdf", kTamanhos[0]),
                      grande = bench::RunName("BM_PrintToPdf", kTamanhos[1]);
    const std::pair<const char*, void (*)(benchmark::State&)> grupo[2] = {{pequena.c_str(), BM_PrintToPdf<0>},
                                                                         {grande.c_str(), BM_PrintToPdf<1>}};
    bench::RegisterRounds(grupo, kRodadas, bench::OneIteration);
    const int status = bench::RunComparing(
        &argc, argv, bench::Generating(kTamanhos),
        [] {
            for (int k : {0, 1}) gImpressao[k] = std::make_unique<Impressao>(kTamanhos[k]);
        },
        "printed pages (PrintToPdf)",
        {{"print per row, larger / smaller size", QString::fromStdString(grande), QString::fromStdString(pequena),
          kRodadas, double(kTamanhos[0]) / kTamanhos[1]}});
    for (auto& i : gImpressao) i.reset();
    return status;
}
