#pragma once

// The quoted literals of a SQL text, sorted: a literal runs from a quote to the next quote that is not
// doubled, or to the end of the text when it is left open. The translator's invariant: the same multiset
// before and after translation.

#include <QString>
#include <QStringList>

inline QStringList QuotedLiterals(const QString& sql) {
    QStringList out;
    qsizetype i = sql.indexOf(QLatin1Char('\''));
    while (i >= 0) {
        qsizetype j = i + 1;
        while (j < sql.size()) {
            if (sql[j] == QLatin1Char('\'')) {
                if (j + 1 < sql.size() && sql[j + 1] == QLatin1Char('\'')) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            ++j;
        }
        out << sql.mid(i, j - i);
        i = sql.indexOf(QLatin1Char('\''), j);
    }
    out.sort();
    return out;
}
