#pragma once

// A console reporter that keeps each run's time and counters, so that a benchmark program can print the
// ratio of two runs made in the same process.

#include <benchmark/benchmark.h>

#include <QMap>
#include <QString>
#include <cstdio>

namespace bench {

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            const QString nome = QString::fromStdString(r.benchmark_name());
            times[nome] = r.GetAdjustedRealTime();
            for (const auto& [chave, contador] : r.counters) counters[QString::fromStdString(chave)][nome] = contador.value;
        }
    }

    // Prints "<what>  <a / b>x" for the runs whose names start with a and b.
    static void Print(const char* what, const QMap<QString, double>& m, const QString& a, const QString& b) {
        for (auto it = m.begin(); it != m.end(); ++it) {
            if (!it.key().startsWith(a)) continue;
            for (auto jt = m.begin(); jt != m.end(); ++jt)
                if (jt.key().startsWith(b) && jt.value() > 0) std::printf("%-40s %.2fx\n", what, it.value() / jt.value());
        }
    }

    QMap<QString, double> times;                    // by run name
    QMap<QString, QMap<QString, double>> counters;  // by counter name, then run name
};

} // namespace bench
