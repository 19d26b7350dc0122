// SQL Server concatenates with "+", which adds numbers instead of joining them: every operand of "||" that is
// not already text is cast to varchar(1000). The renames pass then turns "||" into "+".

#include "utilities/sql_text_search.h"
#include "utilities/sql_translator_passes.h"

using namespace sqltext;

namespace {

constexpr QStringView kAsVarchar = u" as varchar(1000))";

// End (exclusive) of the quoted literal at the start of the text; a doubled quote stays inside the literal.
qsizetype literalEnd(QStringView s) {
    for (qsizetype i = 1; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\'')) {
            if (i + 1 < s.size() && s[i + 1] == QLatin1Char('\'')) {
                ++i;
                continue;
            }
            return i + 1;
        }
    }
    return s.size();
}

// The last operand, after the last "||", with the rest of the statement in `rest`.
void lastOperand(QString& out, QString& rest) {
    if (startsWithUpper(trimmed(rest), u"COALESCE") || rest.startsWith(QLatin1Char('('))) {
        const QString group = balancedGroup(rest, 0).toString();
        out += cat({u"cast (", group, kAsVarchar, u" "});
        rest = trimmedStr(replaceFirstCI(rest, group, u""));
        return;
    }
    const qsizetype comma = rest.indexOf(QLatin1Char(','));
    if (comma >= 0 && containsUpper(QStringView(rest).first(comma), u"CAST")) {
        out += QStringView(rest).first(comma);
        rest = rest.mid(comma);
        return;
    }
    const qsizetype blank = rest.indexOf(QLatin1Char(' '));
    const qsizetype paren = rest.indexOf(QLatin1Char(')'));
    if (paren >= 0 && (blank < 0 || paren < blank)) {
        out += cat({u"cast(", QStringView(rest).first(paren), kAsVarchar});
        rest = rest.mid(paren);
    } else if (rest.startsWith(QLatin1Char('\''))) {
        const qsizetype end = literalEnd(rest);
        out += cat({u"cast(", QStringView(rest).first(end), kAsVarchar});
        rest = trimmedStr(QStringView(rest).sliced(end));
    } else if (blank < 0) {
        out += cat({u"cast(", rest, kAsVarchar});
        rest.clear();
    } else {
        out += cat({u"cast(", QStringView(rest).first(blank), kAsVarchar});
        rest = trimmedStr(QStringView(rest).sliced(blank));
    }
}

// A right-hand word that is not text already is cast.
bool needsCast(const QString& out, QStringView word, bool quoteFree) {
    return out.endsWith(u"||") && !containsUpper(word, u"CAST") && !containsUpper(word, u"CASE") && quoteFree;
}

// Copies the words of the part before a "||" to `out` while the part holds a blank; what is left is the
// operand before the "||".
void copyWords(QString& out, QString& part) {
    bool firedBefore = false;
    qsizetype blank;
    while ((blank = part.indexOf(QLatin1Char(' '))) >= 0) {
        // A part that closes more parentheses than it opens ends a nested expression: when no blank of it
        // stands where the parentheses balance, all of it is one operand.
        const QStringView after = QStringView(part).sliced(blank + 1);
        const qsizetype closes = countChar(after, QLatin1Char(')'));
        const bool fires = closes > countChar(after, QLatin1Char('(')) && closes > 1 &&
                           part.endsWith(QLatin1Char(')')) && !part.contains(QLatin1Char(',')) &&
                           !containsUpper(part, u"UNION") && !firedBefore;
        if (fires) {
            qsizetype open = 0;
            qsizetype close = 0;
            bool found = false;
            for (qsizetype i = part.size() - 1; i >= 0 && !found; --i) {
                const QChar c = part[i];
                if (c == QLatin1Char(')')) {
                    ++close;
                } else if (c == QLatin1Char('(')) {
                    ++open;
                } else if (c == QLatin1Char(' ') && open == close) {
                    found = true;
                }
            }
            if (!found) {
                return;
            }
        }
        firedBefore = fires;

        const QStringView head = trimmed(part);
        const bool coalesce = startsWithUpper(head, u"COALESCE");
        if (coalesce) {
            bool complete = false;
            const QString group = balancedGroup(head, 0, &complete).toString();
            if (complete) {
                out += group;
                part = replaceFirstCI(part, group, u"");
                continue;
            }
        }
        const QStringView word = QStringView(part).first(blank + 1);
        const bool quoteFree = coalesce ? countChar(part, QLatin1Char('\'')) != 1 : !word.contains(QLatin1Char('\''));
        if (needsCast(out, word, quoteFree)) {
            if (word.size() >= 2 && word[word.size() - 2] == QLatin1Char(')')) {
                out += cat({u" cast(", word.chopped(2), kAsVarchar, u") "});
            } else {
                out += cat({u" cast(", word, kAsVarchar, u" "});
            }
        } else {
            out += word;
        }
        part.remove(0, blank + 1);
    }
}

// The operand before a "||".
void operandBefore(QString& out, const QString& part) {
    const QString spaced = cat({u" ", part});
    if (part.isEmpty() || containsUpper(part, u"CAST") || containsUpper(spaced, u" CHAR") ||
        containsUpper(spaced, u" VARCHAR")) {
        out += cat({part, u"||"});
        return;
    }
    const qsizetype paren = part.indexOf(QLatin1Char('('));
    if (paren >= 0) {
        out +=
            cat({QStringView(part).first(paren + 1), u"cast(", QStringView(part).sliced(paren + 1), kAsVarchar, u"||"});
    } else if (countChar(part, QLatin1Char('\'')) == 1) {
        out += cat({part, u"||"}); // the closing quote of a literal that held blanks
    } else {
        out += cat({u"cast(", part, kAsVarchar, u"||"});
    }
}

} // namespace

namespace sqlserverpasses {

QString concatenation(const QString& sql) {
    if (!sql.contains(u"||")) {
        return sql;
    }
    QString out;
    QString rest = sql;
    // Each round consumes one "||" of the rest.
    for (;;) {
        const qsizetype bars = rest.indexOf(u"||");
        if (bars < 0) {
            lastOperand(out, rest);
            break;
        }
        QString part = trimmedStr(QStringView(rest).first(bars));
        while (part.contains(u"( ")) {
            part.replace(QStringLiteral("( "), QStringLiteral("("));
        }
        rest = trimmedStr(QStringView(rest).sliced(bars + 2));
        copyWords(out, part);
        operandBefore(out, part);
    }
    return out + rest;
}

} // namespace sqlserverpasses
