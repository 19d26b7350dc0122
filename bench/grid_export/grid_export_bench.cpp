// The data grid's text export of 100,000 rows x 8 columns (the SELECT opened into a data set, shown by the
// grid and written through its export routine, the file name given), beside a bare QSqlQuery reading the
// same SELECT and writing the same bytes with QFile, in the same run. The two files are compared once.
//
// Size: BENCH_GRID_EXPORT_ROWS (environment) changes the default.

#include <QApplication>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <iostream>

#include "bench/ratio_reporter.h"
#include "components/data_source.h"
#include "components/db_grid_zubo.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "platform/data/values.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/test_database.h"

namespace {

const int kLinhas = [] {
    const int v = qEnvironmentVariableIntValue("BENCH_GRID_EXPORT_ROWS");
    return v > 0 ? v : 100000;
}();

const QString kSelect = QStringLiteral(
    "select ID, CODIGO, DESCRICAO, QTD, PRECO, CUSTO, DATA, OBS from BENCH_EXPORTA order by ID");

struct Base {
    testsupport::TestDatabase db{testsupport::TestDatabase::Content::Empty};
    QTemporaryDir pasta;
    dal::TSQLConnection conn;

    Base() {
        db.isql(QStringLiteral(
                    "create table BENCH_EXPORTA (ID integer not null primary key, CODIGO varchar(20), "
                    "DESCRICAO varchar(60), QTD integer, PRECO numeric(15,2), CUSTO numeric(15,4), DATA timestamp, "
                    "OBS varchar(60));\n"
                    "commit;\n"
                    "set term ^ ;\n"
                    "execute block as declare i integer = 1; begin\n"
                    "  while (i <= %1) do begin\n"
                    "    insert into BENCH_EXPORTA values (:i, 'P-' || :i, 'Peça nº ' || :i || '; câmbio',\n"
                    "      mod(:i, 37), 10 + mod(:i, 997) / 4.0, 3 + mod(:i, 89) / 7.0,\n"
                    "      dateadd(mod(:i, 400) day to timestamp '2024-01-01 08:30:00'),\n"
                    "      iif(mod(:i, 3) = 0, null, 'Observação ' || mod(:i, 50)));\n"
                    "    i = i + 1;\n"
                    "  end\n"
                    "end^\n"
                    "set term ; ^\n"
                    "commit;\n")
                    .arg(kLinhas));
        conn.DriverName = QStringLiteral("Firebird");
        conn.Params << QStringLiteral("Database=") + db.path() << QStringLiteral("User_Name=sysdba");
        conn.Open();
    }
    QString Arquivo(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
};

Base& B() {
    static Base base;
    return base;
}

// The grid's road: the rows into a data set, the grid over it, the export routine.
bool ExportaPelaGrade(Base& b, const QString& arquivo) {
    dal::TSQLDataSet dados;
    dados.SetSQLConnection(&b.conn);
    dados.SetCommandText(kSelect);
    dados.Open();
    TDataSource fonte;
    fonte.SetDataSet(&dados);
    TDBGridZubo grade(nullptr, QStringLiteral("grdExporta"));
    grade.GravarEstado = false;
    grade.SetDataSource(&fonte);
    return grade.ExportToFile(arquivo);
}

// The bare road: the same SELECT with a forward-only query, the same text written with QFile.
bool ExportaDireto(Base& b, const QString& arquivo) {
    QSqlQuery q(b.conn.Database());
    q.setForwardOnly(true);
    if (!q.exec(kSelect)) return false;
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly)) return false;
    QStringEncoder ansi("windows-1252");
    const int n = q.record().count();
    QString linha;
    for (int i = 0; i < n; ++i) {
        if (i > 0) linha += QLatin1Char(';');
        linha += q.record().fieldName(i);
    }
    f.write(ansi(linha + QStringLiteral("\r\n")));
    QByteArray bloco;
    while (q.next()) {
        linha.clear();
        for (int i = 0; i < n; ++i) {
            if (i > 0) linha += QLatin1Char(';');
            const QVariant v = q.value(i);
            if (!dal::IsNullValue(v)) linha += dal::ValueToText(v).remove(QLatin1Char(';'));
        }
        linha += QStringLiteral("\r\n");
        bloco += ansi(linha);
        if (bloco.size() >= 1 << 20) {
            f.write(bloco);
            bloco.clear();
        }
    }
    f.write(bloco);
    return true;
}

void BM_GridExport(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        if (!ExportaPelaGrade(b, b.Arquivo("grade.csv"))) state.SkipWithError("grid export failed");
    state.counters["rows"] = kLinhas;
}

void BM_BareQuery(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        if (!ExportaDireto(b, b.Arquivo("direto.csv"))) state.SkipWithError("bare export failed");
    state.counters["rows"] = kLinhas;
}

BENCHMARK(BM_GridExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

QByteArray Le(const QString& arquivo) {
    QFile f(arquivo);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScopedDialogs dialogos(std::make_unique<ui::ScriptedDialogs>()); // "Arquivo Texto [...] gerado."
    benchmark::Initialize(&argc, argv);
    std::cout << "Generating " << kLinhas << " rows..." << std::endl;
    Base& b = B();
    // Both roads write the same bytes.
    if (!ExportaPelaGrade(b, b.Arquivo("grade.csv")) || !ExportaDireto(b, b.Arquivo("direto.csv")) ||
        Le(b.Arquivo("grade.csv")) != Le(b.Arquivo("direto.csv"))) {
        std::cerr << "The two exports differ" << std::endl;
        return 1;
    }
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\ngrid export / bare QSqlQuery + QFile\n");
    bench::RatioReporter::Print("export 8 columns to text", reporter.times, "BM_GridExport", "BM_BareQuery");
    benchmark::Shutdown();
    b.conn.Close();
    return 0;
}
