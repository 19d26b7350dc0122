// SQL Server refuses an aggregate whose argument holds a sub-select ("SUM((select ...))"), which Oracle
// accepts. This pass moves each such correlated sub-select into a derived table joined to the outer query and
// lets the aggregate read its column VALOR.

#include <QStringList>

#include "utilities/sql_text_search.h"
#include "utilities/sql_translator_passes.h"

using namespace sqltext;

namespace {

struct Aggregate {
    QStringView name;
    QStringView marker; // stands in place of a name already dealt with
};
// In the order in which they are examined.
constexpr Aggregate kAggregates[] = {{u"MAX", u"SUBSTITUIMA"},
                                     {u"SUM", u"SUBSTITUISU"},
                                     {u"AVG", u"SUBSTITUIAV"},
                                     {u"MIN", u"SUBSTITUIMI"},
                                     {u"COUNT", u"SUBSTITUICO"}};
constexpr QStringView kPlaceholder = u" PONTO_DE_SUBSTITUICAO ";
constexpr qsizetype kMaxAliases = 15;

bool isBlank(QChar c) {
    return c.unicode() <= u' ';
}

QStringView trimmedLeft(QStringView s) {
    qsizetype b = 0;
    while (b < s.size() && isBlank(s[b])) {
        ++b;
    }
    return s.sliced(b);
}

// The text up to the first blank or comma.
QStringView wordBeforeComma(QStringView s) {
    qsizetype i = 0;
    while (i < s.size() && !isBlank(s[i]) && s[i] != QLatin1Char(',')) {
        ++i;
    }
    return s.first(i);
}

// The rest of an aggregate name: the trimmed text after its first occurrence.
bool restOf(QStringView t, QStringView name, QStringView& rest) {
    const qsizetype at = findUpper(t, name);
    if (at < 0) {
        return false;
    }
    rest = trimmed(t.sliced(at + name.size()));
    return true;
}

bool appliesToSubselect(QStringView rest) {
    if (!rest.startsWith(QLatin1Char('('))) {
        return false;
    }
    const qsizetype select = findUpper(rest, u"SELECT");
    if (select < 0) {
        return false;
    }
    const qsizetype close = rest.indexOf(QLatin1Char(')'));
    if (close < 0 || select < close) {
        return true;
    }
    const QStringView before = trimmed(rest.first(select));
    return countChar(before, QLatin1Char(')')) + 1 < countChar(before, QLatin1Char('(')) &&
           !containsUpper(before, u"FROM");
}

// The aliases of the tables in the FROM list of a sub-select, at most kMaxAliases of them.
QStringList tableAliases(const QString& s) {
    QStringList aliases;
    const qsizetype from = findUpper(s, u" FROM ");
    if (from < 0) {
        return aliases;
    }
    const qsizetype where = findUpper(s, u" WHERE ", from + 6);
    QString list = cat({trimmed(midOf(s, from + 6, where < 0 ? s.size() : where - from - 6)), u" "});
    static constexpr QStringView kJoins[] = {u"LEFT", u"RIGTH", u"INNER", u"FULL"};
    for (;;) {
        QStringView rest = trimmedLeft(list);
        if (rest.startsWith(QLatin1Char(','))) {
            rest = rest.sliced(1);
        }
        rest = trimmedLeft(rest);
        if (rest.isEmpty()) {
            break;
        }
        const QString first = upper(wordBeforeComma(rest));
        bool isJoin = false;
        for (QStringView j : kJoins) {
            isJoin = isJoin || first == j;
        }
        if (isJoin) {
            const qsizetype join = findUpper(rest, u"JOIN ");
            if (join < 0) {
                break;
            }
            QString entry = trimmedStr(rest.sliced(join + 5));
            entry = replaceFirstCI(entry, u" ON ", u" ");
            entry = replaceFirstCI(entry, u" ON(", u"(");
            const qsizetype open = entry.indexOf(QLatin1Char('('));
            if (open >= 0) {
                entry = replaceRange(entry, open, balancedGroupEnd(entry, open), u" ");
            }
            list = cat({trimmedLeft(entry), u" "});
            rest = list;
        }
        // The table name, then its alias: the text up to the next comma, or the next word.
        QStringView after = trimmedLeft(rest.sliced(wordBeforeComma(rest).size()));
        QStringView alias;
        if (after.startsWith(QLatin1Char(','))) {
            after = after.sliced(1);
        } else {
            alias = wordBeforeComma(after);
            after = after.sliced(alias.size());
        }
        if (aliases.size() < kMaxAliases) {
            aliases.append(alias.toString());
        }
        if (after.size() >= rest.size()) {
            break; // nothing was read: a malformed list
        }
        list = after.toString();
    }
    return aliases;
}

// The first qualifier of the WHERE conditions that names none of the sub-select's own tables.
QString outerAlias(const QString& s, const QStringList& aliases) {
    const qsizetype where = findUpper(s, u" WHERE ");
    if (where < 0) {
        return QString();
    }
    const QString w = replaceAllCI(cat({trimmed(s.sliced(where + 7)), u" "}), u" AND ", u" ");
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < w.size(); ++i) {
        const QChar c = w[i];
        if (c == QLatin1Char(' ') || c == QLatin1Char('=')) {
            runStart = i + 1;
        } else if (c == QLatin1Char('.')) {
            const QString qualifier = w.mid(runStart, i - runStart);
            if (!qualifier.isEmpty() && !aliases.contains(qualifier)) {
                return qualifier;
            }
            runStart = i + 1;
        }
    }
    return QString();
}

