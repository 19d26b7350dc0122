#pragma once

// A console reporter that keeps each run's time and counters, so that a benchmark program can print the
// ratio of two runs made in the same process.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <string>
#include <utility>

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

// A size from the environment, or the default when it is unset or not above 0.
inline int EnvironmentSize(const char* name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// One ratio a program prints: "<what>" and the runs named a over the runs named b.
struct Comparison {
    const char* what;
    QString a, b;
};

// The main of a program comparing runs: builds the data (saying what and how long it took), runs the
// benchmarks and prints, under the heading, each comparison's ratio.
template <typename Build>
int RunComparing(int* argc, char** argv, const std::string& generating, Build&& build, const char* heading,
                 std::initializer_list<Comparison> comparisons) {
    benchmark::Initialize(argc, argv);
    std::cout << generating << "..." << std::endl;
    QElapsedTimer t;
    t.start();
    build();
    std::cout << "Generated in " << t.elapsed() << " ms" << std::endl;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%s\n", heading);
    for (const Comparison& c : comparisons)
        RatioReporter::Print(c.what, reporter.times, c.a, c.b);
    benchmark::Shutdown();
    return 0;
}

// The same with one comparison: the runs named a to the runs named b.
template <typename Build>
int RunComparing(int* argc, char** argv, const std::string& generating, Build&& build, const char* heading,
                 const char* what, const QString& a, const QString& b) {
    return RunComparing(argc, argv, generating, std::forward<Build>(build), heading, {{what, a, b}});
}

} // namespace bench
