// The SQL dialect translator: the worked statements, the behaviours at the edges, one case per row.
#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include "utilities/sql_translator.h"

namespace {

// Reads TEST_SOURCE_DIR/golden/<name> as UTF-8 and trims it, so a trailing newline in the file
// does not matter. A missing file records a non-fatal failure and yields an empty string, and the
// cases that use it then compare against that empty string.
QString golden(const QString& name) {
    QFile f(QStringLiteral(TEST_SOURCE_DIR "/golden/") + name);
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing golden file " << name.toStdString();
        return QString();
    }
    return QString::fromUtf8(f.readAll()).trimmed();
}

// Builds the expected price expression with MontaSQLPreco and the same 7 that expectCases passes
// to TraduzSQL, so the expectations follow whatever that function produces for a column and alias.
QString sub(const char* column, const char* alias) {
    return MontaSQLPreco(QString::fromLatin1(column), QString::fromLatin1(alias), 7);
}

// One table row: what labels a failure, kind is the dialect name as TraduzSQL receives it, and
// parametros is its fourth argument.
struct Case {
    const char* what;
    QString sql;
    const char* kind;
    bool parametros;
    QString expected;
};

// Each case is translated twice; the texts are compared as std::string so a failure prints
// readable SQL.
void expectCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const QString out = TraduzSQL(c.sql, QString::fromLatin1(c.kind), 7, c.parametros);
        EXPECT_EQ(out.toStdString(), c.expected.toStdString()) << c.what;
        // A pure function: the same call gives the same text (the rewrite number restarts at 1).
        EXPECT_EQ(TraduzSQL(c.sql, QString::fromLatin1(c.kind), 7, c.parametros), out) << c.what;
    }
}

} // namespace

TEST(TraduzSQL, WorkedStatements) {
    const QString priceIn = QStringLiteral("SELECT E.ITEM_ESTOQUE, E.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE E");
    const QString priceOut = golden(QStringLiteral("price_column_example.sql"));
    // Checks the golden text's start, so a wrong or empty file fails here before the cases that
    // use it.
    ASSERT_TRUE(priceOut.startsWith(QStringLiteral("SELECT E.ITEM_ESTOQUE,  coalesce((select PRECO")));
    // On SQLSERVER the join condition is wrapped in parentheses up to WHERE. A sub-select inside
    // SUM becomes T1.VALOR, and its correlated condition P.ITEM = A.ITEM becomes the "on" of a
    // left outer join that is put before GROUP BY with no blank. Each || operand is cast to
    // varchar(1000) and joined with +, and the blank before the alias DESCR goes. SUBSTR becomes
    // SUBSTRING with a blank after '('. The price query gives the same golden text on ORACLE,
    // INTERBASE and DB2.
    expectCases({
        {"join condition", "SELECT A.X FROM TA A LEFT JOIN TB B ON A.K = B.K WHERE A.Y = 1", "SQLSERVER", false,
         "SELECT A.X FROM TA A LEFT JOIN TB B ON (A.K = B.K) WHERE A.Y = 1"},
        {"aggregate over a sub-select",
         "SELECT A.X, SUM(A.QTD * (SELECT P.PRECO FROM PRECO P WHERE P.ITEM = A.ITEM)) TOTAL FROM ITENS A GROUP BY A.X",
         "SQLSERVER", false,
         "SELECT A.X, SUM(A.QTD * (T1.VALOR)) TOTAL FROM ITENS A  left outer join (select P.ITEM,  P.PRECO  VALOR "
         "FROM PRECO P) T1 on ( T1.ITEM = A.ITEM)GROUP BY A.X"},
        {"concatenation and a rename",
         "SELECT A.NOME || ' - ' || A.CIDADE DESCR, SUBSTR(A.CEP, 1, 5) CEP FROM FAT_CLIENTE A", "SQLSERVER", false,
         "SELECT cast(A.NOME as varchar(1000))+' - '+cast(A.CIDADE as varchar(1000))DESCR, SUBSTRING( A.CEP, 1, 5) "
         "CEP FROM FAT_CLIENTE A"},
        {"price column on ORACLE", priceIn, "ORACLE", false, priceOut},
        {"price column on INTERBASE", priceIn, "INTERBASE", false, priceOut},
        {"price column on DB2", priceIn, "DB2", false, priceOut},
    });
}

