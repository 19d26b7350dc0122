// SQL text builders: INSERT statements, value items, IN lists and key conditions.
#include <gtest/gtest.h>

#include <QDateTime>
#include <QStringList>

#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "utilities/sql_builders.h"

namespace {

// Every timestamp falls on 5 March 2016, so the expected SQL differs only in the time.
QDateTime at(int h, int m, int s) {
    return QDateTime(QDate(2016, 3, 5), QTime(h, m, s));
}

} // namespace

// Columns keep the order of the AddCampo calls, and each value is written by its kind and the
// database named in TInsert. Oracle dates go through TO_DATE with a day-first mask. SQL Server
// dates use CONVERT style 120, and a midnight time there is written as the date alone. Quotes in
// text are doubled, an empty QString becomes null, and numbers are written bare.
TEST(MontaSQLInsert, WritesEachKindOfValue) {
    TInsert log(QStringLiteral("LOG"), QStringLiteral("ORACLE"));
    log.AddCampo(QStringLiteral("DTA_HORA"), at(14, 2, 33));
    log.AddCampo(QStringLiteral("CONTEUDO"), QStringLiteral("abc"));
    EXPECT_EQ(MontaSQLInsert(log).toStdString(),
              "INSERT INTO LOG(DTA_HORA, CONTEUDO)VALUES(TO_DATE('05/03/2016 14:02:33','DD/MM/YYYY HH24:MI:SS'),"
              "'abc')");

    TInsert t(QStringLiteral("T"), QStringLiteral("SQLSERVER"));
    t.AddCampo(QStringLiteral("NOME"), QStringLiteral("D'Ávila"));
    t.AddCampo(QStringLiteral("VAZIO"), QString());
    t.AddCampo(QStringLiteral("QTD"), 42);
    t.AddCampo(QStringLiteral("VALOR"), -1234.5);
    t.AddCampo(QStringLiteral("MEIA_NOITE"), at(0, 0, 0));
    t.AddCampo(QStringLiteral("UM_SEGUNDO"), at(0, 0, 1));
    t.AddCampo(QStringLiteral("IGNORADA"), 1);
    t.GetCampos().back()->Tipo = QStringLiteral("X"); // a kind none of the four: writes nothing
    EXPECT_EQ(MontaSQLInsert(t).toStdString(),
              "INSERT INTO T(NOME, VAZIO, QTD, VALOR, MEIA_NOITE, UM_SEGUNDO, IGNORADA)VALUES('D''Ávila',null,42,"
              "-1234.5,CONVERT(DATETIME,'2016-03-05',120),CONVERT(DATETIME,'2016-03-05 00:00:01',120))");

    // With no fields, both pairs of parentheses are still written, empty.
    EXPECT_EQ(MontaSQLInsert(TInsert(QStringLiteral("T"), QStringLiteral("ORACLE"))),
              QStringLiteral("INSERT INTO T()VALUES()"));
}

TEST(MontaSQLInsert, NumbersUseAPointWhateverTheSessionFormat) {
    // The settings object restores the global separators when the test ends. The comma set as the
    // thousand separator below must not group the number, and 1234.5 keeps its point.
    rtl::ScopedFormatSettings restore;
    rtl::FormatSettings().DecimalSeparator = QLatin1Char('.');
    rtl::FormatSettings().ThousandSeparator = QLatin1Char(',');
    TInsert t(QStringLiteral("T"), QStringLiteral("DB2"));
    t.AddCampo(QStringLiteral("V"), 1234.5);
    EXPECT_EQ(MontaSQLInsert(t), QStringLiteral("INSERT INTO T(V)VALUES(1234.5)"));
}

