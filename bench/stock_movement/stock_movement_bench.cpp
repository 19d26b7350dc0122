// The stock movement of one sale invoice of 2,000 lines over distinct items, on a dealer with 20,000 items,
// posted and then cancelled, in the database's month (so that the monthly demand restart and the sales demand
// run), every line with an FCI batch and the invoice a future sale; and of one supplier entry of 2,000 lines over
// the same items, each line receiving an order three contacts wait for (1, 2 and 3 units, 2 to 6 received: some
// contacts served, some partly), so that the arrival distributes, marks the pending rows and writes the notices
// to the contacts' users and the parts notice user, posted and then cancelled; both end with the recount. Each
// beside a bare-SQL reference in the same run: the statements the movement executed, with their bound values
// (caught by the connection's trace listener), replayed with bare QSqlQuery, in one transaction, on an identical
// copy of the database, every row of every query read. Between two entry runs the pending rows wait again and
// the notices go, in both databases, outside the time measured.
//
// Sizes: BENCH_STOCK_ITEMS and BENCH_STOCK_LINES (environment) change the defaults, BENCH_STOCK_ITERATIONS the
// alternating rounds of each pair (3); BENCH_PROFILE_STATEMENTS=1 lists the replay's costliest statements.
// BENCH_REPLAY_DESCRIBE=statement: the reference counts a query's columns without the driver's catalogue queries.

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "bench/ratio_reporter.h"
#include "bench/sql_replay.h"
#include "data/billing/dm_peca_server.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "tests/support/sessao_geral.h"
#include "tests/support/test_database.h"

namespace {

const int kItens = bench::EnvironmentSize("BENCH_STOCK_ITEMS", 20000);
const int kLinhas = std::min(bench::EnvironmentSize("BENCH_STOCK_LINES", 2000), kItens);
const int kIteracoes = bench::EnvironmentSize("BENCH_STOCK_ITERATIONS", 3);

// The movement runs in a session with the general and general-functions modules, as in the program: its recount
// posts the month-closing entry of each item through the first, an arrival asks the second about SMS.
struct Base : testsupport::SessaoGeral {
    testsupport::TestDatabase movimento;
    testsupport::TestDatabase copia{testsupport::TestDatabase::Content::Empty};
    QTemporaryDir pasta;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmPecaServer> peca;
    QSqlDatabase puro;
    // What the movements ran, with their bound values, in order: the sale's and the entry's.
    QList<std::pair<QString, QVariantList>> comandos, comandosEntrada;

