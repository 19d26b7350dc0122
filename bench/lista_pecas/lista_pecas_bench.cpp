// The part list of 1,000 parts opened through the parts-selection module and every field of every row read as
// shown (three promotions valid for the department, the second price policy in force, every part stocked at the
// dealer, one in ten without a price so that its stock value is read), beside a bare-SQL reference in the same
// run: the statements the open and the reading ran (caught by the connection's trace listener, with their
// values) replayed with bare QSqlQuery on an identical copy of the database, every row of every query read,
// with the module's transactions: a statement the module ran on its own runs on its own, the statements of one
// part's transaction run in one transaction. A second reference runs them all in one transaction.
//
// Size: BENCH_PARTS_ITEMS (environment) changes the default.

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

#include "bench/ratio_reporter.h"
#include "bench/sql_replay.h"
#include "connection/dm_conexao.h"
#include "connection/sessao_conexao.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "data/general/dm_geral_bd_server.h"
#include "platform/rtl/date_time.h"
#include "session/aplicacao.h"
#include "tests/support/test_database.h"

namespace {

const int kItens = bench::EnvironmentSize("BENCH_PARTS_ITEMS", 1000);

struct Comando {
    QString Texto;
    QVariantList Valores;
    int Transacao; // the statements of one module transaction share a number; -1 on its own
};

struct Base {
    testsupport::TestDatabase banco;
    testsupport::TestDatabase copia{testsupport::TestDatabase::Content::Empty};
    QTemporaryDir pasta;
    std::unique_ptr<TAplicacao> aplicacao;
    std::unique_ptr<cnx::ISessaoConexao> sessao;
    std::unique_ptr<cnx::TdmConexao> conexao;
    std::unique_ptr<TdmGeral> geral;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmGeralBD> bd;
    QSqlDatabase puro;
    QList<Comando> comandos; // what one open and reading ran, in order
    qsizetype campos = 0;    // fields read in one pass

    Base() {
        // Parts: classes A..C and X..Z from the item number; one in ten priced 0; one in seven replaced by
        // the part before it; promotion 3 lists one part in three, promotion 1 one in five.
        banco.isql(
            QStringLiteral(
                "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, DTA_INICIO,"
                "  DTA_FIM) values (1, 1, 1, '1, 2', '2024-05-01', '2024-05-31');\n"
                "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, DTA_INICIO,"
                "  DTA_FIM) values (1, 1, 2, '2', '2024-05-01', '2024-05-31');\n"
                "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, DTA_INICIO,"
                "  DTA_FIM) values (1, 1, 3, '3, 2', '2024-05-10', '2024-06-30');\n"
                "insert into PEC_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, DEPARTAMENTOS_VALIDADE, DTA_INICIO,"
                "  DTA_FIM) values (1, 1, 4, '2', '2024-01-01', '2024-04-30');\n"
                "set term ^ ;\n"
                "execute block as declare i integer = 1; begin\n"
                "  while (i <= 3) do begin\n"
                "    insert into PEC_MODELO_REPOSICAO (EMPRESA, REVENDA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL,\n"
                "      PRAZO_ENTREGA) values (1, 1, ascii_char(64 + :i), 'X', :i * 1.5, :i * 10);\n"
                "    insert into PEC_MODELO_REPOSICAO (EMPRESA, REVENDA, CLASS_ABC, CLASS_XYZ, GIRO_IDEAL,\n"
                "      PRAZO_ENTREGA) values (1, 1, ascii_char(64 + :i), 'Y', :i * 2.5, :i * 15);\n"
                "    i = i + 1;\n"
                "  end\n"
                "  i = 1;\n"
                "  while (i <= %1) do begin\n"
                "    insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB, DES_ITEM_ESTOQUE,\n"
                "      UNIDADE_MEDIDA, PRECO_PUBLICO_ATUAL, PRECO_GARANTIA, PRECO_A_VISTA,\n"
                "      ITEM_ESTOQUE_SUBSTITUTO, CODIGO_TRIBUTACAO_S)\n"
                "      values (1, :i, 'P-' || :i, 'PECA ' || :i, 'UN', iif(mod(:i, 10) = 0, 0,\n"
                "      10 + mod(:i * 37, 1000) / 7.0), 12, 9.5, iif(mod(:i, 7) = 0, :i - 1, null), 60);\n"
                "    insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE,\n"
                "      QTD_ORCADA, CLASS_ABC, CLASS_XYZ)\n"
                "      values (1, 1, :i, mod(:i, 13), mod(:i, 13) * 4.25, mod(:i, 3), ascii_char(65 + mod(:i, 3)),\n"
                "      ascii_char(88 + mod(:i, 3)));\n"
                "    if (mod(:i, 3) = 0) then\n"
                "      insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO)\n"
                "        values (1, 1, 3, :i, 7.5);\n"
                "    if (mod(:i, 5) = 0) then\n"
                "      insert into PEC_ITEM_PROMOCAO (EMPRESA, REVENDA, PROMOCAO, ITEM_ESTOQUE, PRECO_PROMOCAO)\n"
                "        values (1, 1, 1, :i, 6.25);\n"
                "    i = i + 1;\n"
                "  end\n"
                "end^\n"
                "set term ; ^\n"
                "commit;\n")
                .arg(kItens));
        QFile::remove(copia.path());
        if (!QFile::copy(banco.path(), copia.path())) throw std::runtime_error("cannot copy the database");

        aplicacao = std::make_unique<TAplicacao>();
        Aplicacao = aplicacao.get();
        aplicacao->SetBancoDados(QStringLiteral("INTERBASE"));
        aplicacao->SetDataBase(banco.path());
        aplicacao->SetEmpresa(1);
        aplicacao->SetRevenda(1);
        aplicacao->SetUsuario(7);
        aplicacao->SetVersaoBD(QStringLiteral("3.03U01"));
        aplicacao->SetPastaPrograma(pasta.path());
        aplicacao->SetUFRevenda(QStringLiteral("PR"));
        aplicacao->SetDataProcessamento(rtl::EncodeDate(2024, 5, 10));
        aplicacao->SetUsa_Politica_Preco(true);
        aplicacao->SetPolitica_Atual(2);
        aplicacao->SetPolitica_2(0.1);
        sessao = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*aplicacao);
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta.path();
        conexao->AtribuiConexao();
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        if (!geral->ConexaoOK()) throw std::runtime_error("no connection");
        funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
        bd = std::make_unique<TdmGeralBD>(nullptr, conexao.get());
        bd->sPbDeptoPromo = QStringLiteral("2");
        bd->sPbUFCLiente = QStringLiteral("PR");
        puro = copia.open(QStringLiteral("puro"));
    }

