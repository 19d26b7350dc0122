// The translator's searches, which start from a vectorised search of one character of the needle, against a
// plain position-by-position search over random texts.
#include <gtest/gtest.h>

#include <QString>
#include <random>

#include "utilities/sql_text_search.h"

namespace {

// Upper-cases an ASCII character; a non-ASCII character is upper-cased only when its upper-case
// form is itself non-ASCII, otherwise it is returned as it was. So 'ç' folds to 'Ç' while 'a'
// folds to 'A'.
QChar fold(QChar c) {
    if (c.unicode() < 0x80) {
        return c.toUpper();
    }
    const QChar up = c.toUpper();
    return up.unicode() < 0x80 ? c : up;
}

// Reference search. An empty needle gives -1 and a negative start counts as 0. At each position
// the needle is compared as given against the text, with the text folded only when upper is set,
// so an upper search expects a needle that is already upper-case.
qsizetype plainFind(QStringView text, QStringView needle, qsizetype from, bool upper) {
    if (needle.isEmpty()) {
        return -1;
    }
    // The condition stops once fewer characters than the needle remain, so a start past the end
    // gives -1 without indexing.
    for (qsizetype i = qMax<qsizetype>(from, 0); i + needle.size() <= text.size(); ++i) {
        qsizetype j = 0;
        while (j < needle.size() && (upper ? fold(text[i + j]) : text[i + j]) == needle[j]) {
            ++j;
        }
        if (j == needle.size()) {
            return i;
        }
    }
    return -1;
}

} // namespace

TEST(SqlTextSearch, AgreesWithAPlainSearch) {
    // Case pairs, blanks, SQL punctuation, the quote and a non-ASCII pair, so that folding and the
    // characters the translator cares about all meet the searches.
    const QString alphabet = QStringLiteral("aAbBxXzZ (),'çÇ|");
    // A fixed seed makes every run of the test, and any failure, repeat exactly.
    std::mt19937 rng(7);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    auto randomText = [&](int maxLen) {
        QString s;
        // Lengths run from 0 to maxLen inclusive, so empty texts and empty needles both occur.
        for (int i = pick(maxLen + 1); i > 0; --i) {
            s += alphabet[pick(int(alphabet.size()))];
        }
        return s;
    };
    for (int run = 0; run < 20000; ++run) {
        const QString text = randomText(40);
        const QString needle = randomText(4);
        const QString upperNeedle = sqltext::upper(needle);
        // Start positions run from -1 to text.size(); a 3-character text gives a start in -1..3,
        // which covers negative and past-the-end starts.
        const qsizetype from = pick(int(text.size()) + 2) - 1;
        const auto trace = [&] { return (text + QStringLiteral(" / ") + needle).toStdString(); };
        // findExact is given the start clamped to 0, while the other searches get the raw value,
        // -1 included.
        ASSERT_EQ(sqltext::findExact(text, needle, qMax<qsizetype>(from, 0)), plainFind(text, needle, from, false))
            << trace();
        ASSERT_EQ(sqltext::findUpper(text, needle, from), plainFind(text, needle, from, true)) << trace();
        ASSERT_EQ(sqltext::findCI(text, needle, from), plainFind(text, upperNeedle, from, true)) << trace();
        qsizetype last = -1;
        // Each step resumes one past the last hit, so overlapping matches count: with text "   "
        // and needle "  " the hits are 0 and 1, and last ends as 1.
        for (qsizetype at = plainFind(text, needle, 0, true); at >= 0; at = plainFind(text, needle, at + 1, true)) {
            last = at;
        }
        ASSERT_EQ(sqltext::findLastUpper(text, needle), last) << trace();
    }
}

TEST(SqlTextSearch, ReplacementsDoNotRescanWhatTheyInsert) {
    // The inserted text is not searched again, so each two-blank run becomes exactly three blanks
    // rather than growing.
    EXPECT_EQ(sqltext::replaceAllCI(QStringLiteral("a  b  c"), u"  ", u"   "), QStringLiteral("a   b   c"));
    // "Sum" and "sUM" both match case-insensitively; the replacement "SUM SUM" holds the needle
    // but is not matched again.
    EXPECT_EQ(sqltext::replaceAllCI(QStringLiteral("xSum sUM"), u"sum", u"SUM SUM"),
              QStringLiteral("xSUM SUM SUM SUM"));
    EXPECT_EQ(sqltext::replaceFirstCI(QStringLiteral("aXa"), u"A", u""), QStringLiteral("Xa"));
    bool complete = true;
    // Starting at 0, the group runs through the ')' that balances the first '(' and stops before "
    // d".
    EXPECT_EQ(sqltext::balancedGroup(u"f(a(b)c) d", 0, &complete).toString(), QStringLiteral("f(a(b)c)"));
    EXPECT_TRUE(complete);
    // When no ')' balances, the rest of the text comes back and complete is cleared.
    EXPECT_EQ(sqltext::balancedGroup(u"f(a(b c", 0, &complete).toString(), QStringLiteral("f(a(b c"));
    EXPECT_FALSE(complete);
}
