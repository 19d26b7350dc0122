// Bounded randomized run of the translator over statements built from SQL fragments and mutations of real
// statements: it must always return, the same way twice, leave alone what it has no business touching and
// give back every quoted value as it was.
// PELMAR_FUZZ_SECONDS (default 3) bounds the run; PELMAR_FUZZ_SEED replays one.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>
#include <random>

#include "fuzz/quoted_literals.h"
#include "utilities/sql_translator.h"

namespace {

// Seed statements for mutation: joins, aggregates over sub-selects, concatenation, CR LF line
// breaks, a PEC_ITEM_ESTOQUE price query and the spelling RIGTH, each of which a translator pass
// reacts to.
const QStringList kStatements = {
    QStringLiteral("SELECT A.X FROM TA A LEFT JOIN TB B ON A.K = B.K WHERE A.Y = 1"),
    QStringLiteral("SELECT A.X, SUM(A.QTD * (SELECT P.PRECO FROM PRECO P WHERE P.ITEM = A.ITEM)) TOTAL FROM ITENS A "
                   "GROUP BY A.X"),
    QStringLiteral("SELECT A.NOME || ' - ' || A.CIDADE DESCR, SUBSTR(A.CEP, 1, 5) CEP FROM FAT_CLIENTE A"),
    QStringLiteral("SELECT E.ITEM_ESTOQUE, E.PRECO_A_VISTA, E.PRECO_GARANTIA, PRECO_PUBLICO_ATUAL FROM "
                   "PEC_ITEM_ESTOQUE E WHERE E.EMPRESA = :EMPRESA GROUP BY E.PRECO_ALTERNATIVO"),
    QStringLiteral("select a.k, max(nvl((select max(b.data) from tb b, tc c where b.k = a.k and c.k = b.k and "
                   "b.t in (select t from tt where x = 1)),0)) d\r\nfrom ta a inner join tz z on z.k = a.k\r\n"
                   "where a.y = 1 group by a.k"),
    QStringLiteral("SELECT COALESCE(A.X, '') || A.Y || (SELECT B.N FROM B WHERE B.K = A.K) || 'x y' FROM A "
                   "UNION SELECT CAST(1 AS NUMBER(10)) || CURRENT_DATE FROM DUAL"),
    QStringLiteral("SELECT DISTINCT COUNT((SELECT DISTINCT Q.Q FROM Q LEFT OUTER JOIN R ON(R.K = Q.K) WHERE "
                   "Q.K = O.K AND Q.Z = O.Z)) FROM O RIGTH JOIN P ON P.K = O.K FULL JOIN S ON S.K = P.K"),
};

// Pieces spliced in at random: keywords, join words, aggregate openings, operators, lone and
// doubled quotes, quoted values that hold keywords, both line-break orders, a parameter, the price
// column names, a non-ASCII letter, a tab and a control character.
const QStringList kFragments = {
    QStringLiteral(" SELECT "),
    QStringLiteral(" FROM "),
    QStringLiteral(" WHERE "),
    QStringLiteral(" AND "),
    QStringLiteral(" ON "),
    QStringLiteral(" ON("),
    QStringLiteral("LEFT JOIN "),
    QStringLiteral("INNER "),
    QStringLiteral("RIGTH "),
    QStringLiteral(" GROUP BY"),
    QStringLiteral("SUM("),
    QStringLiteral("MAX ("),
    QStringLiteral("COUNT(("),
    QStringLiteral("(SELECT "),
    QStringLiteral("||"),
    QStringLiteral("'"),
    QStringLiteral("''"),
    QStringLiteral("'MAX DATE || ON ('"),
    QStringLiteral("'SUM(x) LEFT JOIN, WHERE'"),
    QStringLiteral("("),
    QStringLiteral(")"),
    QStringLiteral(","),
    QStringLiteral("."),
    QStringLiteral("="),
    QStringLiteral(" "),
    QStringLiteral("\r\n"),
    QStringLiteral("\n\r"),
    QStringLiteral(":P"),
    QStringLiteral("COALESCE("),
    QStringLiteral("CAST("),
    QStringLiteral(" DISTINCT "),
    QStringLiteral(" PEC_ITEM_ESTOQUE "),
    QStringLiteral(".PRECO_GARANTIA,"),
    QStringLiteral(" PRECO_A_VISTA "),
    QStringLiteral("  PRECO_PUBLICO_ATUAL"),
    QStringLiteral(")PRECO_ALTERNATIVO"),
    QStringLiteral("XXX"),
    QStringLiteral("$$$"),
    QStringLiteral("SUBSTITUIMA"),
    QStringLiteral(" PONTO_DE_SUBSTITUICAO "),
    QStringLiteral("VALOR"),
    QStringLiteral(" SUBSTR("),
    QStringLiteral(" DATE)"),
    QStringLiteral("UNION"),
    QStringLiteral("A"),
    QStringLiteral("a."),
    QStringLiteral("T1"),
    QStringLiteral("ç"),
    QStringLiteral("\t"),
    QStringLiteral("\x01"),
};

// Produces one mutated statement per next() call from a single generator, so one seed always
// yields the same sequence of statements.
class Fuzzer {
public:
    explicit Fuzzer(quint32 seed) : rng_(seed) {}

