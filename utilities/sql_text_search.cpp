#include "utilities/sql_text_search.h"

namespace sqltext {

namespace {

// Non-ASCII letters fold among themselves only, so an ASCII needle never matches a non-ASCII character.
inline QChar foldChar(QChar c) {
    const char16_t u = c.unicode();
    if (u < 0x80) {
        return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
    }
    const QChar up = c.toUpper();
    return up.unicode() < 0x80 ? c : up;
}

// Searches take their candidates from the library's vectorised search for one character of the needle, its
// anchor: the needle's rarest ASCII capital (blanks, punctuation and common letters start many false
// candidates in SQL texts), else its first character.

// Rank of each letter A..Z from the most (0) to the least frequent in the Portuguese names and SQL words of
// the statements: A E O S R I N D M U T C L P V G H Q B F Z J X K W Y.
constexpr int kRarity[26] = {0, 18, 11, 7,  1, 19, 15, 16, 5,  21, 23, 12, 8,
                             6, 2,  13, 17, 4, 3,  10, 9,  14, 24, 22, 25, 20};

struct Anchor {
    qsizetype index = 0;
    bool letter = false; // a capital, searched in both cases
};

Anchor anchorOf(QStringView needle) {
    Anchor a;
    int best = -1;
    for (qsizetype i = 0; i < needle.size(); ++i) {
        const char16_t c = needle[i].unicode();
        if (c >= u'A' && c <= u'Z' && kRarity[c - u'A'] > best) {
            best = kRarity[c - u'A'];
            a = {i, true};
        }
    }
    return a;
}

bool hasSmallAsciiLetter(QStringView needle) {
    for (QChar c : needle) {
        if (c.unicode() >= u'a' && c.unicode() <= u'z') {
            return true;
        }
    }
    return false;
}

inline bool matchesUpperAt(const QChar* t, QStringView needle) {
    for (qsizetype j = 0; j < needle.size(); ++j) {
        if (foldChar(t[j]) != needle[j]) {
            return false;
        }
    }
    return true;
}

QString upperNeedle(QStringView needle) {
    QString out(needle.size(), Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < needle.size(); ++i) {
        o[i] = foldChar(needle[i]);
    }
    return out;
}

template <typename Find>
QString replaceWith(const QString& text, QStringView needle, QStringView replacement, bool all, Find find) {
    if (needle.isEmpty()) {
        return text;
    }
    qsizetype at = find(QStringView(text), 0);
    if (at < 0) {
        return text;
    }
    QString out;
    out.reserve(text.size() + replacement.size() + 16);
    qsizetype copied = 0;
    while (at >= 0) {
        out.append(QStringView(text).sliced(copied, at - copied));
        out.append(replacement);
        copied = at + needle.size();
        if (!all) {
            break;
        }
        at = find(QStringView(text), copied);
    }
    out.append(QStringView(text).sliced(copied));
    return out;
}

} // namespace

QString upper(QStringView s) {
    return upperNeedle(s);
}

QString cat(std::initializer_list<QStringView> parts) {
    qsizetype n = 0;
    for (QStringView p : parts) {
        n += p.size();
    }
    QString out;
    out.reserve(n);
    for (QStringView p : parts) {
        out.append(p);
    }
    return out;
}

QStringView trimmed(QStringView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && s[b].unicode() <= u' ') {
        ++b;
    }
    while (e > b && s[e - 1].unicode() <= u' ') {
        --e;
    }
    return s.sliced(b, e - b);
}

qsizetype findExact(QStringView text, QStringView needle, qsizetype from) {
    if (needle.isEmpty() || from < 0 || needle.size() > text.size() - from) {
        return -1;
    }
    const Anchor a = anchorOf(needle);
    const QChar c = needle[a.index];
    const qsizetype last = text.size() - needle.size() + a.index; // last place the anchor can stand at
    for (qsizetype i = text.indexOf(c, from + a.index); i >= 0 && i <= last; i = text.indexOf(c, i + 1)) {
        if (text.sliced(i - a.index, needle.size()) == needle) {
            return i - a.index;
        }
    }
    return -1;
}

