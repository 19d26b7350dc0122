#pragma once

// What the grid's benchmarks stand on: an in-memory data set of n rows x 6 columns (numbers, one with a display
// format, a date, texts) shown by a table view (unless asked not to; on screen when asked to; or by the plain data
// grid on screen), in the data set's order, every column visible. GradeValor gives the value of a cell without the data
// set, so that a bare writer can write the same cells.

#include <QCoreApplication>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <benchmark/benchmark.h>
#include <iterator>
#include <memory>
#include <string>

#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/db_grid_zubo.h"
#include "platform/data/client_dataset.h"

namespace bench {

struct GradeColuna {
    const char* campo;
    dal::TFieldType tipo;
    int tamanho;
};

inline constexpr GradeColuna kGradeColunas[] = {
    {"ID", dal::ftInteger, 0},  {"CODIGO", dal::ftString, 20}, {"DESCRICAO", dal::ftString, 60},
    {"QTD", dal::ftInteger, 0}, {"PRECO", dal::ftFloat, 0},    {"DATA", dal::ftDateTime, 0}};
inline constexpr int kGradeNumColunas = int(std::size(kGradeColunas));
inline const QString kGradeFormatoPreco = QStringLiteral("#,##0.00");

// The value of row i (from 1) in column c.
inline QVariant GradeValor(int i, int c) {
    switch (c) {
    case 0: return i;
    case 1: return QStringLiteral("P-%1").arg(i);
    case 2: return QStringLiteral("Peça nº %1; câmbio").arg(i);
    case 3: return i % 37;
    case 4: return 10 + (i % 997) / 4.0;
    default: return QDateTime(QDate(2024, 1, 1).addDays(i % 400), QTime(8, 30));
    }
}

struct Grade {
    QObject dono;
    dal::TClientDataSet* dados = new dal::TClientDataSet(&dono);
    TDataSource fonte;
    TcxGridDBTableView view{nullptr, QStringLiteral("tvBench")};
    std::unique_ptr<TDBGridZubo> gradeDados; // the plain data grid, when it shows the rows

    enum class Vista { Nenhuma, Oculta, NaTela, GradeDados };

    explicit Grade(int linhas, bool ligada = true) : Grade(linhas, ligada ? Vista::Oculta : Vista::Nenhuma) {}
    Grade(int linhas, Vista vista) {
        for (const GradeColuna& c : kGradeColunas) dados->FieldDefs().Add(QLatin1String(c.campo), c.tipo, c.tamanho);
        dados->CreateDataSet();
        for (int i = 1; i <= linhas; ++i) {
            dados->Append();
            for (int c = 0; c < kGradeNumColunas; ++c) dados->Fields()[c]->SetValue(GradeValor(i, c));
            dados->Post();
        }
        dados->First();
        dados->FieldByName(QStringLiteral("PRECO"))->DisplayFormat = kGradeFormatoPreco;
        fonte.SetDataSet(dados);
        for (const GradeColuna& c : kGradeColunas)
            view.CreateColumn(QStringLiteral("col") + QLatin1String(c.campo), QLatin1String(c.campo),
                              QLatin1String(c.campo));
        if (vista == Vista::Nenhuma) return;
        QWidget* tela = &view;
        if (vista == Vista::GradeDados) {
            gradeDados = std::make_unique<TDBGridZubo>(nullptr, QStringLiteral("grdBench"));
            gradeDados->GravarEstado = false;
            gradeDados->SetDataSource(&fonte);
            tela = gradeDados.get();
        } else {
            view.SetDataSource(&fonte);
            view.ColumnsChanged();
            if (vista != Vista::NaTela) return;
        }
        tela->resize(900, 600);
        tela->show();
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }
};

// The name of a run at a size ("<base>/rows:<n>"), and what a program comparing two sizes says while it makes
// their rows.
inline std::string RunName(const char* base, int rows) { return std::string(base) + "/rows:" + std::to_string(rows); }
inline std::string Generating(const int (&sizes)[2]) {
    return "Generating " + std::to_string(sizes[0]) + " and " + std::to_string(sizes[1]) + " rows x 6 columns";
}

// A file of that name in a folder of the program's own, removed when the program ends.
inline QString BenchFile(const QString& name) {
    static QTemporaryDir folder;
    return folder.filePath(name);
}

// A run of one iteration, timed on the clock, in milliseconds (for runs of a second or more).
inline void OneIteration(benchmark::internal::Benchmark* b) {
    b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
}

} // namespace bench
