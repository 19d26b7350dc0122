// The data grid's text export of 100,000 rows x 8 columns (the SELECT opened into a data set, shown by the
// grid and written through its export routine, the file name given), beside a bare QSqlQuery reading the
// same SELECT and writing the same bytes with QFile, in the same run. The two files are compared once.
//
// Size: BENCH_GRID_EXPORT_ROWS (environment) changes the default.

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "bench/texto_referencia.h"
#include "components/data_source.h"
#include "components/db_grid_zubo.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "tests/support/test_database.h"

namespace {

const int kLinhas = bench::EnvironmentSize("BENCH_GRID_EXPORT_ROWS", 100000);

const QString kSelect = QStringLiteral(
    "select ID, CODIGO, DESCRICAO, QTD, PRECO, CUSTO, DATA, OBS from BENCH_EXPORTA order by ID");

// The grid's lines: a value loses its ";"; ";" between the columns.
QString Valor(QString v) {
    return v.remove(QLatin1Char(';'));
}

const bench::TextoReferencia kReferencia{kSelect, Valor, false};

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

void BM_GridExport(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        if (!ExportaPelaGrade(b, b.Arquivo("grade.csv"))) state.SkipWithError("grid export failed");
    state.counters["rows"] = kLinhas;
}

void BM_BareQuery(benchmark::State& state) {
    kReferencia.Roda(state, B().conn.Database(), B().Arquivo("direto.csv"), kLinhas);
}

BENCHMARK(BM_GridExport)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return bench::RunTextExport(
        argc, argv, kLinhas,
        [] {
            Base& b = B();
            return ExportaPelaGrade(b, b.Arquivo("grade.csv")) &&
                   kReferencia.Confere(b.conn.Database(), b.Arquivo("grade.csv"), b.Arquivo("direto.csv"));
        },
        [] { B().conn.Close(); }, "grid export / bare QSqlQuery + QFile", "export 8 columns to text",
        "BM_GridExport");
}