TEST(TraduzSQL, PriceColumns) {
    const QString aVista = sub("PRECO_A_VISTA", "E");
    const QString alternativo = sub("PRECO_ALTERNATIVO", "E");
    // Without PEC_ITEM_ESTOQUE nothing changes, and a statement with a :parameter keeps its
    // columns unless parametros is set. Golden output fed back comes out unchanged, so the rewrite
    // does not repeat, and the GROUP BY list is left as written. A qualified PRECO_GARANTIA is
    // rewritten only when a comma follows it. A bare column gets an empty alias and loses the
    // blank after the comma before it. chopped(17) removes the length of "PRECO_ALTERNATIVO" from
    // the end of the generated expression, so the caller's own alias follows in its place. A
    // column name used as the alias of an expression only gains a blank in front.
    expectCases({
        {"no PEC_ITEM_ESTOQUE: unchanged", "SELECT E.PRECO_A_VISTA FROM ESTOQUE E", "ORACLE", false,
         "SELECT E.PRECO_A_VISTA FROM ESTOQUE E"},
        {"parameters keep the columns while the flag is clear",
         "SELECT E.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE E WHERE E.ITEM = :ITEM", "ORACLE", false,
         "SELECT E.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE E WHERE E.ITEM = :ITEM"},
        {"parameters with the flag set", "SELECT E.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE E WHERE E.ITEM = :ITEM",
         "ORACLE", true, "SELECT " + aVista + " FROM PEC_ITEM_ESTOQUE E WHERE E.ITEM = :ITEM"},
        {"never rewritten twice", golden(QStringLiteral("price_column_example.sql")), "ORACLE", false,
         golden(QStringLiteral("price_column_example.sql"))},
        {"grouping kept as it was",
         "SELECT E.ITEM_ESTOQUE, E.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE E GROUP BY E.ITEM_ESTOQUE, E.PRECO_A_VISTA",
         "ORACLE", false,
         "SELECT E.ITEM_ESTOQUE, " + aVista + " FROM PEC_ITEM_ESTOQUE E GROUP BY E.ITEM_ESTOQUE, E.PRECO_A_VISTA"},
        {"qualified PRECO_GARANTIA without a comma anywhere", "SELECT a.PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE a",
         "ORACLE", false, "SELECT a.PRECO_GARANTIA FROM PEC_ITEM_ESTOQUE a"},
        {"qualified PRECO_GARANTIA followed by a comma",
         "SELECT a.PRECO_GARANTIA, a.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE a", "ORACLE", false,
         "SELECT " + sub("PRECO_GARANTIA", "a") + ", a.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE a"},
        {"bare column qualified by the table",
         "SELECT ITEM_ESTOQUE, PRECO_PUBLICO_ATUAL FROM PEC_ITEM_ESTOQUE WHERE EMPRESA = 1", "DB2", false,
         "SELECT ITEM_ESTOQUE," + sub("PRECO_PUBLICO_ATUAL", "") + " FROM PEC_ITEM_ESTOQUE WHERE EMPRESA = 1"},
        {"the caller's own alias after a qualified column stays",
         "SELECT E.PRECO_ALTERNATIVO PRECO_ALTERNATIVO, E.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE E", "ORACLE", false,
         "SELECT " + alternativo.chopped(17) + " PRECO_ALTERNATIVO, E.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE E"},
        {"an expression aliased with a column name is no column",
         "SELECT coalesce(E.X,0)PRECO_GARANTIA, E.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE E", "ORACLE", false,
         "SELECT coalesce(E.X,0) PRECO_GARANTIA, E.ITEM_ESTOQUE FROM PEC_ITEM_ESTOQUE E"},
    });
}