bool valueAggregates(QStringView e) {
    static constexpr QStringView kSigns[] = {u" MAX",         u" MIN",         u" SUM",         u" AVG",
                                             u" COUNT",       u"(MAX",         u"(MIN",         u"(SUM",
                                             u"(AVG",         u"(COUNT",       u" SUBSTITUIMA", u" SUBSTITUIMI",
                                             u" SUBSTITUISU", u" SUBSTITUIAV", u" SUBSTITUICO", u"(SUBSTITUIMA",
                                             u"(SUBSTITUIMI", u"(SUBSTITUISU", u"(SUBSTITUIAV", u"(SUBSTITUICO"};
    const QString spaced = cat({u" ", e});
    for (QStringView sign : kSigns) {
        if (containsUpper(spaced, sign)) {
            return true;
        }
    }
    return false;
}

// Writes the inner column k as "T<n>.<column>" where it stands after a blank or "=" in " " + condition.
QString rewriteInnerColumn(const QString& condition, const QString& k, int n) {
    const QString spaced = cat({u" ", condition});
    const qsizetype dot = k.lastIndexOf(QLatin1Char('.'));
    const QString column = dot >= 0 ? k.mid(dot + 1) : k;
    const QString renamed = QStringLiteral("T%1.%2").arg(n).arg(column);
    for (qsizetype at = findExact(spaced, k, 1); at >= 1; at = findExact(spaced, k, at + 1)) {
        if (spaced[at - 1] == QLatin1Char(' ') || spaced[at - 1] == QLatin1Char('=')) {
            return replaceRange(spaced, at, at + k.size(), renamed);
        }
    }
    return spaced;
}

// The last word of a trimmed text, upper-cased.
QString lastWord(QStringView s) {
    qsizetype start = s.size();
    while (start > 0 && !isBlank(s[start - 1])) {
        --start;
    }
    return upper(s.sliced(start));
}

// Drops a WHERE or AND that the removed correlations left dangling.
QString tidy(QString s) {
    s = trimmedStr(s);
    const QString last = lastWord(s);
    if (last == u"WHERE") {
        s.chop(5);
    } else if (last == u"AND") {
        s.chop(3);
    }
    s = trimmedStr(s);
    const qsizetype group = findUpper(s, u"GROUP");
    if (group > 0) {
        const QString before = lastWord(trimmed(QStringView(s).first(group)));
        if (before == u"WHERE" || before == u"AND") {
            qsizetype end = group;
            while (end > 0 && isBlank(s[end - 1])) {
                --end;
            }
            s.remove(end - before.size(), before.size());
        }
    }
    return s;
}

// Where the join of a derived table can follow the outer table: the searched text and what replaces it.
struct Place {
    QString searched;
    QString replacement;
};
struct Placement {
    const Place* place = nullptr;
    qsizetype at = -1;
};

// The place found first in the text (ignoring case).
template <std::size_t N> Placement firstPlace(QStringView text, const Place (&places)[N]) {
    Placement best;
    for (const Place& place : places) {
        const qsizetype at = findCI(text, place.searched);
        if (at >= 0 && (best.place == nullptr || at < best.at)) {
            best = {&place, at};
        }
    }
    return best;
}