    Base() {
        const int passo = kItens / kLinhas;
        movimento.isql(
            QStringLiteral(
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('VS', 'S', 'N');\n"
                "insert into FAT_TIPO_TRANSACAO (TIPO_TRANSACAO, TIPO, SUBTIPO_TRANSACAO) values ('CE', 'E', 'N');\n"
                "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
                "  TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, USUARIO, DTA_DOCUMENTO, DTA_ENTRADA_SAIDA)\n"
                "  values (1, 1, 2, '1', 'CE', 1, 'A', 0, 950, 7, current_date, current_date);\n"
                "insert into PEC_PARAMETRO (EMPRESA, REVENDA, COMPROMETE_ITEM_PENDENTE, TIPO_AVISO_RECEBIMENTO,\n"
                "  NOTIFICACAO_SEM_PEDIDO) values (1, 1, 'N', 'T', 'N');\n"
                "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, NOTIFICACAO_PECA) values (8, 1, 1, 'S');\n"
                "insert into FAT_CLIENTE (CLIENTE, NOME) values (900, 'CLIENTE DO BALCAO');\n"
                "insert into FAT_MOVIMENTO_CAPA (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
                "  TIPO_TRANSACAO, CONTADOR, STATUS, CONTATO, CLIENTE, DTA_DOCUMENTO, DTA_ENTRADA_SAIDA,\n"
                "  ENCOMENDA_VENDA_FUTURA)\n"
                "  values (1, 1, 1, '1', 'VS', 1, 'A', 0, 900, current_date, current_date, 'S');\n"
                "set term ^ ;\n"
                "execute block as declare i integer = 1; declare q integer; declare c integer; begin\n"
                "  c = 1;\n"
                "  while (c <= 3) do begin\n"
                "    insert into CAC_CONTATO (EMPRESA, REVENDA, CONTATO, DTA_CONTATO, USUARIO_ABRIU, CLIENTE)\n"
                "      values (1, 1, :c, dateadd(:c day to timestamp '2024-03-01 09:00:00'), 20 + :c, 900);\n"
                "    c = c + 1;\n"
                "  end\n"
                "  while (i <= %1) do begin\n"
                "    insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, :i, 'P' || "
                ":i);\n"
                "    insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL, VAL_ESTOQUE,\n"
                "      VAL_ESTOQUE_SEM_ICMSRET, BASE_ICMS_RETIDO, VAL_ICMS_RETIDO, QTD_CONFERENCIA,\n"
                "      QTD_COMPROMETIDA, QTD_FABRICACAO, ORDEM_TRANSACAO, QTD_PEDIDA, QTD_NEGOCIACAO, QTD_BOUTIQUE,\n"
                "      QTD_RES_OFICINA, QTD_ALOCADA, QTD_ORCADA, QTD_LITIGIO, QTD_TERCEIROS, QTD_VENDA_FUTURA,\n"
                "      DEMANDA_MES, OCORRENCIA_VENDAS, DEMANDA_BALCAO, DEMANDA_OFICINA, DEMANDA_TELEMARK)\n"
                "      values (1, 1, :i, 100, 1000, 1000, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 50,\n"
                "      0, 0, 0, 0, 0);\n"
                "    i = i + 1;\n"
                "  end\n"
                "  i = 1;\n"
                "  while (i <= %2) do begin\n"
                "    q = 1 + mod(i, 3);\n"
                "    insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
                "      TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO,\n"
                "      VAL_CUSTO_MEDIO_SEM_ICMSRET, VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, VAL_BASE_ICM_RETIDO,\n"
                "      VAL_ICMS_RETIDO, BASE_ICMS_RETIDO_UNITARIO_AUX, VAL_ICMS_RETIDO_UNITARIO_AUX, CONFERENCIA,\n"
                "      ATUALIZA_DEMANDA, CODIGO_FCI)\n"
                "      values (1, 1, 1, '1', 'VS', 1, :i, (:i - 1) * %3 + 1, :q, :q * 2.5, :q * 2.5, :q * 4,\n"
                "      0, 0, 0, 0, 0, 'N', 'S', 'FCI' || :i);\n"
                "    insert into PEC_ITEM_REVENDA_FCI (EMPRESA, REVENDA, ITEM_ESTOQUE, CODIGO_FCI, QTD_ENTRADA,\n"
                "      QTD_SAIDA) values (1, 1, (:i - 1) * %3 + 1, 'FCI' || :i, 10, 0);\n"
                "    insert into FAT_MOVIMENTO_ITEM (EMPRESA, REVENDA, NUMERO_NOTA_FISCAL, SERIE_NOTA_FISCAL,\n"
                "      TIPO_TRANSACAO, CONTADOR, ORDEM, ITEM_ESTOQUE, QUANTIDADE, VAL_CUSTO_MEDIO,\n"
                "      VAL_CUSTO_MEDIO_SEM_ICMSRET, VAL_TOTAL_NOTA_ITEM, VAL_DESCONTO, VAL_BASE_ICM_RETIDO,\n"
                "      VAL_ICMS_RETIDO, BASE_ICMS_RETIDO_UNITARIO_AUX, VAL_ICMS_RETIDO_UNITARIO_AUX, CONFERENCIA,\n"
                "      ATUALIZA_DEMANDA, PEDIDO, REVENDA_PEDIDO)\n"
                "      values (1, 1, 2, '1', 'CE', 1, :i, (:i - 1) * %3 + 1, 2 + mod(:i, 5), 10, 10, 10,\n"
                "      0, 0, 0, 0, 0, 'N', 'N', 'PED' || :i, 1);\n"
                "    insert into PEC_ITEM_PEDIDO (EMPRESA, REVENDA, PEDIDO, ITEM_ESTOQUE, QTDE_PEDIDA, QTDE_BAIXADA,\n"
                "      SITUACAO) values (1, 1, 'PED' || :i, (:i - 1) * %3 + 1, 6, 0, '0');\n"
                "    c = 1;\n"
                "    while (c <= 3) do begin\n"
                "      insert into OFI_PECA_PENDENTE (EMPRESA, REVENDA, CONTATO, ITEM_ESTOQUE, CONTADOR, PEDIDO,\n"
                "        QUANTIDADE, REVENDA_PEDIDO, STATUS_PROVIDENCIA)\n"
                "        values (1, 1, :c, (:i - 1) * %3 + 1, 1, 'PED' || :i, :c, 1, '0');\n"
                "      c = c + 1;\n"
                "    end\n"
                "    i = i + 1;\n"
                "  end\n"
                "end^\n"
                "set term ; ^\n"
                "commit;\n")
                .arg(kItens)
                .arg(kLinhas)
                .arg(passo));
        // The reference works on a copy of the same file.
        QFile::remove(copia.path());
        if (!QFile::copy(movimento.path(), copia.path())) throw std::runtime_error("cannot copy the database");
        if (!AbreSessao(movimento.path(), pasta.path())) throw std::runtime_error("cannot open the session");
        funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, conexao.get(), geral.get());
        peca = std::make_unique<TdmPecaServer>(nullptr, Conexao());
        puro = copia.open(QStringLiteral("puro"));
    }

    dal::TSQLConnection* Conexao() const { return conexao->SQLConnection; }

