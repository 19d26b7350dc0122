#include "utilities/sql_literal_mask.h"

namespace sqltext {

namespace {

// Private-use characters: no letter, digit, blank, control or SQL punctuation, and their own upper case.
constexpr char16_t kFirstDigit = 0xE000;
constexpr int kBase = 0xF8FF - 0xE000; // digits U+E000..U+F8FE
constexpr char16_t kFiller = 0xF8FF;
constexpr qsizetype kMaxLiterals = qsizetype(kBase) * kBase;

bool isDigit(char16_t c) {
    return c >= kFirstDigit && c < kFirstDigit + kBase;
}

bool isPrivateUse(char16_t c) {
    return c >= kFirstDigit && c <= kFiller;
}

qsizetype privateUseCount(QStringView s) {
    qsizetype n = 0;
    for (QChar c : s)
        n += isPrivateUse(c.unicode());
    return n;
}

} // namespace

LiteralMask::LiteralMask(const QString& sql, Blanks blanks) : sql_(sql) {
    const qsizetype n = sql.size();
    qsizetype quote = sql.indexOf(QLatin1Char('\''));
    if (quote < 0) {
        masked_ = sql;
        return;
    }
    masked_.reserve(n + 64);
    qsizetype copied = 0;
    while (quote >= 0 && qsizetype(literals_.size()) < kMaxLiterals) {
        // The end (exclusive) of the literal that opens here: after its closing quote, or the end of the text.
        qsizetype end = quote + 1;
        bool closed = false;
        while (end < n) {
            if (sql[end] == QLatin1Char('\'')) {
                if (end + 1 < n && sql[end + 1] == QLatin1Char('\'')) {
                    end += 2;
                    continue;
                }
                ++end;
                closed = true;
                break;
            }
            ++end;
        }
        if (!closed) {
            // A literal left open ends the text: the steps never see it, and it comes back after their result
            // with the blanks that stood before it, so nothing is rewritten in it or written after it.
            qsizetype from = quote;
            while (from > copied && sql[from - 1].unicode() <= u' ')
                --from;
            masked_.append(QStringView(sql).sliced(copied, from - copied));
            openTail_ = from;
            break;
        }
        masked_.append(QStringView(sql).sliced(copied, quote - copied));
        const qsizetype number = qsizetype(literals_.size());
        literals_.push_back({quote, masked_.size(), end - quote});
        // Quote, number, body, quote: as long as the literal when the body has two characters or more.
        masked_.append(QLatin1Char('\''));
        masked_.append(QChar(char16_t(kFirstDigit + number / kBase)));
        masked_.append(QChar(char16_t(kFirstDigit + number % kBase)));
        for (qsizetype i = quote + 1; i < end - 1; ++i)
            masked_.append(blanks == Blanks::Kept && sql[i] == QLatin1Char(' ') ? QChar(u' ') : QChar(kFiller));
        masked_.append(QLatin1Char('\''));
        literals_.back().size = masked_.size() - literals_.back().masked;
        copied = end;
        quote = end < n ? sql.indexOf(QLatin1Char('\''), end) : -1;
    }
    if (openTail_ < 0) masked_.append(QStringView(sql).sliced(copied));
    maskChars_ = privateUseCount(masked_);
}

bool LiteralMask::Restore(const QString& text, QString& out) const {
    const QStringView tail = openTail_ < 0 ? QStringView() : QStringView(sql_).sliced(openTail_);
    if (literals_.empty()) {
        out = text;
        if (!tail.isEmpty()) out.append(tail);
        return true;
    }
    out.clear();
    out.reserve(text.size() + 64);
    std::vector<bool> restored(literals_.size(), false);
    qsizetype found = 0;
    bool once = true;
    const QStringView t(text);
    const QStringView masked(masked_);
    const qsizetype n = t.size();
    qsizetype copied = 0;
    qsizetype at = t.indexOf(QLatin1Char('\''));
    while (at >= 0) {
        qsizetype next = at + 1;
        if (at + 2 < n && isDigit(t[at + 1].unicode()) && isDigit(t[at + 2].unicode())) {
            const qsizetype number =
                qsizetype(t[at + 1].unicode() - kFirstDigit) * kBase + (t[at + 2].unicode() - kFirstDigit);
            if (number < qsizetype(literals_.size())) {
                const Literal& l = literals_[size_t(number)];
                // The original's length: from its quote to the masked form's end, less the two number digits.
                const qsizetype originalSize = l.size - 2;
                if (t.sliced(at).startsWith(masked.sliced(l.masked, l.size))) {
                    out.append(t.sliced(copied, at - copied));
                    out.append(QStringView(sql_).sliced(l.original, originalSize));
                    copied = at + l.size;
                    next = copied;
                    once &= !restored[size_t(number)];
                    found += !restored[size_t(number)];
                    restored[size_t(number)] = true;
                }
            }
        }
        at = next < n ? t.indexOf(QLatin1Char('\''), next) : -1;
    }
    out.append(t.sliced(copied));
    out.append(tail);
    // Every value back exactly once, and no piece of a masked value left anywhere else.
    return once && found == qsizetype(literals_.size()) && privateUseCount(t) == maskChars_;
}

} // namespace sqltext
