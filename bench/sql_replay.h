#pragma once

// The bare-SQL side of the benchmarks that compare a module with the statements it ran.

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariantList>
#include <benchmark/benchmark.h>

namespace bench {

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
    const int columns = q.record().count();
    while (q.isSelect() && q.next())
        for (int i = 0; i < columns; ++i)
            benchmark::DoNotOptimize(q.value(i));
    return {};
}

} // namespace bench
