#pragma once

// A console reporter that keeps each run's time and counters, so that a benchmark program can print the
// ratio of two runs made in the same process, and the runs that failed, so that it can end in error.

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QMap>
#include <QString>
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <iostream>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace bench {

// The error a run ended with (state.SkipWithError), if any. The run record names it error_occurred and
// error_message up to library version 1.7, skipped and skip_message after; a run skipped for any reason has
// no time to compare.
template <typename R>
std::optional<std::string> RunError(const R& r) {
    if constexpr (requires { r.error_occurred; }) {
        if (r.error_occurred) return r.error_message;
    } else {
        if (r.skipped != decltype(r.skipped){}) return r.skip_message;
    }
    return std::nullopt;
}

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (const std::optional<std::string> erro = RunError(r)) {
                failed.emplace_back(r.benchmark_name(), *erro);
                continue;  // its time and counters measure a run cut short
            }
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

    // For runs made in alternating rounds (names "<a>/round:<k>" and "<b>/round:<k>"): prints the median of the
    // rounds' ratios, with the lowest and highest, so that a drift of the machine during the program hits both
    // sides of a round alike.
    // Each ratio is multiplied by scale (to compare the time per row of two sizes, the smaller over the larger).
    static void PrintMedian(const char* what, const QMap<QString, double>& m, const QString& a, const QString& b,
                            int rounds, double scale = 1.0) {
        std::vector<double> ratios;
        double sumA = 0, sumB = 0;
        for (int k = 0; k < rounds; ++k) {
            const QString round = QStringLiteral("/round:%1/").arg(k);
            double x = 0, y = 0;
            for (auto it = m.begin(); it != m.end(); ++it) {
                if (it.key().startsWith(a + round)) x = it.value();
                if (it.key().startsWith(b + round)) y = it.value();
            }
            if (x > 0 && y > 0) {
                ratios.push_back(x / y * scale);
                sumA += x;
                sumB += y;
            }
        }
        if (ratios.empty()) return;
        std::sort(ratios.begin(), ratios.end());
        const size_t n = ratios.size();
        const double median = n % 2 ? ratios[n / 2] : (ratios[n / 2 - 1] + ratios[n / 2]) / 2;
        std::printf("%-40s %.2fx (median of %zu rounds, %.2f to %.2f; all together %.2fx)\n", what, median, n,
                    ratios.front(), ratios.back(), sumA / sumB * scale);
    }

    // Names each failed run on the error output; the program's exit status: 1 when a run failed, else 0.
    int Status() const {
        for (const auto& [nome, erro] : failed) std::cerr << "Failed: " << nome << ": " << erro << std::endl;
        return failed.empty() ? 0 : 1;
    }

    QMap<QString, double> times;                    // by run name, the runs that did not fail
    QMap<QString, QMap<QString, double>> counters;  // by counter name, then run name
    std::vector<std::pair<std::string, std::string>> failed;  // run name and error
};

// A size from the environment, or the default when it is unset or not above 0.
inline int EnvironmentSize(const char* name, int fallback) {
    const int v = qEnvironmentVariableIntValue(name);
    return v > 0 ? v : fallback;
}

// One ratio a program prints: "<what>" and the runs named a over the runs named b; with rounds, the median of
// the rounds registered by RegisterRounds. Scale multiplies the ratio (the rows of b over the rows of a, for a
// ratio of times per row).
struct Comparison {
    const char* what;
    QString a, b;
    int rounds = 0;
    double scale = 1.0;
};

// Registers the benchmarks of a group (a pair, or more) in alternating rounds ("<name>/round:<k>", each of the
// group in turn, round after round), so that what the machine does meanwhile falls on every one alike; configure
// sets up each (unit, time, iterations).
template <size_t N, typename Configure>
void RegisterRounds(const std::pair<const char*, void (*)(benchmark::State&)> (&group)[N], int rounds,
                    Configure&& configure) {
    for (int k = 0; k < rounds; ++k)
        for (const auto& [name, function] : group)
            configure(benchmark::RegisterBenchmark((std::string(name) + "/round:" + std::to_string(k)).c_str(),
                                                   function));
}

// The main of a program running benchmarks without comparing them: 1 when a run failed.
inline int RunReporting(int* argc, char** argv) {
    benchmark::Initialize(argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return reporter.Status();
}

// The main of a program comparing runs: builds the data (saying what and how long it took), runs the
// benchmarks and prints, under the heading, each comparison's ratio. The program ends with 1, no ratio of
// theirs printed, when a run failed, or when build returns false.
template <typename Build>
int RunComparing(int* argc, char** argv, const std::string& generating, Build&& build, const char* heading,
                 const std::vector<Comparison>& comparisons) {
    benchmark::Initialize(argc, argv);
    std::cout << generating << "..." << std::endl;
    QElapsedTimer t;
    t.start();
    if constexpr (std::is_same_v<std::invoke_result_t<Build>, bool>) {
        if (!build()) {
            benchmark::Shutdown();
            return 1;
        }
    } else {
        build();
    }
    std::cout << "Generated in " << t.elapsed() << " ms" << std::endl;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n%s\n", heading);
    for (const Comparison& c : comparisons) {
        if (c.rounds)
            RatioReporter::PrintMedian(c.what, reporter.times, c.a, c.b, c.rounds, c.scale);
        else
            RatioReporter::Print(c.what, reporter.times, c.a, c.b);
    }
    benchmark::Shutdown();
    return reporter.Status();
}

// The same with one comparison: the runs named a to the runs named b.
template <typename Build>
int RunComparing(int* argc, char** argv, const std::string& generating, Build&& build, const char* heading,
                 const char* what, const QString& a, const QString& b) {
    return RunComparing(argc, argv, generating, std::forward<Build>(build), heading, {{what, a, b}});
}

} // namespace bench