    QString next() {
        // coin(3) is true two times in three, so about a third of the statements are built from an
        // empty string.
        QString s = coin(3) ? kStatements[pick(kStatements.size())] : QString();
        // Between 1 and 12 edits are made to each statement.
        const int edits = 1 + pick(12);
        for (int i = 0; i < edits; ++i) {
            // The position may equal s.size(), so edits can also happen at the end.
            const qsizetype at = pick(s.size() + 1);
            // Five equally likely choices: cases 0 and 1 insert a fragment, so fragments get two
            // chances in five; 2 deletes up to 11 characters; 3 copies a slice of up to 39
            // characters of the statement into itself; the default inserts one character.
            switch (pick(5)) {
            case 0:
            case 1:
                s.insert(at, kFragments[pick(kFragments.size())]);
                break;
            case 2:
                s.remove(at, pick(12));
                break;
            case 3:
                s.insert(at, s.mid(pick(s.size() + 1), pick(40)));
                break;
            default:
                // Character codes 1 through 0x17f: ASCII controls and letters, Latin-1 and Latin
                // Extended-A, never a zero character.
                s.insert(at, QChar(char16_t(1 + pick(0x17f))));
                break;
            }
        }
        return s;
    }

    // For n of 0 or 1 the result is 0 with no draw, which keeps the distribution bounds valid when
    // a string is empty.
    int pick(qsizetype n) { return n <= 1 ? 0 : int(std::uniform_int_distribution<qsizetype>(0, n - 1)(rng_)); }
    // True unless the draw is 0, so the chance is (oneIn - 1) / oneIn; coin(2) is an even toss.
    bool coin(int oneIn) { return pick(oneIn) != 0; }

private:
    std::mt19937 rng_;
};

// qEnvironmentVariableIntValue clears ok when the variable is unset or not an integer, and the
// fallback is used then.
int envInt(const char* name, int fallback) {
    bool ok = false;
    const int v = qEnvironmentVariableIntValue(name, &ok);
    return ok ? v : fallback;
}

} // namespace

TEST(TraduzSQLFuzz, AlwaysReturnsTheSameTextAndKeepsQuotedValues) {
    // Every failure message prints the seed, so that setting PELMAR_FUZZ_SEED to it replays the
    // same statements.
    const auto seed = quint32(envInt("PELMAR_FUZZ_SEED", 20240517));
    const qint64 budgetMs = qint64(envInt("PELMAR_FUZZ_SECONDS", 3)) * 1000;
    static const char* const kKinds[] = {"SQLSERVER", "ORACLE", "INTERBASE", "DB2"};
    Fuzzer fuzz(seed);
    QElapsedTimer timer;
    timer.start();
    int runs = 0;
    // The run is bounded by time, not count, so the number of statements varies with machine speed
    // while their order is fixed by the seed.
    while (timer.elapsed() < budgetMs) {
        const QString sql = fuzz.next();
        // Kind and flag come from the same generator as the statements, so they too repeat for a
        // seed.
        const QString kind = QString::fromLatin1(kKinds[fuzz.pick(4)]);
        const bool flag = fuzz.coin(2);
        QString once;
        QString twice;
        // Both translations sit inside one ASSERT_NO_THROW, so an exception in either one stops
        // the test with the offending statement.
        ASSERT_NO_THROW({
            once = TraduzSQL(sql, kind, 7, flag);
            twice = TraduzSQL(sql, kind, 7, flag);
        }) << "seed "
           << seed << " run " << runs << ": " << sql.toStdString();
        ASSERT_EQ(once, twice) << "seed " << seed << " run " << runs << ": " << sql.toStdString();
        // The quoted values of input and output, joined with '|', must match in order and content.
        ASSERT_EQ(QuotedLiterals(once).join(u'|').toStdString(), QuotedLiterals(sql).join(u'|').toStdString())
            << "seed " << seed << " run " << runs << " " << kind.toStdString() << ": " << sql.toStdString();
        // Outside SQLSERVER, only statements that contain " PEC_ITEM_ESTOQUE" may change; every
        // other statement must come back character for character.
        if (kind != u"SQLSERVER" && !sql.contains(u" PEC_ITEM_ESTOQUE")) {
            ASSERT_EQ(once, sql) << "seed " << seed << " run " << runs;
        }
        ++runs;
    }
    // Fewer than 101 statements inside the budget fails the test, so a very small
    // PELMAR_FUZZ_SECONDS can fail it.
    EXPECT_GT(runs, 100);
    // The count is written to the test report as the "runs" property.
    RecordProperty("runs", runs);
}
