// Statements per second of the SQL dialect translator over statements shaped like the server modules' own:
// joins, aggregates over sub-selects, "||" chains, price columns, multi-line texts and plain DML.
#include <benchmark/benchmark.h>

#include <QString>
#include <vector>

#include "bench/ratio_reporter.h"
#include "utilities/sql_translator.h"
#include "utilities/sql_translator_passes.h"

namespace {

// Twelve statements, built once on the first call and shared by every benchmark. They mix letter
// case, "sum (" with a space, and "\r\n" or "\n" inside the text, so each translation path gets
// exercised.
const std::vector<QString>& corpus() {
    static const std::vector<QString> statements = {
        QStringLiteral("SELECT EMPRESA, REVENDA, NOME, FANTASIA FROM GER_REVENDA WHERE EMPRESA = 1 AND REVENDA = 2"),
        QStringLiteral("SELECT U.USUARIO, U.NOME, U.EMAIL, D.DESCRICAO FROM GER_USUARIO U LEFT JOIN GER_DEPARTAMENTO D "
                       "ON D.EMPRESA = U.EMPRESA AND D.DEPARTAMENTO = U.DEPARTAMENTO WHERE U.ATIVO = 'S' ORDER BY "
                       "U.NOME"),
        QStringLiteral("SELECT C.CLIENTE, C.NOME || ' - ' || C.CIDADE || '/' || C.UF DESCRICAO, C.CGCCPF FROM "
                       "FAT_CLIENTE C INNER JOIN FAT_CATEGORIA_CLIENTE K ON K.CATEGORIA = C.CATEGORIA WHERE "
                       "C.CATEGORIA = 4"),
        QStringLiteral("SELECT E.ITEM_ESTOQUE, E.DES_ITEM_ESTOQUE, E.PRECO_PUBLICO_ATUAL, E.PRECO_GARANTIA, E.QTDE "
                       "FROM PEC_ITEM_ESTOQUE E WHERE E.EMPRESA = 1 AND E.REVENDA = 2 AND E.QTDE > 0"),
        QStringLiteral("SELECT A.EMPRESA, A.REVENDA, SUM(A.QUANTIDADE * (SELECT P.PRECO FROM PEC_TABELA_PRECO_ITEM P "
                       "WHERE P.EMPRESA = A.EMPRESA AND P.ITEM_ESTOQUE = A.ITEM_ESTOQUE)) TOTAL FROM PEC_MOVIMENTO A "
                       "WHERE A.ANOMES = 202405 GROUP BY A.EMPRESA, A.REVENDA"),
        QStringLiteral("SELECT N.NUMERO_NOTA_FISCAL, N.SERIE_NOTA_FISCAL, sum (I.VALOR_TOTAL) VALOR, count (*) ITENS "
                       "FROM FAT_MOVIMENTO_CAPA N INNER JOIN FAT_MOVIMENTO_ITEM I ON I.EMPRESA = N.EMPRESA AND "
                       "I.REVENDA = N.REVENDA AND I.CONTADOR = N.CONTADOR WHERE N.DTA_EMISSAO >= "
                       "TO_DATE('01/05/2024','DD/MM/YYYY') GROUP BY N.NUMERO_NOTA_FISCAL, N.SERIE_NOTA_FISCAL"),
        QStringLiteral("SELECT M.MENU, M.DESCRICAO, SUBSTR(M.ROTINA, 1, 20) ROTINA, CAST(M.ORDEM AS NUMBER(5)) "
                       "ORDEM\r\n  FROM GER_MENU M\r\n WHERE M.MENU_PAI = 10\r\n ORDER BY M.ORDEM"),
        QStringLiteral("UPDATE FAT_CLIENTE SET SEGMENTO_PADRAO = 3, DTA_ALTERACAO = CURRENT_DATE WHERE CATEGORIA = 4 "
                       "AND SEGMENTO_PADRAO IS NULL"),
        QStringLiteral("INSERT INTO FAT_CLIENTE_SEGMENTO (CLIENTE, SEGMENTO) SELECT C.CLIENTE, 3 FROM FAT_CLIENTE C "
                       "WHERE C.CATEGORIA = 4 AND NOT EXISTS (SELECT 1 FROM FAT_CLIENTE_SEGMENTO S WHERE S.CLIENTE = "
                       "C.CLIENTE AND S.SEGMENTO = 3)"),
        QStringLiteral("select v.veiculo, v.chassi, max(nvl((select max(o.dta_abertura) from ofi_ordem_servico o "
                       "where o.veiculo = v.veiculo and o.empresa = v.empresa),0)) ultima, v.placa || '-' || "
                       "v.uf_placa placa\nfrom vei_veiculo v\nwhere v.empresa = 1"),
        QStringLiteral("SELECT T.TITULO, T.DUPLICATA, T.VAL_ORIGINAL - COALESCE(T.VAL_PAGO, 0) SALDO, "
                       "F.NOME FROM FIN_TITULO T LEFT JOIN FAT_CLIENTE F ON F.CLIENTE = T.CLIENTE LEFT JOIN "
                       "FIN_TIPO_TITULO TT ON TT.TIPO = T.TIPO WHERE T.STATUS = 'A' AND T.DTA_VENCIMENTO < "
                       "CURRENT_DATE"),
        QStringLiteral("SELECT E.ITEM_ESTOQUE, E.PRECO_A_VISTA PRECO_A_VISTA, E.PRECO_ALTERNATIVO, "
                       "E.LOCACAO FROM PEC_ITEM_ESTOQUE E WHERE E.EMPRESA = 1 AND E.REVENDA = 2 AND E.ITEM_ESTOQUE "
                       "LIKE 'A%' GROUP BY E.ITEM_ESTOQUE, E.PRECO_A_VISTA, E.PRECO_ALTERNATIVO, E.LOCACAO"),
    };
    return statements;
}

// The SQL Server steps without the masking of quoted literals: what the translator cost before its literals
// were protected, measured beside it in the same run.
QString semMascara(const QString& sql, const QString&, int revenda, bool parametros) {
    // Takes the same arguments as TraduzSQL so that run can call either one. It ignores the
    // dialect name and always applies the SQL Server passes after TrocaColunasPreco.
    return sqlserverpasses::all(TrocaColunasPreco(sql, revenda, parametros));
}

// Each iteration translates the next statement with revenda 2 and parametros true. The index wraps
// modulo the corpus size, so the 13th iteration goes back to statement 0 (12 % 12 = 0). Every
// statement therefore weighs the same in the mean.
template <typename Translate> void run(benchmark::State& state, const char* kind, Translate translate) {
    const auto& statements = corpus();
    // The dialect name is converted once, outside the timed loop.
    const QString banco = QString::fromLatin1(kind);
    std::size_t i = 0;
    for (auto _ : state) {
        // DoNotOptimize keeps the translated string alive, so the call cannot be dropped as
        // unused.
        benchmark::DoNotOptimize(translate(statements[i], banco, 2, true));
        i = (i + 1) % statements.size();
    }
    // With one item per iteration, the report shows statements per second.
    state.SetItemsProcessed(state.iterations());
    state.SetLabel("statements");
}

void BM_TraduzSQL_SqlServer(benchmark::State& state) {
    run(state, "SQLSERVER", TraduzSQL);
}
// This is the baseline for the ratio printed by main; it must run on the same corpus and dialect
// as BM_TraduzSQL_SqlServer.
void BM_SemMascara_SqlServer(benchmark::State& state) {
    run(state, "SQLSERVER", semMascara);
}
// Oracle is measured alone; no unmasked counterpart is compared with it.
void BM_TraduzSQL_Oracle(benchmark::State& state) {
    run(state, "ORACLE", TraduzSQL);
}

} // namespace

BENCHMARK(BM_TraduzSQL_SqlServer);
BENCHMARK(BM_SemMascara_SqlServer);
BENCHMARK(BM_TraduzSQL_Oracle);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The reporter records each benchmark's time as it runs, and the ratio below reads those
    // times.
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nSQL Server statements, literals masked / not masked (time)\n");
    // Prints the time of the masked translator relative to the unmasked passes, both taken from
    // this same run.
    bench::RatioReporter::Print("TraduzSQL", reporter.times, "BM_TraduzSQL_SqlServer", "BM_SemMascara_SqlServer");
    benchmark::Shutdown();
    // The process exit status comes from the reporter instead of a fixed 0.
    return reporter.Status();
}
