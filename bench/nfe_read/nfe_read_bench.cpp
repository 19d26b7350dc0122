// Reading speed of a realistic 50-item NF-e (an authorised nfeProc, indented, CRLF line ends) into the
// invoice model, beside xmllint parsing the same file in the same run.
//
// xmllint is timed with its --repeat option (100 parses in one process); the start-up of the process,
// measured beforehand with a single parse, is taken off, so its figure is parses per second.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iostream>

#include "bench/ratio_reporter.h"
#include "nfe/xml/nfe_serializer.h"

namespace {

// The fixture's ten items repeated five times (renumbered), so the document has 50 items.
QString Documento50Itens() {
    QFile file(QStringLiteral(NFE_FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " NFE_FIXTURE);
    const QString texto = QString::fromUtf8(file.readAll());
    const qsizetype inicio = texto.indexOf(QLatin1String("<det "));
    const qsizetype fim = texto.lastIndexOf(QLatin1String("</det>")) + 6;
    QString itens = texto.mid(inicio, fim - inicio);
    QString todos;
    for (int copia = 0; copia < 5; ++copia)
        todos += itens + QLatin1String("\r\n    ");
    int n = 0;
    todos.replace(QRegularExpression(QStringLiteral("nItem=\"\\d+\"")), QStringLiteral("nItem=\"#\""));
    while (todos.contains(QLatin1String("nItem=\"#\"")))
        todos.replace(todos.indexOf(QLatin1String("nItem=\"#\"")), 9, QStringLiteral("nItem=\"%1\"").arg(++n));
    return texto.left(inicio) + todos.trimmed() + texto.mid(fim);
}

struct Documento {
    QTemporaryDir dir;
    QString texto = Documento50Itens();
    QString arquivo;
    Documento() {
        arquivo = dir.filePath(QStringLiteral("nfe_50_itens.xml"));
        QFile file(arquivo);
        file.open(QIODevice::WriteOnly);
        file.write(texto.toUtf8());
    }
};

Documento& Doc() {
    static Documento doc;
    return doc;
}

void BM_LeituraNFe50Itens(benchmark::State& state) {
    const QString& xml = Doc().texto;
    for (auto _ : state) {
        nfe::TNotaFiscalEletronica nota;
        QString erro;
        if (nfe::ConverteXMLNota(xml, nota, erro) || nota.Produtos().Count() != 50) {
            state.SkipWithError("the document did not read");
            break;
        }
        benchmark::DoNotOptimize(nota.Produtos().Count());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LeituraNFe50Itens)->Unit(benchmark::kMicrosecond);

double SegundosXmllint(const QStringList& argumentos) {
    QProcess processo;
    QElapsedTimer relogio;
    relogio.start();
    processo.start(QStringLiteral("xmllint"), argumentos);
    processo.waitForFinished(-1);
    const double segundos = relogio.nsecsElapsed() / 1e9;
    if (processo.exitCode() != 0)
        throw std::runtime_error("xmllint failed");
    return segundos;
}

void BM_XmllintParse50Itens(benchmark::State& state) {
    const QString& arquivo = Doc().arquivo;
    // Start-up and one parse, the least of a few runs.
    double partida = 1e9;
    for (int i = 0; i < 5; ++i)
        partida = std::min(partida, SegundosXmllint({QStringLiteral("--noout"), arquivo}));
    for (auto _ : state) {
        const double total = SegundosXmllint({QStringLiteral("--noout"), QStringLiteral("--repeat"), arquivo});
        // 100 parses in the run; the single-parse run holds the start-up and one of them.
        state.SetIterationTime(std::max(total - partida, 1e-9) * 100.0 / 99.0);
    }
    state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_XmllintParse50Itens)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The usual table, then documents per second of both and their ratio.
    bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const QMap<QString, double>& taxas = reporter.counters["items_per_second"];
    const double leitura = taxas.value(QStringLiteral("BM_LeituraNFe50Itens"));
    const double xmllint = taxas.value(QStringLiteral("BM_XmllintParse50Itens/iterations:10/manual_time"));
    std::cout << "\n50-item NF-e (" << Doc().texto.toUtf8().size() / 1024 << " KB)\n"
              << "  reading into the invoice model: " << leitura << " documents/s\n"
              << "  xmllint --noout parse:          " << xmllint << " documents/s\n";
    if (leitura > 0 && xmllint > 0)
        std::cout << "  ratio reading / xmllint:        " << leitura / xmllint << "\n";
    benchmark::Shutdown();
    return reporter.Status();
}