// Rewrites the aggregate `a` whose argument holds a sub-select, with the rewrite number n.
QString rewrite(const QString& text, const Aggregate& a, int n) {
    QStringView rest;
    const qsizetype select = restOf(text, a.name, rest) ? findUpper(rest, u"SELECT") : -1;
    if (select < 0) {
        return replaceFirstCI(text, a.name, a.marker);
    }

    // 1-2. The sub-select, without its closing parenthesis, leaves a placeholder behind.
    qsizetype end = select;
    for (qsizetype open = 0, close = 0; end < rest.size(); ++end) {
        if (rest[end] == QLatin1Char('(')) {
            ++open;
        } else if (rest[end] == QLatin1Char(')') && ++close > open) {
            break;
        }
    }
    QString s = rest.sliced(select, end - select).toString();
    QString t = replaceFirstCI(text, s, kPlaceholder);

    // 3. The value expression gets the alias VALOR.
    const QStringView body = trimmed(QStringView(s).sliced(qMin<qsizetype>(6, s.size())));
    const qsizetype from = findUpper(body, u" FROM");
    QString value = from >= 0 ? body.first(from + 1).toString() : QString();
    if (value.contains(QLatin1Char('('))) {
        value = balancedGroup(body, 0).toString();
    }
    if (!value.isEmpty()) {
        s = replaceFirstCI(s, value, cat({value, u" VALOR "}));
    }

    // 4-5. Which qualifier of the conditions is the outer query's.
    const QString outer = outerAlias(s, tableAliases(s));
    const QString blankOuter = cat({u" ", outer, u"."});
    const QString eqOuter = cat({u"=", outer, u"."});
    const QString outerDot = cat({outer, u"."});

    // 6. Correlation conditions move from the sub-select's WHERE into the join condition.
    QString join;
    const qsizetype whereAt = findUpper(s, u" WHERE ");
    if (whereAt >= 0) {
        const QString where = cat({trimmed(QStringView(s).sliced(whereAt + 7)), u" "});
        qsizetype pos = 0;
        while (pos < where.size()) {
            const qsizetype andAt = findUpper(where, u"AND ", pos);
            const bool last = andAt < 0;
            const QStringView raw = QStringView(where).sliced(pos, (last ? where.size() : andAt) - pos);
            if (containsUpper(raw, u"SELECT")) {
                bool complete = false;
                const qsizetype balanced = balancedGroupEnd(where, pos, &complete);
                const qsizetype next = complete ? findUpper(where, u"AND ", balanced) : -1;
                if (next < 0) {
                    break;
                }
                pos = next + 4;
                continue;
            }
            pos = last ? where.size() : andAt + 4;
            const QString condition = trimmedStr(raw);
            const QString spaced = cat({u" ", condition});
            const qsizetype eq = condition.indexOf(QLatin1Char('='));
            if ((!containsExact(spaced, blankOuter) && !containsExact(spaced, eqOuter)) || eq < 0) {
                continue;
            }
            const qsizetype outerAt = findExact(condition, outerDot);
            const QString k =
                trimmedStr(eq < outerAt ? QStringView(condition).first(eq) : QStringView(condition).sliced(eq + 1));
            s = replaceFirstCI(s, last ? spaced : cat({raw, u"AND "}), u" ");
            const QString rewritten = rewriteInnerColumn(condition, k, n);
            join = join.isEmpty() ? rewritten : cat({join, u" and ", rewritten});
            const qsizetype distinct = findUpper(QStringView(s).first(qMin<qsizetype>(11, s.size())), u"DISTINCT");
            if (distinct >= 0) {
                s = cat({u"select distinct ", k, u",", QStringView(s).sliced(distinct + 8)});
            } else {
                s = cat({u"select ", k, u", ", QStringView(s).sliced(qMin<qsizetype>(6, s.size()))});
            }
            if (valueAggregates(value)) {
                s = containsUpper(s, u"GROUP") && containsUpper(s, u"BY") ? cat({s, u", ", k})
                                                                          : cat({trimmed(s), u" Group by ", k});
            }
        }
    }

    // 7-8. The derived table.
    const QString derived = cat({u" left outer join (", tidy(s), u") T", QString::number(n), u" on (", join, u")"});

    // 9. The aggregate reads T<n>.VALOR; the join follows the outer table in the FROM list, or the ON
    // condition of the outer table when it is a joined one.
    const qsizetype p = findUpper(t, kPlaceholder);
    if (p >= 0) {
        t = replaceRange(t, p, p + kPlaceholder.size(), QStringLiteral("T%1.VALOR").arg(n));
        QString part = t.mid(p);
        const QString needle = cat({u" ", outer, u" "});
        const qsizetype found = findUpper(part, needle);
        const qsizetype start = found >= 0 ? found + outer.size() + 2 : outer.size() + 1;
        const QStringView after = trimmed(fromPos(part, start));
        if (!startsWithUpper(after, u"ON")) {
            // The join goes after the first of " <O> ", " <O>" + CR and " <O>,"; one copy only, as a second
            // derived table T<n> would be refused. Texts with bare line feeds, or ending with the outer table,
            // would otherwise lose the join.
            const Place places[] = {
                {needle, cat({needle, derived})},
                {cat({u" ", outer, u"\r"}), cat({u" ", outer, u"\r", derived})},
                {cat({u" ", outer, u","}), cat({u" ", outer, derived, u","})},
            };
            auto place = [&part](const Placement& where) {
                part = replaceRange(part, where.at, where.at + where.place->searched.size(), where.place->replacement);
            };
            if (const Placement where = firstPlace(part, places); where.place != nullptr) {
                place(where);
            } else if (!outer.isEmpty()) {
                const Place lineFeed[] = {{cat({u" ", outer, u"\n"}), cat({u" ", outer, u"\n", derived})}};
                const QString tail = cat({u" ", outer});
                if (const Placement atLineFeed = firstPlace(part, lineFeed); atLineFeed.place != nullptr) {
                    place(atLineFeed);
                } else if (part.size() >= tail.size() && findCI(QStringView(part).last(tail.size()), tail) == 0) {
                    part += derived;
                }
            }
        } else {
            const qsizetype groupStart = after.data() - part.constData();
            const qsizetype groupEnd = balancedGroupEnd(part, groupStart);
            part = replaceRange(part, groupEnd, groupEnd, derived);
        }
        t = cat({QStringView(t).first(p), part});
    }

    // 10. This aggregate is done.
    return replaceFirstCI(t, a.name, a.marker);
}

} // namespace