// The kind letter follows the variant's type: null gives S, int gives I, a 64-bit integer gives F
// with its value in ValorDbl, double gives F, string gives S, and a date gives D stored in
// ValorDate. A string list adds no field, so G is absent.
TEST(TInsert, VariantValuesTakeTheirNaturalKind) {
    TInsert t(QStringLiteral("T"), QStringLiteral("ORACLE"));
    t.AddCampo(QStringLiteral("A"), QVariant());
    t.AddCampo(QStringLiteral("B"), QVariant(7));
    t.AddCampo(QStringLiteral("C"), QVariant(qlonglong(1) << 40));
    t.AddCampo(QStringLiteral("D"), QVariant(2.5));
    t.AddCampo(QStringLiteral("E"), QVariant(QStringLiteral("x")));
    t.AddCampo(QStringLiteral("F"), QVariant(QDate(2016, 3, 5)));
    t.AddCampo(QStringLiteral("G"), QVariant(QStringList{QStringLiteral("no column")}));
    QStringList kinds;
    for (const auto& c : t.GetCampos()) {
        kinds << c->Campo + c->Tipo;
    }
    EXPECT_EQ(kinds.join(QLatin1Char(' ')), QStringLiteral("AS BI CF DF ES FD"));
    // 2^40 = 1099511627776 is exact as a double, so an exact comparison holds.
    EXPECT_EQ(t.GetCampos()[2]->ValorDbl, 1099511627776.0);
    EXPECT_EQ(t.GetCampos()[5]->ValorDate, rtl::EncodeDate(2016, 3, 5));
}

// Each item ends in a comma so items can be joined into a list, and null or empty becomes NULL.
// Quotes inside text are removed, not doubled. A day-first date is rewritten per database, and F
// reads "1.234,56" and writes 1234.56. An unknown type letter gives an empty string.
TEST(FormataValorSQL, ItemsByTypeLetter) {
    struct Case {
        QVariant valor;
        const char* tipo;
        const char* banco;
        const char* expected;
    };
    const Case cases[] = {
        {QString(), "A", "ORACLE", "NULL,"},
        {QVariant(), "N", "ORACLE", "NULL,"},
        {QStringLiteral("O'Brien"), "A", "ORACLE", "'OBrien',"},
        {QStringLiteral("05/03/2016"), "D", "ORACLE", "TO_DATE('05/03/2016','DD/MM/YYYY'),"},
        {QStringLiteral("05/03/2016"), "Data", "INTERBASE", "CAST('2016-03-05' AS DATE),"},
        {QStringLiteral("1.234,56"), "F", "ORACLE", "1234.56,"},
        {QStringLiteral("-42"), "N", "ORACLE", "-42,"},
        {QStringLiteral("x"), "Z", "ORACLE", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormataValorSQL(c.valor, QString::fromLatin1(c.tipo), QString::fromLatin1(c.banco)).toStdString(),
                  c.expected)
            << c.tipo << " " << c.valor.toString().toStdString();
    }
}

// Number and date values are parsed rather than copied. Trailing SQL, letters or 31 February raise
// EConvertError, so none of them reaches the statement.
TEST(FormataValorSQL, RefusesWhatIsNoNumberOrDate) {
    EXPECT_THROW(
        FormataValorSQL(QStringLiteral("1; DELETE FROM GER_USUARIO"), QStringLiteral("N"), QStringLiteral("ORACLE")),
        rtl::EConvertError);
    EXPECT_THROW(FormataValorSQL(QStringLiteral("abc"), QStringLiteral("F"), QStringLiteral("ORACLE")),
                 rtl::EConvertError);
    EXPECT_THROW(FormataValorSQL(QStringLiteral("31/02/2016"), QStringLiteral("D"), QStringLiteral("ORACLE")),
                 rtl::EConvertError);
}

