// Quindle against isql-fb on embedded Firebird: a generated Oracle-dialect script of several thousand DDL and
// DML commands run by the updater (translation, execution, log), beside the same commands, already
// translated, run by isql-fb. Every iteration runs both, one after the other, on fresh databases, so both
// meet the same machine load; the counters give both times and their ratio.
//   BENCH_TABLES=n   tables of the generated script (17 commands each; 250 by default)
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/ratio_reporter.h"
#include "tests/support/test_database.h"
#include "updater/ddl_translator.h"
#include "updater/script_directives.h"
#include "updater/updater_engine.h"

using namespace updater;

namespace {

int Tables() {
    const int n = qEnvironmentVariableIntValue("BENCH_TABLES");
    return n > 0 ? n : 250;
}

// Every command on one line, as the script tables hold them.
QStringList GenerateScript() {
    QStringList lines;
    for (int t = 0; t < Tables(); ++t) {
        const QString name = QStringLiteral("BENCH_%1").arg(t);
        lines << QStringLiteral("create table %1 (id number(10) not null, nome varchar2(60), valor number(15,2), "
                                "qtd number(4), dta date, obs clob);")
                     .arg(name);
        lines << QStringLiteral("alter table %1 add situacao varchar2(1);").arg(name);
        lines << QStringLiteral("alter table %1 add constraint ck_%2 check (situacao in ('A','B'));").arg(name).arg(t);
        lines << QStringLiteral("create index ix_%1 on %2 (nome);").arg(t).arg(name);
        for (int r = 0; r < 12; ++r)
            lines << QStringLiteral(
                         "insert into %1 (id, nome, valor, qtd, situacao) values (%2, 'Nome; %2', %3, %4, 'A');")
                         .arg(name)
                         .arg(r)
                         .arg(r * 1.5, 0, 'f', 2)
                         .arg(r % 100);
        lines << QStringLiteral("update %1 set valor = valor * 2 where id < 6;").arg(name);
    }
    return lines;
}

// The catalogue as the generated tables have it: the columns added later accept nulls.
struct NullableColumns : CatalogueLookup {
    QList<CatalogueRow> rows(const QString&, const QVariantMap&) override { return {{{"NULL_FLAG", QVariant()}}}; }
};

// The commands as the updater sends them to Firebird, each ended for isql; isql commits its data changes with
// every metadata change and at the end.
QString TranslatedScript(const QStringList& lines) {
    QString script;
    NullableColumns catalogue;
    DdlContext ctx;
    ctx.BancoDados = kInterbase;
    ctx.catalogue = &catalogue;
    for (const AssembledCommand& c : AssembleCommands(lines).commands) {
        QString text = TraduzComandoDDL(PrepareCommand(c.text).text, ctx).text;
        if (!text.endsWith(QLatin1Char(';'))) text += QLatin1Char(';');
        script += text + QLatin1Char('\n');
    }
    return script + QStringLiteral("COMMIT;\n");
}

struct NoView : UpdaterView {
    int progress = 0;
    void MostraComando(const QString&) override {}
    void LimpaComando() override {}
    int Progresso() const override { return progress; }
    void SetProgresso(int p) override { progress = p; }
};

double SecondsSince(std::chrono::steady_clock::time_point from) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The reported time is the updater's; the isql time and the ratios are counters.
void BM_QuindleBesideIsql(benchmark::State& state) {
    const QStringList lines = GenerateScript();
    const QString isqlScript = TranslatedScript(lines);
    std::vector<double> ratios;
    double quindleTotal = 0, isqlTotal = 0;
    for (auto _ : state) {
        testsupport::TestDatabase forQuindle(testsupport::TestDatabase::Content::Empty);
        testsupport::TestDatabase forIsql(testsupport::TestDatabase::Content::Empty);
        QTemporaryDir dir;
        {
            QFile f(dir.filePath("conexao.dat"));
            f.open(QIODevice::WriteOnly);
            f.write(("[BANCODADOS]=INTERBASE\n[DATABASE]=" + forQuindle.path() + "\n").toUtf8());
        }
        UpdaterEngine engine;
        engine.PastaAtual = dir.path();
        engine.ExecucaoAutomatica = true;
        engine.LeConfiguracao({"/DIR=" + dir.path()});
        engine.FonteScript = [&] { return lines; };
        NoView view;

        const auto q0 = std::chrono::steady_clock::now();
        if (engine.Executa(view) != RunResult::Completed) state.SkipWithError("the updater's run did not complete");
        const double quindle = SecondsSince(q0);

        const auto i0 = std::chrono::steady_clock::now();
        testsupport::runIsql(forIsql.path(), isqlScript);
        const double isql = SecondsSince(i0);

        state.SetIterationTime(quindle);
        quindleTotal += quindle;
        isqlTotal += isql;
        ratios.push_back(quindle / isql);
    }
    std::sort(ratios.begin(), ratios.end());
    const double n = double(std::max<benchmark::IterationCount>(state.iterations(), 1));
    state.counters["commands"] = double(lines.size());
    state.counters["quindle_s"] = quindleTotal / n;
    state.counters["isql_s"] = isqlTotal / n;
    state.counters["ratio_median"] = ratios.empty() ? 0 : ratios[ratios.size() / 2];
    state.counters["ratio_total"] = isqlTotal > 0 ? quindleTotal / isqlTotal : 0;
}

} // namespace

BENCHMARK(BM_QuindleBesideIsql)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return bench::RunReporting(&argc, argv);
}