TEST(TraduzSQL, SqlServerPasses) {
    // The kind matches in any case, so "sqlserver" gets the SQL Server passes, and "sum (y)"
    // becomes "SUM(y)"; the other kinds leave it alone. A comma closes a join condition even
    // inside a call, giving "COALESCE(B.K) , 0)". RIGHT does not close one, so the condition runs
    // to the end and gets both ')' there, while RIGTH does close it. Each LF becomes a blank and a
    // CR stays, so "\r\n" becomes "\r ". Quoted operands are cast as well. CURRENT_DATE is
    // replaced even inside an identifier, TO_DATE is not, and DATE and NUMBER become DATETIME and
    // NUMERIC.
    expectCases({
        {"kind in small letters", "SELECT x, sum (y) FROM t", "sqlserver", false, "SELECT x, SUM(y) FROM t"},
        {"ORACLE gets no SQL Server pass", "SELECT x, sum (y) FROM t", "ORACLE", false, "SELECT x, sum (y) FROM t"},
        {"INTERBASE gets no SQL Server pass", "SELECT x, sum (y) FROM t", "INTERBASE", false,
         "SELECT x, sum (y) FROM t"},
        {"DB2 gets no SQL Server pass", "SELECT A.X||'B' FROM T", "DB2", false, "SELECT A.X||'B' FROM T"},
        {"a comma closes the join condition",
         "SELECT A.X FROM TA A INNER JOIN TB B ON A.K = COALESCE(B.K, 0) WHERE A.Y = 1", "SQLSERVER", false,
         "SELECT A.X FROM TA A INNER JOIN TB B ON (A.K = COALESCE(B.K) , 0) WHERE A.Y = 1"},
        {"RIGHT does not close a join condition",
         "SELECT A.X FROM TA A LEFT JOIN TB B ON A.K = B.K RIGHT JOIN TC C ON C.K = A.K", "SQLSERVER", false,
         "SELECT A.X FROM TA A LEFT JOIN TB B ON(A.K = B.K RIGHT JOIN TC C ON (C.K = A.K))"},
        {"RIGTH does", "SELECT A.X FROM TA A LEFT JOIN TB B ON A.K = B.K RIGTH JOIN TC C ON C.K = A.K", "SQLSERVER",
         false, "SELECT A.X FROM TA A LEFT JOIN TB B ON (A.K = B.K) RIGTH JOIN TC C ON (C.K = A.K)"},
        {"line feeds become blanks, carriage returns stay", "SELECT A.X\r\nFROM TA A\nWHERE A.Y = 1", "SQLSERVER",
         false, "SELECT A.X\r FROM TA A WHERE A.Y = 1"},
        {"two quoted literals without blanks are both cast", "SELECT 'A'||'B' X FROM T", "SQLSERVER", false,
         "SELECT cast('A' as varchar(1000))+cast('B' as varchar(1000))X FROM T"},
        {"a literal with a doubled quote is one operand", "SELECT A.X||'it''s' Y FROM T", "SQLSERVER", false,
         "SELECT cast(A.X as varchar(1000))+cast('it''s' as varchar(1000))Y FROM T"},
        {"CURRENT_DATE everywhere, TO_DATE untouched",
         "SELECT CURRENT_DATE, X.MY_CURRENT_DATE_COL FROM X WHERE D = TO_DATE('01/01/2020','DD/MM/YYYY')", "SQLSERVER",
         false,
         "SELECT CURRENT_TIMESTAMP, X.MY_CURRENT_TIMESTAMP_COL FROM X WHERE D = TO_DATE('01/01/2020','DD/MM/YYYY')"},
        {"types renamed", "SELECT CAST(A.D AS DATE), CAST(A.N AS NUMBER(10,2)) FROM T", "SQLSERVER", false,
         "SELECT CAST(A.D AS DATETIME), CAST(A.N AS NUMERIC(10,2)) FROM T"},
    });
}