    // Moves the sale (invoice 1) or the entry (invoice 2).
    int Movimenta(const char* operacao, int nota = 1) {
        return peca->MovimentaEstoqueNota(
            Conexao(), 1, 1, nota, QStringLiteral("1"), nota == 1 ? QStringLiteral("VS") : QStringLiteral("CE"), 1,
            QStringLiteral("INTERBASE"), QLatin1String(operacao),
            QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), nullptr, QStringLiteral("null"));
    }
};

// The entry's pending rows waiting again and its notices gone.
const char* const kEsperaDeNovo[] = {"update OFI_PECA_PENDENTE set STATUS_PROVIDENCIA = '0', DTA_ULT_ALT = null",
                                     "delete from GER_MENSAGEM"};

Base& B() {
    static Base base;
    return base;
}

// Posts and cancels the invoice, catching the statements of the first run; between runs (not measured) the
// entry's pending rows wait again.
void Movimento(benchmark::State& state, int nota, QList<std::pair<QString, QVariantList>>& comandos) {
    Base& b = B();
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* comando : kEsperaDeNovo)
            b.Conexao()->Execute(QLatin1String(comando), dal::TParams());
        state.ResumeTiming();
        const bool primeira = comandos.isEmpty();
        const int escuta =
            primeira
                ? b.Conexao()->AddBoundTraceListener([&comandos](const QString& texto, const QVariantList& valores) {
                      comandos.append({texto, valores});
                  })
                : 0;
        const int postada = b.Movimenta("N", nota);
        const int cancelada = b.Movimenta("C", nota);
        if (primeira) b.Conexao()->RemoveTraceListener(escuta);
        if (postada != 0 || cancelada != 0) {
            const std::string erro = (postada != 0 ? "posting ended with " + std::to_string(postada)
                                                   : "cancelling ended with " + std::to_string(cancelada)) +
                                     ": " + b.peca->sPvMensagemErro.toStdString();
            state.SkipWithError(erro.c_str());
            return;
        }
    }
    state.counters["linhas/s"] =
        benchmark::Counter(double(state.iterations()) * 2 * kLinhas, benchmark::Counter::kIsRate);
    state.counters["comandos/linha"] = double(comandos.size()) / (2 * kLinhas);
}

// Replays the statements on the copy, in one transaction per run, the copy prepared the same way between runs.
void SQLPuro(benchmark::State& state, const QList<std::pair<QString, QVariantList>>& comandos) {
    Base& b = B();
    bench::StatementProfile perfil;
    for (auto _ : state) {
        state.PauseTiming();
        for (const char* comando : kEsperaDeNovo) {
            const QString erro = bench::ReplaySql(b.puro, QLatin1String(comando));
            if (!erro.isEmpty()) {
                state.SkipWithError(erro.toStdString().c_str());
                return;
            }
        }
        state.ResumeTiming();
        b.puro.transaction();
        for (const auto& [texto, valores] : comandos) {
            const QString erro = perfil.Replay(b.puro, texto, valores);
            if (!erro.isEmpty()) {
                state.SkipWithError(erro.toStdString().c_str());
                b.puro.rollback();
                return;
            }
        }
        b.puro.commit();
    }
    state.counters["linhas/s"] =
        benchmark::Counter(double(state.iterations()) * 2 * kLinhas, benchmark::Counter::kIsRate);
    state.counters["comandos/linha"] = double(comandos.size()) / (2 * kLinhas);
    perfil.Print();
}

void BM_Movimento(benchmark::State& state) {
    Movimento(state, 1, B().comandos);
}
void BM_SQLPuro(benchmark::State& state) {
    SQLPuro(state, B().comandos);
}
void BM_ChegadaEntrada(benchmark::State& state) {
    Movimento(state, 2, B().comandosEntrada);
}
void BM_ChegadaSQLPuro(benchmark::State& state) {
    SQLPuro(state, B().comandosEntrada);
}

// The runs alternate (the sale, its replay, round after round; then the entry's), so that a drift of the machine
// falls on both sides of a round alike.
void RegisterRounds() {
    const std::pair<const char*, void (*)(benchmark::State&)> venda[2] = {{"BM_Movimento", BM_Movimento},
                                                                         {"BM_SQLPuro", BM_SQLPuro}};
    const std::pair<const char*, void (*)(benchmark::State&)> entrada[2] = {
        {"BM_ChegadaEntrada", BM_ChegadaEntrada}, {"BM_ChegadaSQLPuro", BM_ChegadaSQLPuro}};
    const auto umaVez = [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    };
    bench::RegisterRounds(venda, kIteracoes, umaVez);
    bench::RegisterRounds(entrada, kIteracoes, umaVez);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterRounds();
    return bench::RunComparing(&argc, argv,
                               "Generating " + std::to_string(kItens) + " items, a sale and an entry of " +
                                   std::to_string(kLinhas) + " lines",
                               [] { B(); }, "stock movement / bare SQL",
                               {{"post and cancel the sale", "BM_Movimento", "BM_SQLPuro", kIteracoes},
                                {"post and cancel the entry (arrivals)", "BM_ChegadaEntrada", "BM_ChegadaSQLPuro",
                                 kIteracoes}});
}
