#pragma once

// Small text primitives of the SQL translator. Positions are 0-based; -1 means "not found".
//
// Searches come in two flavours:
//  - "upper" searches compare the upper-cased text with the needle exactly, so an upper-case needle is found
//    whatever the case of the text and a needle holding small letters is never found (what searching in an
//    upper-case copy of the text gives, without making the copy);
//  - "CI" searches and replacements ignore the case of both sides.
// Every routine clips its positions to the text and never reads outside it.

#include <QString>
#include <QStringView>
#include <initializer_list>

namespace sqltext {

// The text with its letters upper-cased (non-ASCII letters fold only to non-ASCII capitals).
QString upper(QStringView s);

// Concatenates the parts into one new text.
QString cat(std::initializer_list<QStringView> parts);

// View helpers that clip instead of failing.
inline QStringView leftOf(QStringView s, qsizetype n) {
    return s.first(qBound<qsizetype>(0, n, s.size()));
}
inline QStringView fromPos(QStringView s, qsizetype pos) {
    return s.sliced(qBound<qsizetype>(0, pos, s.size()));
}
inline QStringView midOf(QStringView s, qsizetype pos, qsizetype n) {
    const QStringView tail = fromPos(s, pos);
    return leftOf(tail, n);
}

// Removes characters <= ' ' at both ends (blanks and control characters).
QStringView trimmed(QStringView s);
inline QString trimmedStr(QStringView s) {
    return trimmed(s).toString();
}

qsizetype findExact(QStringView text, QStringView needle, qsizetype from = 0);
qsizetype findUpper(QStringView text, QStringView needle, qsizetype from = 0);
qsizetype findLastUpper(QStringView text, QStringView needle);
qsizetype findCI(QStringView text, QStringView needle, qsizetype from = 0);

inline bool containsExact(QStringView text, QStringView needle) {
    return findExact(text, needle) >= 0;
}
inline bool containsUpper(QStringView text, QStringView needle) {
    return findUpper(text, needle) >= 0;
}
bool startsWithUpper(QStringView text, QStringView needle);

// Replaces, left to right and without rescanning what was inserted. An empty needle changes nothing.
QString replaceAllCI(const QString& text, QStringView needle, QStringView replacement);
QString replaceFirstCI(const QString& text, QStringView needle, QStringView replacement);
QString replaceAllExact(const QString& text, QStringView needle, QStringView replacement);
// Replaces the text between from and to (to excluded).
QString replaceRange(QStringView text, qsizetype from, qsizetype to, QStringView replacement);

qsizetype countChar(QStringView text, QChar c);

// End (exclusive) of the balanced group that starts at "start": the text from there up to and including the
// first ")" at which the ")" seen equal the "(" seen and are at least one. When the parentheses never balance,
// the group runs to the end of the text and "complete" is false.
qsizetype balancedGroupEnd(QStringView text, qsizetype start, bool* complete = nullptr);
inline QStringView balancedGroup(QStringView text, qsizetype start, bool* complete = nullptr) {
    const qsizetype end = balancedGroupEnd(text, start, complete);
    return midOf(text, start, end - start);
}

} // namespace sqltext