// The comma list is cut into groups of at most the given size. Each group is its own IN, joined by
// or on a new line, and the flag chooses whether values are quoted. A blank list gives an empty
// string.
TEST(MontaSQLIn, GroupsOfValues) {
    const QString marca = QStringLiteral("MARCA");
    const QString in = QStringLiteral("in");
    // Each group is closed after the trimmed text so far, so the first group starts after one blank.
    EXPECT_EQ(MontaSQLIn(marca, QStringLiteral("A,B,C"), in, 2, true).toStdString(),
              "( (MARCA in ('A', 'B')) \nor (MARCA in ('C'))  )");
    EXPECT_EQ(MontaSQLIn(marca, QStringLiteral("A,B"), in, 2, true).toStdString(), "(  (MARCA in ('A', 'B'))  )");
    EXPECT_EQ(MontaSQLIn(marca, QStringLiteral("O'Hara"), in, 995, true).toStdString(), "(  (MARCA in ('OHara'))  )");
    EXPECT_EQ(
        MontaSQLIn(QStringLiteral("COD"), QStringLiteral("1,2,3"), QStringLiteral("not in"), 995, false).toStdString(),
        "(  (COD not in (1, 2, 3))  )");
    EXPECT_EQ(MontaSQLIn(marca, QStringLiteral("  "), in, 995, true), QString());
    // Unquoted values must parse as numbers, so a value that would close the parenthesis throws.
    EXPECT_THROW(MontaSQLIn(QStringLiteral("COD"), QStringLiteral("1,2) or (1=1"), in, 995, false), rtl::EConvertError);
}

// Records split on the first separator and fields on the second, and they pair with the semicolon
// list of columns. Blanks around records and an empty trailing record are ignored. N writes a
// value bare, while S quotes it with its own quote removed. Fields beyond the last column stay in
// that column's value, as in 'DÁvila|x'.
TEST(MontaSQLChaveComposta, KeysOfRecords) {
    const QString reg = QStringLiteral(";");
    const QString fld = QStringLiteral("|");
    EXPECT_EQ(MontaSQLChaveComposta(QStringLiteral("1|10; 2|20;"), QStringLiteral("EMPRESA;REVENDA"),
                                    QStringLiteral("N;N"), reg, fld)
                  .toStdString(),
              "(EMPRESA = 1 and REVENDA = 10 or EMPRESA = 2 and REVENDA = 20)");
    EXPECT_EQ(MontaSQLChaveComposta(QStringLiteral("1|D'Ávila|x"), QStringLiteral("EMPRESA;NOME"),
                                    QStringLiteral("N;S"), reg, fld)
                  .toStdString(),
              "(EMPRESA = 1 and NOME = 'DÁvila|x')");
    // Without types, records sharing a leading value are merged into one IN over the last column,
    // in record order. A column named in double quotes loses the quotes and takes quoted text with
    // its quotes doubled; other columns are written bare.
    EXPECT_EQ(
        MontaSQLChaveComposta(QStringLiteral("1|1;1|2;2|5"), QStringLiteral("EMPRESA;REVENDA"), QString(), reg, fld)
            .toStdString(),
        "(EMPRESA = 1 and REVENDA in (1,2) or EMPRESA = 2 and REVENDA in (5))");
    EXPECT_EQ(MontaSQLChaveComposta(QStringLiteral("1|O'X"), QStringLiteral("EMPRESA;\"NOME\""), QString(), reg, fld)
                  .toStdString(),
              "(EMPRESA = 1 and NOME in ('O''X'))");
    EXPECT_EQ(
        MontaSQLChaveComposta(QStringLiteral("1|2|3"), QStringLiteral("A;B;\"C\""), QString(), reg, fld).toStdString(),
        "(A = 1 and B = 2 and C = '3')");
    // With N types, a value that is no number throws instead of entering the condition.
    EXPECT_THROW(
        MontaSQLChaveComposta(QStringLiteral("1|2 or 1=1"), QStringLiteral("A;B"), QStringLiteral("N;N"), reg, fld),
        rtl::EConvertError);
}

