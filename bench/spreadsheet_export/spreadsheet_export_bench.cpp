// A grid's spreadsheet export: 20,000 rows x 6 columns (numbers with a display format, a date, texts) held in
// memory, shown by a table view and written as a workbook through its export routine.
//
// Size: BENCH_SPREADSHEET_ROWS (environment) changes the default.

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/ratio_reporter.h"
#include "components/cx_grid_export.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "platform/data/client_dataset.h"

namespace {

const int kLinhas = bench::EnvironmentSize("BENCH_SPREADSHEET_ROWS", 20000);

struct Base {
    QObject dono;
    dal::TClientDataSet* dados = new dal::TClientDataSet(&dono);
    TDataSource fonte;
    TcxGridDBTableView view{nullptr, QStringLiteral("tvBench")};
    QTemporaryDir pasta;

    Base() {
        dados->FieldDefs().Add(QStringLiteral("ID"), dal::ftInteger, 0);
        dados->FieldDefs().Add(QStringLiteral("CODIGO"), dal::ftString, 20);
        dados->FieldDefs().Add(QStringLiteral("DESCRICAO"), dal::ftString, 60);
        dados->FieldDefs().Add(QStringLiteral("QTD"), dal::ftInteger, 0);
        dados->FieldDefs().Add(QStringLiteral("PRECO"), dal::ftFloat, 0);
        dados->FieldDefs().Add(QStringLiteral("DATA"), dal::ftDateTime, 0);
        dados->CreateDataSet();
        for (int i = 1; i <= kLinhas; ++i) {
            dados->Append();
            dados->Fields()[0]->SetValue(i);
            dados->Fields()[1]->SetValue(QStringLiteral("P-%1").arg(i));
            dados->Fields()[2]->SetValue(QStringLiteral("Peça nº %1; câmbio").arg(i));
            dados->Fields()[3]->SetValue(i % 37);
            dados->Fields()[4]->SetValue(10 + (i % 997) / 4.0);
            dados->Fields()[5]->SetValue(QDateTime(QDate(2024, 1, 1).addDays(i % 400), QTime(8, 30)));
            dados->Post();
        }
        dados->First();
        dados->FieldByName(QStringLiteral("PRECO"))->DisplayFormat = QStringLiteral("#,##0.00");
        fonte.SetDataSet(dados);
        for (const char* c : {"ID", "CODIGO", "DESCRICAO", "QTD", "PRECO", "DATA"})
            view.CreateColumn(QStringLiteral("col") + QLatin1String(c), QLatin1String(c), QLatin1String(c));
        view.SetDataSource(&fonte);
        view.ColumnsChanged();
    }
};

void BM_SpreadsheetExport(benchmark::State& state) {
    static Base b;
    for (auto _ : state)
        ExportGridViewToExcel(b.pasta.filePath(QStringLiteral("vendas.xlsx")), &b.view);
    state.counters["rows"] = kLinhas;
}

BENCHMARK(BM_SpreadsheetExport)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
