#pragma once

// What the text-export benchmarks share: the bare reference (the SELECT read with a forward-only QSqlQuery,
// its lines written with QFile) and their main.

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>
#include <iostream>
#include <memory>
#include <string>

#include "bench/ratio_reporter.h"
#include "platform/data/values.h"
#include "platform/ui/scripted_dialogs.h"
#include "utilities/ansi_text.h"

namespace bench {

// How the reference writes a SELECT as text: every column name and value through `valor` (a null value is
// empty), ";" between the columns and, with `separadorNoFim`, after the last one too, "\r\n" after each
// line, in the 8-bit code page.
struct TextoReferencia {
    QString select;
    QString (*valor)(QString);
    bool separadorNoFim;

    // Writes the file; false when the SELECT or the file fails.
    bool Exporta(const QSqlDatabase& banco, const QString& arquivo) const {
        QSqlQuery q(banco);
        q.setForwardOnly(true);
        if (!q.exec(select)) return false;
        QFile f(arquivo);
        if (!f.open(QIODevice::WriteOnly)) return false;
        TAnsiText ansi;
        const int n = q.record().count();
        QString linha;
        const auto termina = [&] {
            if (!separadorNoFim && n > 0) linha.chop(1);
            linha += QStringLiteral("\r\n");
        };
        for (int i = 0; i < n; ++i)
            linha += valor(q.record().fieldName(i)) + QLatin1Char(';');
        termina();
        QByteArray bloco = ansi(linha);
        while (q.next()) {
            linha.clear();
            for (int i = 0; i < n; ++i) {
                const QVariant v = q.value(i);
                if (!dal::IsNullValue(v)) linha += valor(dal::ValueToText(v));
                linha += QLatin1Char(';');
            }
            termina();
            bloco += ansi(linha);
            if (bloco.size() >= 1 << 20) {
                f.write(bloco);
                bloco.clear();
            }
        }
        f.write(bloco);
        f.close();
        return f.error() == QFileDevice::NoError;
    }

    // Writes the file `direto` once and says whether it holds the same bytes as the module's file `modulo`
    // (not when either cannot be read).
    bool Confere(const QSqlDatabase& banco, const QString& modulo, const QString& direto) const {
        if (!Exporta(banco, direto)) return false;
        QFile a(modulo), b(direto);
        return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.readAll() == b.readAll();
    }

    // The runs of the reference ("BM_BareQuery"), each writing the file again.
    void Roda(benchmark::State& state, const QSqlDatabase& banco, const QString& arquivo, int linhas) const {
        for (auto _ : state)
            if (!Exporta(banco, arquivo)) state.SkipWithError("bare export failed");
        state.counters["rows"] = linhas;
    }
};

// The main of a text-export program: the data built and both files written once by escreveAmbos, which says
// whether they hold the same bytes (the program ends with 1 when not; see Confere), then the runs and the ratio of the
// module's runs to "BM_BareQuery", and any further ratios. fecha lets the modules go while the application still
// exists.
template <typename EscreveAmbos, typename Fecha>
int RunTextExport(int argc, char** argv, int linhas, EscreveAmbos&& escreveAmbos, Fecha&& fecha, const char* heading,
                  const char* what, const char* modulo, const std::vector<Comparison>& mais = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ui::ScopedDialogs dialogos(std::make_unique<ui::ScriptedDialogs>()); // "Arquivo Texto [...] gerado."
    const int status = RunComparing(
        &argc, argv, "Generating " + std::to_string(linhas) + " rows",
        [&] {
            if (escreveAmbos()) return true;
            std::cerr << "The two exports differ" << std::endl;
            return false;
        },
        heading,
        [&] {
            std::vector<Comparison> todas{{what, QString::fromLatin1(modulo), QStringLiteral("BM_BareQuery")}};
            todas.insert(todas.end(), mais.begin(), mais.end());
            return todas;
        }());
    fecha();
    return status;
}

} // namespace bench
