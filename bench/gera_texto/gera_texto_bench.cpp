// The general module's text export (GeraTexto) of a 50,000-row client data set shown in a data grid, beside a
// bare QSqlQuery reading the same SELECT and writing the same lines with QFile, in the same run. The two files
// are compared once before the runs.
//
// Size: BENCH_GERA_TEXTO_ROWS (environment) changes the default.

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/texto_referencia.h"
#include "components/data_source.h"
#include "components/db_grid_zubo.h"
#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "session/aplicacao.h"
#include "tests/support/test_database.h"

namespace {

// The row count defaults to 50,000 unless BENCH_GERA_TEXTO_ROWS is set; the same number sizes the
// insert block and the "rows" counter.
const int kLinhas = bench::EnvironmentSize("BENCH_GERA_TEXTO_ROWS", 50000);

// Both paths read this one SELECT, and ordering by ID makes the two files list the rows in the
// same order so they can be compared.
const QString kSelect = QStringLiteral("select ID, CODIGO, DESCRICAO, QTD, DATA, OBS from BENCH_TEXTO order by ID");

// The grid's lines: a value holding ";", a quote or a line break is quoted, its quotes doubled; ";" after every
// column.
QString Valor(QString v) {
    // A plain value passes unchanged. "Peça nº 10; câmbio", found in every tenth DESCRICAO,
    // becomes "\"Peça nº 10; câmbio\"", and a"b becomes "a""b".
    if (!v.contains(QLatin1Char(';')) && !v.contains(QLatin1Char('"')) && !v.contains(QLatin1Char('\n')) &&
        !v.contains(QLatin1Char('\r')))
        return v;
    return QLatin1Char('"') + v.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
}

// The bare reference reads kSelect and formats each value with Valor.
const bench::TextoReferencia kReferencia{kSelect, Valor, true};

struct Base {
    testsupport::TestDatabase db;
    QTemporaryDir pasta;
    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
    QSqlDatabase puro;

    Base() {
        // Every third OBS is null and every tenth DESCRICAO holds a ";", so the quoting rule is
        // exercised on real rows.
        db.isql(QStringLiteral("create table BENCH_TEXTO (ID integer not null primary key, CODIGO varchar(20), "
                               "DESCRICAO varchar(60), QTD integer, DATA timestamp, OBS varchar(60));\n"
                               "commit;\n"
                               "set term ^ ;\n"
                               "execute block as declare i integer = 1; begin\n"
                               "  while (i <= %1) do begin\n"
                               "    insert into BENCH_TEXTO values (:i, 'P-' || :i,\n"
                               "      iif(mod(:i, 10) = 0, 'Peça nº ' || :i || '; câmbio', 'Peça nº ' || :i),\n"
                               "      mod(:i, 37), dateadd(mod(:i, 400) day to timestamp '2024-01-01 08:30:00'),\n"
                               "      iif(mod(:i, 3) = 0, null, 'Observação ' || mod(:i, 50)));\n"
                               "    i = i + 1;\n"
                               "  end\n"
                               "end^\n"
                               "set term ; ^\n"
                               "commit;\n")
                    .arg(kLinhas));
        aplicacao = std::make_unique<TAplicacao>();
        // The global Aplicacao is set before the session and connection are built from it.
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao->SetDataBase(db.path());
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        aplicacao->SetPastaPrograma(pasta.path());
        // The export folder is the temporary folder, so the module's file ends up beside
        // direto.txt, where the check in main reads modulo.txt.
        aplicacao->SetDirArquivosExportacao(pasta.path() + QLatin1Char('/'));
        sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*aplicacao);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta.path();
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        if (!geral->ConexaoOK()) throw std::runtime_error("no connection");
        // The bare reference gets its own connection, named "puro", apart from the module's
        // connection.
        puro = db.open(QStringLiteral("puro"));
    }
    QString Arquivo(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
};

// A function-local static builds the database once, on first use, and every benchmark and the
// check in main share it.
Base& B() {
    static Base base;
    return base;
}

// The module's road: the rows in a client data set, a grid over it, GeraTexto into the export folder.
void ExportaPeloModulo(Base& b) {
    const dal::TQueryResult linhas = b.conexao->SQLConnection->Query(kSelect, dal::TParams());
    dal::TClientDataSet dados;
    dados.SetData(dal::TDataPacket{linhas.Fields, linhas.Rows});
    TDataSource fonte;
    fonte.SetDataSet(&dados);
    // The declaration order makes the grid destroyed first, then the data source, then the data
    // set, so nothing it points to goes away before it.
    TDBGridZubo grade(nullptr, QStringLiteral("grdTexto"));
    grade.GravarEstado = false;
    grade.SetDataSource(&fonte);
    b.geral->GeraTexto(&grade, QStringLiteral("modulo"));
}

void BM_GeraTexto(benchmark::State& state) {
    Base& b = B();
    // Each iteration reads the rows again and rebuilds the grid, so both are inside the timing.
    for (auto _ : state)
        ExportaPeloModulo(b);
    state.counters["rows"] = kLinhas;
}

void BM_BareQuery(benchmark::State& state) {
    kReferencia.Roda(state, B().puro, B().Arquivo("direto.txt"), kLinhas);
}

// Both sides run three fixed iterations measured in wall time.
BENCHMARK(BM_GeraTexto)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // The first lambda runs once: it writes modulo.txt through the module and compares it with the
    // reference's file. The second lambda tears the session down.
    return bench::RunTextExport(
        argc, argv, kLinhas,
        [] {
            Base& b = B();
            ExportaPeloModulo(b);
            return kReferencia.Confere(b.puro, b.Arquivo("modulo.txt"), b.Arquivo("direto.txt"));
        },
        [] {
            Base& b = B();
            // Teardown runs in the reverse order of construction, general module before
            // connection. The global pointer is cleared while the application object itself still
            // lives in Base.
            b.geral.reset();
            b.conexao.reset();
            Aplicacao = nullptr;
        },
        "GeraTexto / bare QSqlQuery + QFile", "export 6 columns to text", "BM_GeraTexto");
}