    // Opens the list and reads every field of every row as a grid shows it; the number of fields read.
    qsizetype AbreELe() {
        dal::TClientDataSet* ds = bd->cdsSelPeca;
        ds->Close();
        ds->CommandText =
            TdmGeralBDServer::TextoSelPeca(QStringLiteral("where PIE.EMPRESA = 1 order by PIE.ITEM_ESTOQUE"));
        ds->Open();
        qsizetype lidos = 0;
        for (ds->First(); !ds->Eof(); ds->Next())
            for (int i = 0; i < ds->FieldCount(); ++i, ++lidos)
                benchmark::DoNotOptimize(ds->Fields()[i]->DisplayText());
        return lidos;
    }
};

Base& B() {
    static Base base;
    return base;
}

// The transactions the statements ran in, those run on their own counted one each.
qsizetype Transacoes(const QList<Comando>& comandos) {
    qsizetype n = 0;
    int anterior = -2;
    for (const Comando& c : comandos) {
        if (c.Transacao == -1 || c.Transacao != anterior) ++n;
        anterior = c.Transacao;
    }
    return n;
}

void BM_ListaPecas(benchmark::State& state) {
    Base& b = B();
    dal::TSQLConnection* conexao = b.conexao->SQLConnection;
    for (auto _ : state) {
        const bool primeira = b.comandos.isEmpty();
        // The calculated step holds one transaction per part: the part's row number tells them apart.
        const int escuta =
            primeira ? conexao->AddBoundTraceListener([&b, conexao](const QString& texto, const QVariantList& valores) {
                b.comandos.append({texto, valores, conexao->InTransaction() ? b.bd->cdsSelPeca->RecNo() : -1});
            })
                     : 0;
        try {
            b.campos = b.AbreELe();
        } catch (const std::exception& e) {
            if (primeira) conexao->RemoveTraceListener(escuta);
            state.SkipWithError(e.what());
            return;
        }
        if (primeira) conexao->RemoveTraceListener(escuta);
    }
    state.counters["linhas/s"] = benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate);
    state.counters["comandos/linha"] = double(b.comandos.size()) / kItens;
    state.counters["campos/linha"] = double(b.campos) / kItens;
}

void BM_SQLPuro(benchmark::State& state) {
    Base& b = B();
    if (b.comandos.isEmpty()) {
        state.SkipWithError("the part list did not run");
        return;
    }
    for (auto _ : state) {
        int transacao = -1;
        for (const Comando& c : b.comandos) {
            if (c.Transacao != transacao) {
                if (transacao != -1) b.puro.commit();
                if (c.Transacao != -1) b.puro.transaction();
                transacao = c.Transacao;
            }
            const QString erro = bench::ReplaySql(b.puro, c.Texto, c.Valores);
            if (!erro.isEmpty()) {
                state.SkipWithError(erro.toStdString().c_str());
                if (transacao != -1) b.puro.rollback();
                return;
            }
        }
        if (transacao != -1) b.puro.commit();
    }
    state.counters["linhas/s"] = benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate);
    state.counters["comandos/linha"] = double(b.comandos.size()) / kItens;
    state.counters["transacoes"] = double(Transacoes(b.comandos));
}

void BM_TransacaoUnicaSQLPuro(benchmark::State& state) {
    Base& b = B();
    if (b.comandos.isEmpty()) {
        state.SkipWithError("the part list did not run");
        return;
    }
    for (auto _ : state) {
        b.puro.transaction();
        for (const Comando& c : b.comandos) {
            const QString erro = bench::ReplaySql(b.puro, c.Texto, c.Valores);
            if (!erro.isEmpty()) {
                state.SkipWithError(erro.toStdString().c_str());
                b.puro.rollback();
                return;
            }
        }
        b.puro.commit();
    }
    state.counters["linhas/s"] = benchmark::Counter(double(state.iterations()) * kItens, benchmark::Counter::kIsRate);
}

BENCHMARK(BM_ListaPecas)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SQLPuro)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_TransacaoUnicaSQLPuro)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return bench::RunComparing(
        &argc, argv, "Generating " + std::to_string(kItens) + " parts in stock", [] { B(); }, "part list / bare SQL",
        "open and read every field", "BM_ListaPecas", "BM_SQLPuro");
}
