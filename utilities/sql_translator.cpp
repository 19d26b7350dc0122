#include "utilities/sql_translator.h"

#include "utilities/sql_literal_mask.h"
#include "utilities/sql_text_search.h"
#include "utilities/sql_translator_passes.h"

using namespace sqltext;

QString TraduzSQL(const QString& sql, const QString& bancoDados, int revenda, bool parametros) {
    // The steps search the text for words, blanks, parentheses and quotes; a quoted value is data, so no step
    // may read or rewrite it: the values are masked before the steps and put back as they were after them.
    // A step that takes a text it cannot make sense of may still cut a value apart, drop or repeat it (a
    // value glued to a price column read as its table alias, say); its result is then not used.
    const LiteralMask literals(sql);
    QString s = TrocaColunasPreco(literals.Masked(), revenda, parametros);
    QString out;
    if (!literals.Restore(s, out)) {
        s = literals.Masked();
        out = sql;
    }
    if (upper(bancoDados) != u"SQLSERVER") return out;
    if (literals.Restore(sqlserverpasses::all(s), out)) return out;
    // Once more with each value as one word; should a value still not come back intact, the text keeps only
    // the price rewrite.
    const LiteralMask words(sql, LiteralMask::Blanks::Masked);
    QString w = TrocaColunasPreco(words.Masked(), revenda, parametros);
    if (words.Restore(w, out) && words.Restore(sqlserverpasses::all(w), out)) return out;
    literals.Restore(trimmedStr(s), out);
    return out;
}

namespace sqlserverpasses {

QString all(QString s) {
    s = aggregateSpacing(s);
    s = joinConditions(s);
    s = aggregateSubselects(s);
    s = lineFeeds(s);
    s = concatenation(s);
    s = renames(s);
    return trimmedStr(s);
}

QString aggregateSpacing(const QString& sql) {
    // SQL Server accepts no blank between an aggregate name and its parenthesis. The searched texts are
    // " NAME " and ",NAME " for the five names.
    static constexpr QStringView kNames[] = {u"SUM ", u"COUNT ", u"MIN ", u"MAX ", u"AVG "};
    auto anyLeft = [](QStringView s) {
        for (qsizetype i = 0; i + 1 < s.size(); ++i) {
            const char16_t next = s[i + 1].unicode() & ~0x20; // the name's first letter, either case
            if ((s[i] == QLatin1Char(' ') || s[i] == QLatin1Char(',')) &&
                (next == u'S' || next == u'C' || next == u'M' || next == u'A')) {
                for (QStringView n : kNames) {
                    if (startsWithUpper(s.sliced(i + 1), n)) {
                        return true;
                    }
                }
            }
        }
        return false;
    };
    QString s = sql;
    // Every round removes at least one blank, so the loop ends.
    while (anyLeft(s)) {
        for (QStringView n : kNames) {
            s = replaceAllCI(s, cat({u" ", n}), cat({u" ", n.chopped(1)}));
            s = replaceAllCI(s, cat({u",", n}), cat({u",", n.chopped(1)}));
        }
    }
    return s;
}

QString joinConditions(const QString& sql) {
    static constexpr QStringView kEnds[] = {u"LEFT", u"RIGTH", u"INNER", u"FULL", u"WHERE"};
    QString out;
    QString rest = sql;
    qsizetype on;
    // Each round consumes the first " ON " of the rest, so the loop ends.
    while ((on = findUpper(rest, u" ON ")) >= 0) {
        out += trimmed(leftOf(rest, on + 4));
        rest = trimmedStr(fromPos(rest, on + 4));
        if (rest.startsWith(QLatin1Char('('))) {
            continue;
        }
        rest.prepend(QStringLiteral(" ("));
        qsizetype end = findExact(rest, u",");
        for (QStringView word : kEnds) {
            const qsizetype at = findUpper(rest, word);
            if (at >= 0 && (end < 0 || at < end)) {
                end = at;
            }
        }
        if (end < 0) {
            rest += QStringLiteral(") ");
        } else {
            out += QLatin1Char(' ');
            out += trimmed(leftOf(rest, end));
            out += QStringLiteral(") ");
            rest = trimmedStr(fromPos(rest, end));
        }
    }
    return out + rest;
}

QString lineFeeds(const QString& sql) {
    if (!sql.contains(QLatin1Char('\n'))) {
        return sql;
    }
    QString s = sql;
    return s.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QString renames(const QString& sql) {
    // Each rename names the key that its searched text holds; the key is checked once, where its group of
    // renames starts, and a group whose key is absent is skipped (it could replace nothing).
    struct Rename {
        QStringView key;
        QStringView from;
        QStringView to;
    };
    static constexpr Rename kRenames[] = {
        {u"DATE", u" DATE ", u" DATETIME "},
        {u"DATE", u" DATE)", u" DATETIME)"},
        {u"DATE", u"CURRENT_DATE", u"CURRENT_TIMESTAMP"},
        {u"NUMBER", u" NUMBER ", u" NUMERIC "},
        {u"NUMBER", u" NUMBER)", u" NUMERIC)"},
        {u"NUMBER", u" NUMBER(", u" NUMERIC("},
        {u"SUBSTR", u" SUBSTR(", u" SUBSTRING( "},
        {u"SUBSTR", u" SUBSTR ", u" SUBSTRING  "},
        {u"SUBSTR", u"(SUBSTR(", u"(SUBSTRING("},
        {u"SUBSTR", u"(SUBSTR ", u"(SUBSTRING "},
        {u"SUBSTR", u"||SUBSTR ", u"||SUBSTRING "},
        {u"SUBSTR", u"||SUBSTR(", u"||SUBSTRING("},
        {u"SUBSTR", u"+SUBSTR ", u"+SUBSTRING "},
        {u"SUBSTR", u"+SUBSTR(", u"+SUBSTRING("},
        {u"||", u"||", u"+"},
    };
    QString s = sql;
    QStringView group;
    bool present = false;
    for (const Rename& r : kRenames) {
        if (r.key != group) {
            group = r.key;
            present = containsUpper(s, group);
        }
        if (present) {
            s = replaceAllCI(s, r.from, r.to);
        }
    }
    return trimmedStr(s);
}

} // namespace sqlserverpasses
