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

}  // namespace

QString upper(QStringView s) { return upperNeedle(s); }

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
    if (needle.isEmpty() || from < 0 || from > text.size()) {
        return -1;
    }
    return text.indexOf(needle, from, Qt::CaseSensitive);
}

qsizetype findUpper(QStringView text, QStringView needle, qsizetype from) {
    const qsizetype n = needle.size();
    if (n == 0) {
        return -1;
    }
    if (from < 0) {
        from = 0;
    }
    const QChar* t = text.data();
    const QChar* nd = needle.data();
    const QChar first = nd[0];
    for (qsizetype i = from, last = text.size() - n; i <= last; ++i) {
        if (foldChar(t[i]) != first) {
            continue;
        }
        qsizetype j = 1;
        while (j < n && foldChar(t[i + j]) == nd[j]) {
            ++j;
        }
        if (j == n) {
            return i;
        }
    }
    return -1;
}

qsizetype findLastUpper(QStringView text, QStringView needle) {
    const qsizetype n = needle.size();
    if (n == 0) {
        return -1;
    }
    for (qsizetype i = text.size() - n; i >= 0; --i) {
        qsizetype j = 0;
        while (j < n && foldChar(text[i + j]) == needle[j]) {
            ++j;
        }
        if (j == n) {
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

qsizetype countChar(QStringView text, QChar c) { return text.count(c); }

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

QStringView firstWord(QStringView s) {
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    return blank < 0 ? s : s.first(blank);
}

}  // namespace sqltext
