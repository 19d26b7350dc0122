// The report text export of the general-functions module (GeraTextoRelatorios into the caller's file) of a
// 100,000-row, 12-column data set read from the database, beside a bare QSqlQuery reading the same SELECT and
// writing the same lines with QFile, in the same run. The two files are compared once before the runs. Then the
// export alone (the rows already read) with the data set's screen open (a table view of its 12 columns on screen,
// offscreen platform) beside the same export with no screen, rounds alternating the two.
//
// Size: BENCH_EXPORTACAO_ROWS (environment) changes the default.

#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/texto_referencia.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "data/general/module_libraries.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "session/aplicacao.h"
#include "tests/support/test_database.h"

namespace {

const int kLinhas = bench::EnvironmentSize("BENCH_EXPORTACAO_ROWS", 100000);

const QString kSelect = QStringLiteral("select * from BENCH_RELATORIO order by ID");

// The module's lines: a value loses its ";" and its line breaks become blanks; ";" after every column.
QString Valor(QString v) {
    v.remove(QLatin1Char(';'));
    return v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
}

const bench::TextoReferencia kReferencia{kSelect, Valor, true};

struct Base {
    testsupport::TestDatabase db;
    QTemporaryDir pasta;
    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    QSqlDatabase puro;

    Base() {
        db.isql(QStringLiteral("create table BENCH_RELATORIO (ID integer not null primary key, CODIGO varchar(20), "
                               "DESCRICAO varchar(60), QTD integer, VALOR numeric(15,2), DATA timestamp, "
                               "OBS varchar(60), CLIENTE integer, CIDADE varchar(40), UF varchar(2), "
                               "CUSTO double precision, SITUACAO varchar(1));\n"
                               "commit;\n"
                               "set term ^ ;\n"
                               "execute block as declare i integer = 1; begin\n"
                               "  while (i <= %1) do begin\n"
                               "    insert into BENCH_RELATORIO values (:i, 'P-' || :i,\n"
                               "      iif(mod(:i, 10) = 0, 'Peça nº ' || :i || '; câmbio', 'Peça nº ' || :i),\n"
                               "      mod(:i, 37), mod(:i, 1000) * 1.25,\n"
                               "      dateadd(mod(:i, 400) day to timestamp '2024-01-01 08:30:00'),\n"
                               "      iif(mod(:i, 3) = 0, null, 'Observação ' || mod(:i, 50)), mod(:i, 900),\n"
                               "      'Porto Alegre', 'RS', mod(:i, 77) / 3.0, iif(mod(:i, 2) = 0, 'A', 'I'));\n"
                               "    i = i + 1;\n"
                               "  end\n"
                               "end^\n"
                               "set term ; ^\n"
                               "commit;\n")
                    .arg(kLinhas));
        aplicacao = std::make_unique<TAplicacao>();
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao->SetDataBase(db.path());
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        aplicacao->SetVersaoBD(QStringLiteral("3.03U01"));
        aplicacao->SetPastaPrograma(pasta.path());
        qputenv("ZQFUNCOESGERAIS01_SAIDA", pasta.path().toUtf8());
        sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*aplicacao);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta.path();
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        if (!geral->ConexaoOK()) throw std::runtime_error("no connection");
        funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
        puro = db.open(QStringLiteral("puro"));
    }
    QString Arquivo(const char* nome) const { return pasta.filePath(QString::fromLatin1(nome)); }
};

Base& B() {
    static Base base;
    return base;
}

// Every field of the data set chosen, and the caller's file.
void EscolheTodosPara(Base& b, const dal::TDataSet& dados, const char* arquivo) {
    QStringList nomes;
    for (int i = 0; i < dados.FieldCount(); ++i)
        nomes << QLatin1Char('\'') + dados.Fields()[i]->FieldName + QLatin1Char('\'');
    b.funcoes->CamposTabelaMaster = nomes.join(QLatin1Char(','));
    b.funcoes->CaminhoeNomeArquivo = b.Arquivo(arquivo);
}

// The module's road: the rows in a client data set, every field chosen, the text into the caller's file.
void ExportaPeloModulo(Base& b) {
    const dal::TQueryResult linhas = b.conexao->SQLConnection->Query(kSelect, dal::TParams());
    dal::TClientDataSet dados;
    dados.SetData(dal::TDataPacket{linhas.Fields, linhas.Rows});
    EscolheTodosPara(b, dados, "modulo.txt");
    b.funcoes->GeraTextoRelatorios(&dados, false);
}

void BM_GeraTextoRelatorios(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state)
        ExportaPeloModulo(b);
    state.counters["rows"] = kLinhas;
}

void BM_BareQuery(benchmark::State& state) {
    kReferencia.Roda(state, B().puro, B().Arquivo("direto.txt"), kLinhas);
}

// The export alone, the rows read before the timing starts; with the screen open the data set is shown by a table
// view on screen, which follows the export's walk over the rows.
void Exporta(benchmark::State& state, bool telaAberta) {
    Base& b = B();
    for (auto _ : state) {
        state.PauseTiming();
        const dal::TQueryResult linhas = b.conexao->SQLConnection->Query(kSelect, dal::TParams());
        dal::TClientDataSet dados;
        dados.SetData(dal::TDataPacket{linhas.Fields, linhas.Rows});
        TDataSource fonte;
        fonte.SetDataSet(&dados);
        std::unique_ptr<TcxGridDBTableView> tela;
        if (telaAberta) {
            tela = std::make_unique<TcxGridDBTableView>(nullptr, QStringLiteral("tvRelatorio"));
            for (int i = 0; i < dados.FieldCount(); ++i)
                tela->CreateColumn(QStringLiteral("col") + dados.Fields()[i]->FieldName, dados.Fields()[i]->FieldName);
            tela->SetDataSource(&fonte);
            tela->resize(1000, 700);
            tela->show();
            QCoreApplication::processEvents();
        }
        EscolheTodosPara(b, dados, "tela.txt");
        state.ResumeTiming();
        b.funcoes->GeraTextoRelatorios(&dados, false);
        QCoreApplication::processEvents(); // the screen catches up with where the export left the rows
        state.PauseTiming();
        tela.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kLinhas;
}

void BM_ExportScreenOpen(benchmark::State& state) {
    Exporta(state, true);
}
void BM_ExportScreenClosed(benchmark::State& state) {
    Exporta(state, false);
}

BENCHMARK(BM_GeraTextoRelatorios)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_BareQuery)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const int kRodadas = bench::EnvironmentSize("BENCH_ROUNDS", 3);

} // namespace

int main(int argc, char** argv) {
    const std::pair<const char*, void (*)(benchmark::State&)> grupo[2] = {
        {"BM_ExportScreenOpen", BM_ExportScreenOpen}, {"BM_ExportScreenClosed", BM_ExportScreenClosed}};
    bench::RegisterRounds(grupo, kRodadas, [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    });
    return bench::RunTextExport(
        argc, argv, kLinhas,
        [] {
            Base& b = B();
            ExportaPeloModulo(b);
            return kReferencia.Confere(b.puro, b.Arquivo("modulo.txt"), b.Arquivo("direto.txt"));
        },
        [] {
            Base& b = B();
            b.funcoes.reset();
            b.geral.reset();
            b.conexao.reset();
            Aplicacao = nullptr;
        },
        "GeraTextoRelatorios / bare QSqlQuery + QFile", "export 12 columns to text", "BM_GeraTextoRelatorios",
        {{"export alone, screen open / closed", QStringLiteral("BM_ExportScreenOpen"),
          QStringLiteral("BM_ExportScreenClosed"), kRodadas}});
}
