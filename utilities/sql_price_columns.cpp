#include "utilities/sql_translator.h"

#include <iterator>

#include "utilities/sql_text_search.h"

using namespace sqltext;

namespace {

// The four price columns of PEC_ITEM_ESTOQUE, in the order they are rewritten.
constexpr QStringView kPriceColumns[] = {u"PRECO_PUBLICO_ATUAL", u"PRECO_GARANTIA", u"PRECO_ALTERNATIVO",
                                         u"PRECO_A_VISTA"};
constexpr QStringView kGarantia = u"PRECO_GARANTIA";

// The table alias written before the first ".<column>": the four characters before it, trimmed, dropping
// leading characters while a blank or "(" is left.
QString aliasBefore(const QString& text, qsizetype dot) {
    QString alias = trimmedStr(midOf(text, dot - 4, qMin<qsizetype>(dot, 4)));
    while (alias.contains(QLatin1Char(' ')) || alias.contains(QLatin1Char('('))) {
        alias.remove(0, 1);
    }
    return alias;
}

} // namespace

QString MontaSQLPreco(const QString& coluna, const QString& alias, int revenda) {
    const QString q = alias.isEmpty() ? QStringLiteral("PEC_ITEM_ESTOQUE.") : alias + QLatin1Char('.');
    QString s;
    s.reserve(420 + 3 * q.size() + 2 * coluna.size());
    s += QStringView(
        u" coalesce((select PRECO            from PEC_TABELA_PRECO_ITEM ZZY                 inner join PEC_PARAMETRO "
        u"PPZ on                           (PPZ.EMPRESA = ZZY.EMPRESA                        and PPZ.REVENDA = ");
    s += QString::number(revenda);
    s += QStringView(u"                       and PPZ.");
    s += coluna;
    s += QStringView(u" = ZZY.TABELA");
    s += QStringView(u")");
    s += QStringView(u"           where ZZY.EMPRESA      = ");
    s += q;
    s += QStringView(u"EMPRESA");
    s += QStringView(u"             and ZZY.ITEM_ESTOQUE = ");
    s += q;
    s += QStringView(u"ITEM_ESTOQUE),");
    s += q;
    s += coluna;
    s += QStringView(u") ");
    s += coluna;
    return s;
}

QString TrocaColunasPreco(const QString& sql, int revenda, bool parametros) {
    if (!containsExact(sql, u" PEC_ITEM_ESTOQUE")) {
        return sql; // nothing to rewrite, whatever the grouping holds
    }
    // The grouping after the last " GROUP BY" is kept aside and never rewritten.
    QString text = sql;
    QString grouping;
    const qsizetype group = findLastUpper(text, u" GROUP BY");
    if (group >= 0) {
        grouping = text.mid(group + 1);
        text.truncate(group + 1);
    }
    if (!containsExact(text, u" PEC_ITEM_ESTOQUE") || (text.contains(QLatin1Char(':')) && !parametros) ||
        containsExact(text, u" PEC_TABELA_PRECO_ITEM PTP ") || containsExact(text, u" PEC_TABELA_PRECO_ITEM ZZY ")) {
        return sql;
    }

    text = replaceAllExact(text, u"\n\r", u" ");
    text = replaceAllExact(text, u"\r\n", u" ");

    // Double blanks before a column; each round removes at least one blank.
    while (containsUpper(text, u"  PRECO_") &&
           (containsUpper(text, u"  PRECO_PUBLICO_ATUAL") || containsUpper(text, u"  PRECO_GARANTIA ") ||
            containsUpper(text, u"  PRECO_ALTERNATIVO ") || containsUpper(text, u"  PRECO_A_VISTA "))) {
        for (QStringView col : kPriceColumns) {
            text = replaceAllCI(text, cat({u"  ", col}), cat({u" ", col}));
        }
    }

    // Every step below works on texts holding the column's name, which no other column's step writes: a
    // column absent now is skipped.
    bool present[std::size(kPriceColumns)];
    for (std::size_t i = 0; i < std::size(kPriceColumns); ++i) {
        present[i] = containsUpper(text, kPriceColumns[i]);
    }

    // "coalesce(...) PRECO_GARANTIA" names an expression: the marker keeps it from reading as a bare column.
    for (std::size_t i = 0; i < std::size(kPriceColumns); ++i) {
        if (!present[i]) {
            continue;
        }
        const QStringView col = kPriceColumns[i];
        text = replaceAllCI(text, cat({u")", col}), cat({u") ", col}));
        text = replaceAllCI(text, cat({u") ", col}), cat({u") $$$", col}));
    }

    for (std::size_t i = 0; i < std::size(kPriceColumns); ++i) {
        if (!present[i]) {
            continue;
        }
        const QStringView col = kPriceColumns[i];
        const bool garantia = col == kGarantia;
        const QString dotted = cat({u".", col});
        const QString generated = cat({col, u"XXX"});
        const QString blankGenerated = cat({u" ", generated});

        // Qualified use: "<alias>.<column>".
        if (containsExact(text, garantia ? cat({dotted, u","}) : dotted)) {
            const QString alias = aliasBefore(text, findExact(text, dotted));
            const QString sub = MontaSQLPreco(col.toString(), alias, revenda);
            if (garantia) {
                text = replaceAllCI(text, cat({alias, dotted, u" "}), cat({sub, u"XXX "}));
                text = replaceAllCI(text, cat({alias, dotted, u","}), cat({sub, u"XXX,"}));
            } else {
                text = replaceAllCI(text, cat({alias, dotted}), cat({sub, u"XXX"}));
            }
        }

        // Bare use, unless it is the caller's alias written right after a rewritten qualified column.
        const qsizetype gen = findExact(text, blankGenerated);
        const QStringView follower = gen >= 0 ? trimmed(fromPos(text, gen + blankGenerated.size())) : QStringView();
        const QString bareBlank = cat({u" ", col, u" "});
        const QString bareComma = cat({u" ", col, u","});
        if ((containsExact(text, bareBlank) || containsExact(text, bareComma)) && !follower.startsWith(col)) {
            const QString sub = MontaSQLPreco(col.toString(), QString(), revenda);
            text = replaceAllCI(text, bareBlank, cat({sub, u"XXX "}));
            text = replaceAllCI(text, bareComma, cat({sub, u"XXX,"}));
        }

        // Generated aliases: kept where a list separator or FROM follows, dropped where the caller's alias
        // follows or the expression stands in a condition. Each round shortens the text, so the loop ends.
        qsizetype at;
        while ((at = findExact(text, blankGenerated)) >= 0) {
            const QStringView after = trimmed(fromPos(text, at + blankGenerated.size()));
            const bool keep = after.startsWith(QLatin1Char(',')) || startsWithUpper(after, u"FROM");
            text = replaceFirstCI(text, generated, keep ? col : QStringView());
        }
    }

    for (std::size_t i = 0; i < std::size(kPriceColumns); ++i) {
        if (present[i]) {
            text = replaceAllCI(text, cat({u") $$$", kPriceColumns[i]}), cat({u") ", kPriceColumns[i]}));
        }
    }
    return text + grouping;
}
