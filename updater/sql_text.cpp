/*
 * Searches and rewrites SQL text while ignoring what sits inside single-quoted literals. SqlText
 * keeps the text and a masked copy of the same length, so a position found in the copy is valid in
 * the text. Every edit goes through setText, which builds a new mask.
 */
#include "updater/sql_text.h"

namespace updater {

namespace {
// Neither a letter, digit, "_" nor "$", so masked literal content never matches a word pattern and
// never counts as a touching word character.
constexpr QChar kLiteralPlaceholder(0x0001);
}

bool isSqlWordChar(QChar c) {
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QString maskLiterals(const QString& text) {
    QString code = text;
    bool inLiteral = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        if (code[i] == QLatin1Char('\'')) {
            inLiteral = !inLiteral; // a doubled quote closes and reopens: its halves stay masked around it
        } else if (inLiteral) {
            // Replacing one character with one keeps the mask the same length as the text.
            code[i] = kLiteralPlaceholder;
        }
    }
    return code;
}

QString upperCaseOutsideLiterals(const QString& text) {
    QString out = text;
    const QString code = maskLiterals(text);
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = code[i];
        // The test reads the masked character, so letters inside literals are never changed: "x =
        // 'ab'" becomes "X = 'ab'".
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) out[i] = QChar(c.unicode() - 'a' + 'A');
    }
    return out;
}

SqlText::SqlText(const QString& text) {
    setText(text);
}

void SqlText::setText(const QString& text) {
    text_ = text;
    code_ = maskLiterals(text);
}

bool SqlText::wordEdgesFree(qsizetype pos, const QString& pattern) const {
    if (pattern.isEmpty()) return true;
    // For example, "INT" found inside "POINT" is rejected because the "O" before it is a word
    // character.
    if (isSqlWordChar(pattern.front()) && pos > 0 && isSqlWordChar(code_[pos - 1])) return false;
    const qsizetype end = pos + pattern.size();
    if (isSqlWordChar(pattern.back()) && end < code_.size() && isSqlWordChar(code_[end])) return false;
    return true;
}

qsizetype SqlText::indexOf(const QString& pattern, qsizetype from, Qt::CaseSensitivity cs, Match match) const {
    if (pattern.isEmpty()) return -1;
    // The search goes on from the next position, so a rejected candidate does not hide a valid
    // match that overlaps it.
    for (qsizetype pos = code_.indexOf(pattern, from, cs); pos >= 0; pos = code_.indexOf(pattern, pos + 1, cs)) {
        if (match == Match::Substring || wordEdgesFree(pos, pattern)) return pos;
    }
    return -1;
}

bool SqlText::containsAll(std::initializer_list<const char*> patterns) const {
    for (const char* p : patterns)
        if (!contains(QString::fromLatin1(p))) return false;
    return true;
}

bool SqlText::containsAny(std::initializer_list<const char*> patterns) const {
    for (const char* p : patterns)
        if (contains(QString::fromLatin1(p))) return true;
    return false;
}

void SqlText::replaceAt(qsizetype pos, qsizetype length, const QString& to) {
    QString t = text_;
    t.replace(pos, length, to);
    setText(t);
}

bool SqlText::replaceFirst(const QString& from, const QString& to, Qt::CaseSensitivity cs, Match match) {
    const qsizetype pos = indexOf(from, 0, cs, match);
    if (pos < 0) return false;
    replaceAt(pos, from.size(), to);
    return true;
}

int SqlText::replaceAll(const QString& from, const QString& to, Qt::CaseSensitivity cs, Match match) {
    // Matches are found on the text as it was, left to right, so a replacement is never searched again.
    QString result;
    qsizetype last = 0;
    int count = 0;
    // The search resumes past the replaced span of the old text: replacing "A" with "AA" in "A A"
    // gives "AA AA" and returns 2.
    for (qsizetype pos = indexOf(from, 0, cs, match); pos >= 0; pos = indexOf(from, last, cs, match)) {
        result += QStringView(text_).mid(last, pos - last);
        result += to;
        last = pos + from.size();
        ++count;
    }
    // With no match, the text and mask stay as they were.
    if (count == 0) return 0;
    result += QStringView(text_).mid(last);
    setText(result);
    return count;
}

QString SqlText::after(const QString& pattern, Qt::CaseSensitivity cs) const {
    const qsizetype pos = indexOf(pattern, 0, cs);
    return pos < 0 ? QString() : text_.mid(pos + pattern.size());
}

} // namespace updater
