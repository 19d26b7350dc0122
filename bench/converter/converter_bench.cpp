// The monthly-closing converter over a generated database (by default 20 dealers with 20,000 stock items
// each), beside the same statements (per dealer: delete, insert ... select, commit; then the version flag)
// run directly by isql-fb in the same run. Both start from the same state: the flag reset to "N" and the
// target month already filled by the previous iteration, so each run deletes and rebuilds every row.
//
// Sizes: BENCH_CONVERTER_DEALERS and BENCH_CONVERTER_ITEMS (environment) change the defaults,
// BENCH_CONVERTER_ROUNDS the alternating rounds (3).

#include <QApplication>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>

#include "bench/ratio_reporter.h"
#include "connection/dm_conexao.h"
#include "platform/rtl/date_time.h"
#include "platform/ui/log_dialogs.h"
#include "shell/frm_conversor.h"
#include "tests/support/test_database.h"

namespace {

const int kRevendas = bench::EnvironmentSize("BENCH_CONVERTER_DEALERS", 20);
const int kItens = bench::EnvironmentSize("BENCH_CONVERTER_ITEMS", 20000);
const rtl::TDateTime kData = rtl::EncodeDate(2024, 12, 15);

struct Base {
    testsupport::TestDatabase db;
    cnx::TValoresSessaoConexao sessao;
    std::unique_ptr<cnx::TdmConexao> dm;

    Base() {
        db.isql(QStringLiteral(
                    "delete from GER_REVENDA;\n"
                    "set term ^ ;\n"
                    "execute block as declare r integer = 1; declare i integer; begin\n"
                    "  i = 1;\n"
                    "  while (i <= %2) do begin\n"
                    "    insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL, PRECO_CUSTO)\n"
                    "      values (1, :i, 10 + mod(:i, 97), 5 + mod(:i, 13));\n"
                    "    i = i + 1;\n"
                    "  end\n"
                    "  while (r <= %1) do begin\n"
                    "    insert into GER_REVENDA (EMPRESA, REVENDA) values (1, :r);\n"
                    "    insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, VAL_ESTOQUE, QTD_CONTABIL,\n"
                    "      QTD_PEDIDA, QTD_ENTREGA_FUTURA, CUS_ULT_COMPRA)\n"
                    "      select 1, :r, ITEM_ESTOQUE, 100, 3, 1, null, mod(ITEM_ESTOQUE, 3) * 2.5\n"
                    "        from PEC_ITEM_ESTOQUE where EMPRESA = 1;\n"
                    "    r = r + 1;\n"
                    "  end\n"
                    "end^\n"
                    "set term ; ^\n"
                    "commit;\n")
                    .arg(kRevendas)
                    .arg(kItens));
        sessao.vBancoDados = QStringLiteral("INTERBASE");
        sessao.vDataBase = db.path();
        dm = std::make_unique<cnx::TdmConexao>(nullptr, &sessao);
        dm->AtribuiConexao();
    }

    // The same statements as the converter, as one isql script.
    QString Script() const {
        const rtl::TDateTime alvo = kData + 31;
        QString s;
        for (int r = 1; r <= kRevendas; ++r)
            s += TForm1::ComandoExclusao(1, r, rtl::YearOf(alvo), rtl::MonthOf(alvo)) + QStringLiteral(";\n") +
                 TForm1::ComandoInclusao(QStringLiteral("INTERBASE"), 1, r, rtl::YearOf(alvo), rtl::MonthOf(alvo)) +
                 QStringLiteral(";\ncommit;\n");
        return s + QStringLiteral("update ger_dbversao    set atualizado = 'S';\ncommit;\n");
    }

    void Pendente() {
        dm->SQLConnection->Open();
        dm->ExecutaDML(QStringLiteral("update GER_DBVERSAO set ATUALIZADO = 'N'"));
    }
    int Linhas() { return dm->ExecutaSQLInteger(QStringLiteral("select count(*) from PEC_ESTOQUEINICIAL")); }
};

Base& B() {
    static Base base;
    return base;
}

void BM_Conversor(benchmark::State& state) {
    Base& b = B();
    for (auto _ : state) {
        state.PauseTiming();
        b.Pendente();
        TForm1 form(nullptr, b.dm.get());
        form.DataHora = [] { return kData; };
        state.ResumeTiming();
        form.GeraEstoqueInicial();
    }
    state.counters["rows"] = b.Linhas();
    b.dm->SQLConnection->Close();
}

void BM_IsqlDireto(benchmark::State& state) {
    Base& b = B();
    const QString script = b.Script();
    for (auto _ : state) {
        state.PauseTiming();
        b.Pendente();
        b.dm->SQLConnection->Close(); // isql takes the database alone
        state.ResumeTiming();
        b.db.isql(script);
    }
    b.Pendente();
    state.counters["rows"] = b.Linhas();
    b.dm->SQLConnection->Close();
}

// Alternating rounds of one run each (BENCH_CONVERTER_ROUNDS, 3); the ratio printed is the median of the
// rounds'.
const int kRounds = bench::EnvironmentSize("BENCH_CONVERTER_ROUNDS", 3);

void RegisterRounds() {
    const std::pair<const char*, void (*)(benchmark::State&)> pair[2] = {{"BM_Conversor", BM_Conversor},
                                                                        {"BM_IsqlDireto", BM_IsqlDireto}};
    bench::RegisterRounds(pair, kRounds, [](benchmark::internal::Benchmark* b) {
        b->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();
    });
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Dialogs of the run ("Conversão realizada!") go to the log, not to the screen.
    ui::ScopedDialogs dialogos(
        std::make_unique<ui::LogDialogs>([](const QString& linha) { std::cout << linha.toStdString() << std::endl; }));
    RegisterRounds();
    return bench::RunComparing(
        &argc, argv, "Generating " + std::to_string(kRevendas) + " dealers x " + std::to_string(kItens) + " items",
        [] { B(); }, "converter / isql-fb",
        {{"rebuild every dealer's opening stock", "BM_Conversor", "BM_IsqlDireto", kRounds}});
}