namespace sqlserverpasses {

QString aggregateSubselects(const QString& sql) {
    QString t = sql;
    // Every rewrite moves one sub-select out of an aggregate, so there cannot be more rewrites than
    // sub-selects; the bound also ends the pass on texts that would otherwise keep matching.
    qsizetype maxRewrites = 0;
    for (qsizetype at = findUpper(t, u"SELECT"); at >= 0; at = findUpper(t, u"SELECT", at + 6)) {
        ++maxRewrites;
    }
    // A rewrite copies condition columns into the derived table; on texts built to nest that again and again
    // the growth stops here (no statement of the system comes near it).
    const qsizetype maxSize = 16 * sql.size() + 65536;
    int n = 0;
    bool marked = false;
    bool rewrote = true;
    while (rewrote) {
        rewrote = false;
        // Scan steps while an aggregate name is followed by a parenthesis. Each step either rewrites one
        // aggregate or replaces at least one name by its marker (a marker never spells a name).
        for (;;) {
            bool any = false;
            const Aggregate* chosen = nullptr;
            for (const Aggregate& a : kAggregates) {
                QStringView rest;
                if (!restOf(t, a.name, rest) || !rest.startsWith(QLatin1Char('('))) {
                    continue;
                }
                any = true;
                if (n < maxRewrites && t.size() <= maxSize && appliesToSubselect(rest)) {
                    chosen = &a;
                } else {
                    t = replaceFirstCI(t, a.name, a.marker);
                    marked = true;
                }
            }
            if (!any) {
                break;
            }
            if (chosen) {
                t = rewrite(t, *chosen, ++n);
                rewrote = true;
                marked = true;
            }
        }
        if (marked) {
            for (const Aggregate& a : kAggregates) {
                t = replaceAllCI(t, a.marker, a.name);
            }
        }
    }
    return t;
}

} // namespace sqlserverpasses