// 952 values for one leading key need two IN terms: 951 go in the first and 1 in the second.
TEST(MontaSQLChaveComposta, AnInListHoldsAtMost951Values) {
    QStringList registros;
    QStringList primeiraLista;
    for (int i = 1; i <= 952; ++i) {
        registros << QStringLiteral("7|%1").arg(i);
        if (i <= 951) {
            primeiraLista << QString::number(i);
        }
    }
    const QString expected =
        QStringLiteral("(E = 7 and R in (%1) or E = 7 and R in (952))").arg(primeiraLista.join(','));
    EXPECT_EQ(MontaSQLChaveComposta(registros.join(';'), QStringLiteral("E;R"), QString(), QStringLiteral(";"),
                                    QStringLiteral("|")),
              expected);
    // With exactly 951 records a single term remains, so the break falls after 951.
    registros.removeLast();
    EXPECT_EQ(MontaSQLChaveComposta(registros.join(';'), QStringLiteral("E;R"), QString(), QStringLiteral(";"),
                                    QStringLiteral("|")),
              QStringLiteral("(E = 7 and R in (%1))").arg(primeiraLista.join(',')));
}

// Pairs are dotted, and the last argument picks the shape. 2 groups second values by first value
// into IN lists, falling back to equalities for a single pair. 0 writes one equality pair per
// item, joined by or with no outer parentheses. 1 lists only the first values. A blank input
// yields the pair 0 and 0.
TEST(MontaSQLEmpresaRevenda, EachKind) {
    const QString e = QStringLiteral("E");
    const QString r = QStringLiteral("R");
    EXPECT_EQ(MontaSQLEmpresaRevenda(QStringLiteral("1.1,1.2,2.5"), e, r, 2).toStdString(),
              "((E = 1 and R in (1,2)) or (E = 2 and R in (5)))");
    EXPECT_EQ(MontaSQLEmpresaRevenda(QStringLiteral("1.1"), e, r, 2).toStdString(), "(E = 1 and R = 1)");
    EXPECT_EQ(MontaSQLEmpresaRevenda(QStringLiteral("1.1,2.5"), e, r, 0).toStdString(),
              "(E = 1 and R = 1) or (E = 2 and R = 5)");
    EXPECT_EQ(MontaSQLEmpresaRevenda(QStringLiteral("1.1,2.5"), e, r, 1).toStdString(), "E in (1,2)");
    EXPECT_EQ(MontaSQLEmpresaRevenda(QStringLiteral(" "), e, r, 0).toStdString(), "(E = 0 and R = 0)");
    EXPECT_THROW(MontaSQLEmpresaRevenda(QStringLiteral("1.1) or (1=1"), e, r, 0), rtl::EConvertError);

    // 901 values for company 3 produce two terms, the first closing at 900.
    QStringList pares;
    for (int i = 1; i <= 901; ++i) {
        pares << QStringLiteral("3.%1").arg(i);
    }
    const QString doisTermos = MontaSQLEmpresaRevenda(pares.join(','), e, r, 2);
    EXPECT_EQ(doisTermos.count(QStringLiteral("R in (")), 2);
    EXPECT_TRUE(doisTermos.endsWith(QStringLiteral(",900)) or (E = 3 and R in (901)))")));
}

// Keys split on commas or blanks, and double quotes are stripped. Each key splits at its first
// point only, so in "1.10.5" the second column gets 10.5.
TEST(MontaSQLChaves, DottedKeys) {
    const QStringList colunas{QStringLiteral("C1"), QStringLiteral("C2")};
    EXPECT_EQ(MontaSQLChaves(colunas, QStringLiteral("1.10,2.20")).toStdString(),
              "((C1 = 1 and C2 = 10 ) or ( C1 = 2 and C2 = 20))");
    EXPECT_EQ(MontaSQLChaves(colunas, QStringLiteral("\"1.10\" 2.20")).toStdString(),
              "((C1 = 1 and C2 = 10 ) or ( C1 = 2 and C2 = 20))");
    EXPECT_EQ(MontaSQLChaves(colunas, QStringLiteral("1.10.5")).toStdString(), "((C1 = 1 and C2 = 10.5))");
    EXPECT_THROW(MontaSQLChaves(colunas, QStringLiteral("1.10) or (1=1")), rtl::EConvertError);
}
