#include "updater/numeric_types.h"

#include "platform/rtl/exceptions.h"
#include "updater/database_kind.h"

namespace updater {

namespace {

struct Precision {
    int p = 0;
    bool hasScale = false;
    bool scaleEmpty = false; // "," without digits after it
    int s = 0;
};

int wholeNumber(const QString& text, const QString& group) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok)
        throw rtl::EConvertError(QStringLiteral("Precisão inválida em NUMERIC%1: '%2' não é um número inteiro")
                                     .arg(group.trimmed(), text.trimmed()));
    return v;
}

// p and s of a group "(p)" or "(p,s)" (blanks before "(" allowed).
Precision readGroup(const QString& group) {
    Precision out;
    const qsizetype open = group.indexOf(QLatin1Char('('));
    const qsizetype close = group.indexOf(QLatin1Char(')'), open);
    const QString inside = group.mid(open + 1, (close < 0 ? group.size() : close) - open - 1);
    const qsizetype comma = inside.indexOf(QLatin1Char(','));
    out.p = wholeNumber(comma < 0 ? inside : inside.left(comma), group);
    if (comma >= 0) {
        out.hasScale = true;
        const QString scale = inside.mid(comma + 1).trimmed();
        out.scaleEmpty = scale.isEmpty();
        if (!out.scaleEmpty) out.s = wholeNumber(scale, group);
    }
    return out;
}

enum class Target { Keep, SmallInt, Integer, Double };

// DB2 has no NUMERIC of its own in these scripts: whole numbers become SMALLINT or INTEGER, the rest DOUBLE,
// except wide whole numbers of a CREATE TABLE, which stay. Firebird only narrows NUMERIC(1..4) to SMALLINT.
Target mapNumeric(const Precision& n, int kind, bool createTable) {
    if (n.scaleEmpty) return Target::Keep;
    const bool db2 = kind == kDB2;
    if (n.s != 0) return db2 ? Target::Double : Target::Keep;
    if (n.p <= 4) return Target::SmallInt;
    if (n.p <= 9) return db2 ? Target::Integer : Target::Keep;
    return db2 && !createTable ? Target::Double : Target::Keep;
}

QString targetName(Target t) {
    switch (t) {
    case Target::SmallInt:
        return QStringLiteral("SMALLINT");
    case Target::Integer:
        return QStringLiteral("INTEGER");
    case Target::Double:
        return QStringLiteral("DOUBLE");
    case Target::Keep:
        break;
    }
    return {};
}

// Length of the group "(...)" that starts at `from` after optional blanks, up to and including its ")";
// 0 when no "(" follows. An unclosed group runs to the end of the text.
qsizetype groupLength(const QString& code, qsizetype from) {
    qsizetype i = from;
    while (i < code.size() && code[i] == QLatin1Char(' '))
        ++i;
    if (i >= code.size() || code[i] != QLatin1Char('(')) return 0;
    const qsizetype close = code.indexOf(QLatin1Char(')'), i);
    return (close < 0 ? code.size() : close + 1) - from;
}

bool isSeparator(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char(',') || c == QLatin1Char(';') || c == QLatin1Char('(');
}

QString convertCreateTable(const QString& text, int kind) {
    const QString code = maskLiterals(text);
    bool anySeparator = false;
    for (QChar c : code)
        if (isSeparator(c)) anySeparator = true;
    if (!anySeparator) return text;

    QString out, token;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isSeparator(code[i])) {
            token += text[i];
            continue;
        }
        const qsizetype len = token.trimmed() == QLatin1String("NUMERIC") ? groupLength(code, i) : 0;
        if (len == 0) {
            out += token;
            token = text[i];
            continue;
        }
        const QString group = text.mid(i, len);
        const Target t = mapNumeric(readGroup(group), kind, true);
        out += t == Target::Keep ? token + group : QLatin1Char(' ') + targetName(t);
        i += len;
        // The character after the group starts the next token whatever it is.
        token = i < text.size() ? QString(text[i]) : QString();
    }
    // The statement's own terminator is left out; any other last token is kept.
    if (token.trimmed() != QLatin1String(";")) out += token;
    return out;
}

} // namespace

QString ConverteNumericDB2(const QString& text) {
    return convertCreateTable(text, kDB2);
}
QString ConverteNumericFirebird(const QString& text) {
    return convertCreateTable(text, kInterbase);
}

void ConvertSingleNumeric(SqlText& command, int kind) {
    const QString word = QStringLiteral("NUMERIC");
    const qsizetype pos = command.indexOf(word, 0, Qt::CaseSensitive, SqlText::Match::Word);
    if (pos < 0) return;
    const qsizetype from = pos + word.size();
    const qsizetype len = groupLength(maskLiterals(command.text()), from);
    if (len == 0) return;
    const QString group = command.mid(from, len);
    const Target t = mapNumeric(readGroup(group), kind, false);
    if (t == Target::Keep) return;
    command.replaceAt(pos, word.size() + len, targetName(t));
}

QString ShortenDB2Name(const QString& name) {
    QString out = name;
    if (out.size() > 18) out.remove(QLatin1Char('_'));
    if (out.size() > 18) out = out.right(18);
    return out;
}

} // namespace updater
