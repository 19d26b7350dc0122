// A grid's spreadsheet export at 20,000 and 80,000 rows x 6 columns (numbers with a display format, a date,
// texts) held in memory, shown by a table view and written as a workbook through its export routine, beside a
// bare writer of the same cells (title row, cell formats, column widths) with the same spreadsheet library, from
// values ready in memory: no grid, no data set. Rounds alternate the four runs; the program prints the export
// over the bare writer at each size and the export's time per row at the larger size over the smaller.
//
// Sizes: BENCH_SPREADSHEET_ROWS (environment) changes the smaller (the larger is four times it); BENCH_ROUNDS
// the rounds (5).

#include <QApplication>
#include <QFile>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>
#include <xlsxwriter.h>

#include "bench/grid_rows.h"
#include "bench/ratio_reporter.h"
#include "components/cx_grid_export.h"

namespace {

const int kTamanhos[] = {bench::EnvironmentSize("BENCH_SPREADSHEET_ROWS", 20000),
                         4 * bench::EnvironmentSize("BENCH_SPREADSHEET_ROWS", 20000)};
const int kRodadas = bench::EnvironmentSize("BENCH_ROUNDS", 5);


// The cells of the sheet as the export writes them, ready for the library: the title row, numbers and dates as
// values with their cell formats, texts as UTF-8, each column's width.
struct Celulas {
    std::vector<std::string> titulos;
    std::vector<const char*> formatos;       // by column; null: none
    std::vector<std::vector<double>> numeros;  // by column; empty for a text column
    std::vector<std::vector<std::string>> textos;
    std::vector<double> larguras;

    explicit Celulas(int linhas) : formatos(bench::kGradeNumColunas), numeros(bench::kGradeNumColunas),
                                   textos(bench::kGradeNumColunas), larguras(bench::kGradeNumColunas) {
        const QDateTime origem(QDate(1899, 12, 30), QTime(0, 0));
        formatos[4] = "#,##0.00";
        formatos[5] = "dd/mm/yyyy hh:mm:ss";
        for (int c = 0; c < bench::kGradeNumColunas; ++c) {
            const QString titulo = QLatin1String(bench::kGradeColunas[c].campo);
            titulos.push_back(titulo.toStdString());
            qsizetype largura = titulo.size();
            for (int i = 1; i <= linhas; ++i) {
                const QVariant v = bench::GradeValor(i, c);
                switch (bench::kGradeColunas[c].tipo) {
                case dal::ftString:
                    textos[c].push_back(v.toString().toStdString());
                    largura = qMax(largura, v.toString().size());
                    break;
                case dal::ftDateTime:
                    numeros[c].push_back(double(origem.msecsTo(v.toDateTime())) / 86400000.0);
                    largura = qMax<qsizetype>(largura, 19);  // "dd/mm/yyyy hh:mm:ss"
                    break;
                default:
                    numeros[c].push_back(v.toDouble());
                    largura = qMax(largura, c == 4 ? QString::number(v.toDouble(), 'f', 2).size() : v.toString().size());
                }
            }
            larguras[c] = double(qMin<qsizetype>(largura, 60) + 2);
        }
    }