TEST(TraduzSQL, AggregatesOverSubselects) {
    // The correlated condition leaves the sub-select's WHERE, which can leave a double blank or an
    // empty "on ()" when it names no outer alias. The inner column goes into the select list, and
    // into GROUP BY when the value aggregates, whether or not the sub-select already groups. The
    // join goes after the outer alias in the FROM list, after a joined table's ON condition, at
    // the end of the statement or where a line ends, and only at the first place that fits, so " A
    // " inside 'X A Y' is not used. With two aggregates the later one is numbered T1 and the
    // earlier T2.
    expectCases({
        {"an aggregate of a plain column stays", "SELECT MAX(B.VALOR) M FROM TB B", "SQLSERVER", false,
         "SELECT MAX(B.VALOR) M FROM TB B"},
        {"two more ( than ) before the SELECT, no FROM between",
         "SELECT SUM(COALESCE(A.Q,0) * COALESCE((SELECT P.PRECO FROM PRECO P WHERE P.ITEM = A.ITEM),0)) T "
         "FROM ITENS A WHERE A.X = 1",
         "SQLSERVER", false,
         "SELECT SUM(COALESCE(A.Q,0) * COALESCE((T1.VALOR),0)) T FROM ITENS A  left outer join (select P.ITEM,  "
         "P.PRECO  VALOR FROM PRECO P) T1 on ( T1.ITEM = A.ITEM)WHERE A.X = 1"},
        {"MAX(NVL((SELECT ...),0))",
         "SELECT A.X, MAX(NVL((SELECT B.VALOR FROM TB B WHERE B.K = A.K),0)) M FROM TA A GROUP BY A.X", "SQLSERVER",
         false,
         "SELECT A.X, MAX(NVL((T1.VALOR),0)) M FROM TA A  left outer join (select B.K,  B.VALOR  VALOR FROM TB B) "
         "T1 on ( T1.K = A.K)GROUP BY A.X"},
        {"no outer qualifier: empty join condition",
         "SELECT A.X, SUM((SELECT P.PRECO FROM PRECO P WHERE P.ATIVO = 1)) T FROM ITENS A  WHERE A.X > 0", "SQLSERVER",
         false,
         "SELECT A.X, SUM((T1.VALOR)) T FROM ITENS A   left outer join (SELECT P.PRECO  VALOR FROM PRECO P WHERE "
         "P.ATIVO = 1) T1 on ()WHERE A.X > 0"},
        {"outer alias in small letters goes after ' a,' of the FROM list",
         "select a.x, sum((select p.preco from preco p where p.item = a.item)) total from itens a, grupos g where "
         "g.k = a.k",
         "SQLSERVER", false,
         "select a.x, SUM((T1.VALOR)) total from itens a left outer join (select p.item,  p.preco  VALOR from preco p) "
         "T1 on ( T1.item = a.item), grupos g where g.k = a.k"},
        {"outer alias of a joined table: after its ON condition",
         "SELECT B.X, SUM((SELECT P.PRECO FROM PRECO P WHERE P.ITEM = C.ITEM)) T FROM TB B INNER JOIN TC C ON "
         "C.K = B.K WHERE B.Y = 1",
         "SQLSERVER", false,
         "SELECT B.X, SUM((T1.VALOR)) T FROM TB B INNER JOIN TC C ON (C.K = B.K) left outer join (select P.ITEM,  "
         "P.PRECO  VALOR FROM PRECO P) T1 on ( T1.ITEM = C.ITEM) WHERE B.Y = 1"},
        {"an aggregating value expression is grouped by the inner column",
         "SELECT A.K, MAX((SELECT MAX(B.DATA) FROM TB B WHERE B.K = A.K)) D FROM TA A GROUP BY A.K", "SQLSERVER", false,
         "SELECT A.K, MAX((T1.VALOR)) D FROM TA A  left outer join (select B.K,  MAX(B.DATA) VALOR  FROM TB B  "
         "Group by B.K) T1 on ( T1.K = A.K)GROUP BY A.K"},
        {"a sub-select that groups already gets the inner column added",
         "SELECT A.K, MAX((SELECT MAX(B.DATA) FROM TB B WHERE B.K = A.K AND B.T = 1 GROUP BY B.T)) D FROM TA A "
         "GROUP BY A.K",
         "SQLSERVER", false,
         "SELECT A.K, MAX((T1.VALOR)) D FROM TA A  left outer join (select B.K,  MAX(B.DATA) VALOR  FROM TB B WHERE  "
         "B.T = 1 GROUP BY B.T, B.K) T1 on ( T1.K = A.K)GROUP BY A.K"},
        {"COUNT like the others",
         "SELECT A.X, COUNT((SELECT P.ITEM FROM PRECO P WHERE P.ITEM = A.ITEM)) N FROM ITENS A GROUP BY A.X",
         "SQLSERVER", false,
         "SELECT A.X, COUNT((T1.VALOR)) N FROM ITENS A  left outer join (select P.ITEM,  P.ITEM  VALOR FROM PRECO P) "
         "T1 on ( T1.ITEM = A.ITEM)GROUP BY A.X"},
        {"two aggregates: within one step the later name is rewritten first",
         "SELECT A.X, MAX((SELECT P.DATA FROM PRECO P WHERE P.ITEM = A.ITEM)) D, SUM((SELECT Q.QTD FROM SALDO Q WHERE "
         "Q.ITEM = A.ITEM)) S FROM ITENS A GROUP BY A.X",
         "SQLSERVER", false,
         "SELECT A.X, MAX((T2.VALOR)) D, SUM((T1.VALOR)) S FROM ITENS A  left outer join (select P.ITEM,  P.DATA  "
         "VALOR FROM PRECO P) T2 on ( T2.ITEM = A.ITEM) left outer join (select Q.ITEM,  Q.QTD  VALOR FROM SALDO Q) "
         "T1 on ( T1.ITEM = A.ITEM)GROUP BY A.X"},
        {"the join is placed once, after the first place that fits",
         "SELECT SUM((SELECT P.PRECO FROM PRECO P WHERE P.ITEM = A.ITEM)) T FROM ITENS A, GRUPOS G WHERE G.NOME = "
         "'X A Y'",
         "SQLSERVER", false,
         "SELECT SUM((T1.VALOR)) T FROM ITENS A left outer join (select P.ITEM,  P.PRECO  VALOR FROM PRECO P) T1 on "
         "( T1.ITEM = A.ITEM), GRUPOS G WHERE G.NOME = 'X A Y'"},
        {"the outer table ends the statement: the join is appended",
         "SELECT SUM((SELECT P.PRECO FROM PRECO P WHERE P.ITEM = A.ITEM)) T FROM ITENS A", "SQLSERVER", false,
         "SELECT SUM((T1.VALOR)) T FROM ITENS A left outer join (select P.ITEM,  P.PRECO  VALOR FROM PRECO P) T1 on "
         "( T1.ITEM = A.ITEM)"},
        {"the outer table ends a line",
         "SELECT SUM((SELECT P.PRECO FROM PRECO P WHERE P.ITEM = A.ITEM)) T\nFROM ITENS A\nGROUP BY A.X", "SQLSERVER",
         false,
         "SELECT SUM((T1.VALOR)) T FROM ITENS A  left outer join (select P.ITEM,  P.PRECO  VALOR FROM PRECO P) T1 on "
         "( T1.ITEM = A.ITEM)GROUP BY A.X"},
    });
}