qsizetype findUpper(QStringView text, QStringView needle, qsizetype from) {
    if (needle.isEmpty() || needle.size() > text.size() || hasSmallAsciiLetter(needle)) {
        return -1; // the upper-cased text holds no small ASCII letter
    }
    from = qMax<qsizetype>(from, 0);
    const Anchor a = anchorOf(needle);
    const qsizetype last = text.size() - needle.size() + a.index;
    // A capital anchor is searched as capital and as small letter, taking the nearer each time.
    const QChar big = needle[a.index];
    if (big.unicode() >= 0x80) {
        // A non-ASCII first character may stand for several small letters: compare position by position.
        for (qsizetype i = from; i + needle.size() <= text.size(); ++i) {
            if (matchesUpperAt(text.data() + i, needle)) {
                return i;
            }
        }
        return -1;
    }
    const QChar small = a.letter ? QChar(char16_t(big.unicode() | 0x20)) : big;
    qsizetype nextBig = text.indexOf(big, from + a.index);
    qsizetype nextSmall = a.letter ? text.indexOf(small, from + a.index) : -1;
    for (;;) {
        qsizetype i;
        if (nextBig >= 0 && (nextSmall < 0 || nextBig < nextSmall)) {
            i = nextBig;
            nextBig = text.indexOf(big, i + 1);
        } else if (nextSmall >= 0) {
            i = nextSmall;
            nextSmall = text.indexOf(small, i + 1);
        } else {
            return -1;
        }
        if (i > last) {
            return -1;
        }
        if (matchesUpperAt(text.data() + i - a.index, needle)) {
            return i - a.index;
        }
    }
}

qsizetype findLastUpper(QStringView text, QStringView needle) {
    if (needle.isEmpty() || needle.size() > text.size() || hasSmallAsciiLetter(needle)) {
        return -1;
    }
    for (qsizetype i = text.size() - needle.size(); i >= 0; --i) {
        if (matchesUpperAt(text.data() + i, needle)) {
            return i;
        }
    }
    return -1;
}

qsizetype findCI(QStringView text, QStringView needle, qsizetype from) {
    return findUpper(text, upperNeedle(needle), from);
}

bool startsWithUpper(QStringView text, QStringView needle) {
    if (needle.size() > text.size()) {
        return false;
    }
    for (qsizetype i = 0; i < needle.size(); ++i) {
        if (foldChar(text[i]) != needle[i]) {
            return false;
        }
    }
    return true;
}

QString replaceAllCI(const QString& text, QStringView needle, QStringView replacement) {
    const QString up = upperNeedle(needle);
    return replaceWith(text, needle, replacement, true,
                       [&up](QStringView t, qsizetype from) { return findUpper(t, up, from); });
}

QString replaceFirstCI(const QString& text, QStringView needle, QStringView replacement) {
    const QString up = upperNeedle(needle);
    return replaceWith(text, needle, replacement, false,
                       [&up](QStringView t, qsizetype from) { return findUpper(t, up, from); });
}

QString replaceAllExact(const QString& text, QStringView needle, QStringView replacement) {
    return replaceWith(text, needle, replacement, true,
                       [needle](QStringView t, qsizetype from) { return findExact(t, needle, from); });
}

QString replaceRange(QStringView text, qsizetype from, qsizetype to, QStringView replacement) {
    from = qBound<qsizetype>(0, from, text.size());
    to = qBound<qsizetype>(from, to, text.size());
    QString out;
    out.reserve(text.size() - (to - from) + replacement.size());
    out.append(text.first(from));
    out.append(replacement);
    out.append(text.sliced(to));
    return out;
}

qsizetype countChar(QStringView text, QChar c) {
    return text.count(c);
}

qsizetype balancedGroupEnd(QStringView text, qsizetype start, bool* complete) {
    start = qBound<qsizetype>(0, start, text.size());
    qsizetype open = 0;
    qsizetype close = 0;
    for (qsizetype i = start; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c == u'(') {
            ++open;
        } else if (c == u')') {
            ++close;
            if (close == open) {
                if (complete) {
                    *complete = true;
                }
                return i + 1;
            }
        }
    }
    if (complete) {
        *complete = false;
    }
    return text.size();
}

} // namespace sqltext