    // The workbook through the library alone, row after row.
    bool Escreve(const QString& arquivo) const {
        lxw_workbook* livro = workbook_new(QFile::encodeName(arquivo).constData());
        if (!livro) return false;
        lxw_worksheet* folha = workbook_add_worksheet(livro, nullptr);
        lxw_format* titulo = workbook_add_format(livro);
        format_set_bold(titulo);
        std::vector<lxw_format*> formato(formatos.size(), nullptr);
        for (size_t c = 0; c < formatos.size(); ++c)
            if (formatos[c]) {
                formato[c] = workbook_add_format(livro);
                format_set_num_format(formato[c], formatos[c]);
            }
        for (size_t c = 0; c < titulos.size(); ++c)
            worksheet_write_string(folha, 0, lxw_col_t(c), titulos[c].c_str(), titulo);
        const size_t linhas = numeros[0].size();
        for (size_t r = 0; r < linhas; ++r)
            for (size_t c = 0; c < titulos.size(); ++c) {
                if (numeros[c].empty())
                    worksheet_write_string(folha, lxw_row_t(r + 1), lxw_col_t(c), textos[c][r].c_str(), nullptr);
                else
                    worksheet_write_number(folha, lxw_row_t(r + 1), lxw_col_t(c), numeros[c][r], formato[c]);
            }
        for (size_t c = 0; c < titulos.size(); ++c)
            worksheet_set_column(folha, lxw_col_t(c), lxw_col_t(c), larguras[c], nullptr);
        return workbook_close(livro) == LXW_NO_ERROR;
    }
};

// By size: the grid, and the same cells for the bare writer.
struct Tamanho {
    std::unique_ptr<bench::Grade> grade;
    std::unique_ptr<Celulas> celulas;
} gTamanhos[2];

Tamanho& De(int k) { return gTamanhos[k]; }

template <int K>
void BM_Export(benchmark::State& state) {
    const QString arquivo = bench::BenchFile(QStringLiteral("grade-%1.xlsx").arg(kTamanhos[K]));
    for (auto _ : state) ExportGridViewToExcel(arquivo, &De(K).grade->view);
    state.counters["rows"] = kTamanhos[K];
}

template <int K>
void BM_Bare(benchmark::State& state) {
    const QString arquivo = bench::BenchFile(QStringLiteral("direta-%1.xlsx").arg(kTamanhos[K]));
    for (auto _ : state)
        if (!De(K).celulas->Escreve(arquivo)) state.SkipWithError("the bare writer failed");
    state.counters["rows"] = kTamanhos[K];
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::string exportPequena = bench::RunName("BM_Export", kTamanhos[0]),
                      barePequena = bench::RunName("BM_Bare", kTamanhos[0]),
                      exportGrande = bench::RunName("BM_Export", kTamanhos[1]),
                      bareGrande = bench::RunName("BM_Bare", kTamanhos[1]);
    const std::pair<const char*, void (*)(benchmark::State&)> grupo[4] = {{exportPequena.c_str(), BM_Export<0>},
                                                                         {barePequena.c_str(), BM_Bare<0>},
                                                                         {exportGrande.c_str(), BM_Export<1>},
                                                                         {bareGrande.c_str(), BM_Bare<1>}};
    bench::RegisterRounds(grupo, kRodadas, bench::OneIteration);
    const double escala = double(kTamanhos[0]) / kTamanhos[1];
    const int status = bench::RunComparing(
        &argc, argv, bench::Generating(kTamanhos),
        [] {
            for (int k : {0, 1}) {
                De(k).grade = std::make_unique<bench::Grade>(kTamanhos[k]);
                De(k).celulas = std::make_unique<Celulas>(kTamanhos[k]);
            }
            // Once each at the smaller size before the rounds, so that no round pays for the first run.
            ExportGridViewToExcel(bench::BenchFile(QStringLiteral("aquece.xlsx")), &De(0).grade->view);
            return De(0).celulas->Escreve(bench::BenchFile(QStringLiteral("aquece-direta.xlsx")));
        },
        "grid export / bare libxlsxwriter",
        {{"export / bare, smaller size", QString::fromStdString(exportPequena),
          QString::fromStdString(barePequena), kRodadas},
         {"export / bare, larger size", QString::fromStdString(exportGrande), QString::fromStdString(bareGrande),
          kRodadas},
         {"export per row, larger / smaller size", QString::fromStdString(exportGrande),
          QString::fromStdString(exportPequena), kRodadas, escala},
         {"bare per row, larger / smaller size", QString::fromStdString(bareGrande),
          QString::fromStdString(barePequena), kRodadas, escala}});
    for (Tamanho& t : gTamanhos) t = {};
    return status;
}