// Quoted values are data: whatever words, operators, parentheses or line breaks they hold, each comes back as
// it went in, and the SQL around it is translated as it would be around any other value.
TEST(TraduzSQL, QuotedLiteralsComeBackUnchanged) {
    // Expected price expression for column PRECO_A_VISTA with alias E, for the last case.
    const QString price = sub("PRECO_A_VISTA", "E");
    // Keywords, operators, parentheses and line breaks inside quotes are never translated, and the
    // SQL around them is. A literal that opens a concatenation is left uncast, as in "'O''NEIL
    // ON'+cast(A.X ...)". When a quote is left open, the text after it stays as written while "sum
    // (X)" before it still becomes "SUM(X)". A price column name inside a value is left unchanged,
    // while the column itself is rewritten.
    expectCases({
        {"DATE in a value", "SELECT CAST(A.D AS DATE) FROM T A WHERE A.OBS = 'MAX DATE ' AND A.Y = 1", "SQLSERVER",
         false, "SELECT CAST(A.D AS DATETIME) FROM T A WHERE A.OBS = 'MAX DATE ' AND A.Y = 1"},
        {"aggregate names in values", "SELECT X, sum (Y) FROM T WHERE A = 'TOTAL SUM (DIA)' OR B = ',MAX (X)'",
         "SQLSERVER", false, "SELECT X, SUM(Y) FROM T WHERE A = 'TOTAL SUM (DIA)' OR B = ',MAX (X)'"},
        {"ON in a join condition's value",
         "SELECT A.X FROM TA A LEFT JOIN TB B ON A.K = B.K AND B.RUA = 'RUA ON X' WHERE A.Y = 1", "SQLSERVER", false,
         "SELECT A.X FROM TA A LEFT JOIN TB B ON (A.K = B.K AND B.RUA = 'RUA ON X') WHERE A.Y = 1"},
        {"join words and a comma in a join condition's value",
         "SELECT A.X FROM TA A INNER JOIN TB B ON A.K = B.K AND B.T = 'INNER JOIN, FULL' WHERE A.Y = 1", "SQLSERVER",
         false, "SELECT A.X FROM TA A INNER JOIN TB B ON (A.K = B.K AND B.T = 'INNER JOIN, FULL') WHERE A.Y = 1"},
        {"|| in a value", "SELECT A.NOME || 'A || B' FROM T A", "SQLSERVER", false,
         "SELECT cast(A.NOME as varchar(1000))+cast('A || B' as varchar(1000))FROM T A"},
        {"a doubled quote", "SELECT 'O''NEIL ON' || A.X FROM T A", "SQLSERVER", false,
         "SELECT 'O''NEIL ON'+cast(A.X as varchar(1000))FROM T A"},
        {"line feeds and SUBSTR in a value", "SELECT SUBSTR(A.X, 1, 2) FROM T A WHERE A.OBS = 'LINHA 1\nSUBSTR (2)'",
         "SQLSERVER", false, "SELECT SUBSTRING( A.X, 1, 2) FROM T A WHERE A.OBS = 'LINHA 1\nSUBSTR (2)'"},
        {"values written in before the open",
         "SELECT N.NUMERO FROM FAT_MOVIMENTO_CAPA N WHERE N.DTA >= CONVERT(DATETIME,'2016-03-05 14:02:33',120) AND "
         "N.OBS = 'PAGO ON DATE '",
         "SQLSERVER", false,
         "SELECT N.NUMERO FROM FAT_MOVIMENTO_CAPA N WHERE N.DTA >= CONVERT(DATETIME,'2016-03-05 14:02:33',120) AND "
         "N.OBS = 'PAGO ON DATE '"},
        {"parentheses in a value inside an aggregated sub-select",
         "SELECT A.X, SUM((SELECT P.PRECO FROM PRECO P WHERE P.ITEM = A.ITEM AND P.T = 'A) (SELECT')) V FROM ITENS A "
         "GROUP BY A.X",
         "SQLSERVER", false,
         "SELECT A.X, SUM((T1.VALOR)) V FROM ITENS A  left outer join (select P.ITEM,  P.PRECO  VALOR FROM PRECO P "
         "WHERE  P.T = 'A) (SELECT') T1 on ( T1.ITEM = A.ITEM)GROUP BY A.X"},
        {"a value at the very end", "SELECT X FROM T WHERE A = 'SUM (X) ON DATE '", "SQLSERVER", false,
         "SELECT X FROM T WHERE A = 'SUM (X) ON DATE '"},
        {"a quote left open keeps the rest as it is", "SELECT sum (X) FROM T WHERE A = 'SUM (X) ON DATE  ", "SQLSERVER",
         false, "SELECT SUM(X) FROM T WHERE A = 'SUM (X) ON DATE  "},
        {"a price column name in a value",
         "SELECT E.PRECO_A_VISTA FROM PEC_ITEM_ESTOQUE E WHERE E.OBS = ' PRECO_A_VISTA '", "ORACLE", false,
         "SELECT " + price + " FROM PEC_ITEM_ESTOQUE E WHERE E.OBS = ' PRECO_A_VISTA '"},
    });
}
