#pragma once

// The bare-SQL side of the benchmarks that compare a module with the statements it ran.

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <iostream>
#include <map>
#include <vector>

#include "platform/data/firebird_parameters.h"

namespace bench {

// The replay counts a query's columns with the driver's record(), which runs a catalogue query for every scaled
// column; with BENCH_REPLAY_DESCRIBE=statement it reads the statement's own description instead, as the data
// layer does, so that the reference holds the statements' own cost only.
inline int ReplayColumns(const QSqlQuery& q) {
    static const bool fromStatement = qEnvironmentVariable("BENCH_REPLAY_DESCRIBE") == QLatin1String("statement");
    QSqlRecord rec;
    if (fromStatement && dal::FirebirdColumns(q, rec)) return rec.count();
    return q.record().count();
}

// Runs one statement with a bare QSqlQuery (prepared with its values when it has any) and reads every row of a
// query; the error text, empty when it ran.
inline QString ReplaySql(QSqlDatabase& db, const QString& text, const QVariantList& values = {}) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ok = false;
    if (values.isEmpty()) {
        ok = q.exec(text);
    } else {
        ok = q.prepare(text);
        for (const QVariant& v : values)
            q.addBindValue(v);
        ok = ok && q.exec();
    }
    if (!ok) return text + QStringLiteral(": ") + q.lastError().text();
    const int columns = ReplayColumns(q);
    while (q.isSelect() && q.next())
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
    return {};
}

// With BENCH_PROFILE_STATEMENTS set, the time the replay spent on each statement, its literals taken out so that
// the runs of one statement add up; Print writes the costliest to the error output. Run at two sizes, it shows
// which statement's cost per call grows with the data.
class StatementProfile {
public:
    StatementProfile() : on_(!qEnvironmentVariableIsEmpty("BENCH_PROFILE_STATEMENTS")) {}

    // Replays the statement as ReplaySql does, timing it when profiling.
    QString Replay(QSqlDatabase& db, const QString& text, const QVariantList& values = {}) {
        if (!on_) return ReplaySql(db, text, values);
        QElapsedTimer clock;
        clock.start();
        QString error = ReplaySql(db, text, values);
        static const QRegularExpression literals(QStringLiteral("'[^']*'|\\b\\d+(\\.\\d+)?\\b"));
        auto& [nanoseconds, calls] = spent_[QString(text).replace(literals, QStringLiteral("?"))];
        nanoseconds += clock.nsecsElapsed();
        ++calls;
        return error;
    }

    void Print(size_t top = 25) const {
        if (!on_) return;
        std::vector<std::pair<qint64, QString>> list;
        for (const auto& [text, spent] : spent_)
            list.emplace_back(spent.first, QStringLiteral("%1 calls, %2 us each: ")
                                                   .arg(spent.second)
                                                   .arg(spent.first / 1000 / std::max(spent.second, 1)) +
                                               text);
        std::sort(list.rbegin(), list.rend());
        for (size_t i = 0; i < list.size() && i < top; ++i)
            std::cerr << list[i].first / 1000000 << " ms  " << list[i].second.left(300).toStdString() << "\n";
    }

private:
    bool on_;
    std::map<QString, std::pair<qint64, int>> spent_;
};

} // namespace bench
