/*
 * Tests DataPSql and DataHoraPSql, which turn a date into SQL literal text for a named database
 * kind. The first test compares the text for each supported kind and checks that an unknown kind
 * raises an error naming it. The second creates a table in an empty test database, inserts three
 * rows around one instant, and runs the INTERBASE literals in WHERE clauses. The ids lambda
 * returns the matching IDs joined in order, so "23" means rows 2 and 3.
 */
#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/rtl/exceptions.h"
#include "tests/support/test_database.h"
#include "utilities/zubo_utils.h"

namespace {

const TDateTime kData = rtl::EncodeDate(2016, 3, 5);
const TDateTime kDataHora = kData + rtl::EncodeTime(14, 2, 33, 700); // milliseconds are not written

TEST(LiteraisData, FormsByDatabaseKind) {
    struct Caso {
        const char* banco;
        const char* data;
        const char* dataHora;
    } casos[] = {
        {"ORACLE", "TO_DATE('05/03/2016','DD/MM/YYYY')", "TO_DATE('05/03/2016 14:02:33','DD/MM/YYYY HH24:MI:SS')"},
        {"INTERBASE", "CAST('2016-03-05' AS DATE)", "CAST('2016-03-05 14:02:33' AS TIMESTAMP)"},
        {"SQLSERVER", "CONVERT(DATETIME,'2016-03-05',120)", "CONVERT(DATETIME,'2016-03-05 14:02:33',120)"},
        {"DB2", "DATE('2016-03-05')", "TIMESTAMP('2016-03-05 14:02:33')"},
    };
    for (const auto& c : casos) {
        // DataPSql drops the time part of kDataHora; DataHoraPSql keeps it to the second.
        EXPECT_EQ(DataPSql(c.banco, kDataHora), c.data) << c.banco;
        EXPECT_EQ(DataHoraPSql(c.banco, kDataHora), c.dataHora) << c.banco;
    }
    // A three-digit year is padded to four digits.
    EXPECT_EQ(DataPSql("INTERBASE", rtl::EncodeDate(987, 1, 2)), "CAST('0987-01-02' AS DATE)");
    // A date without time gives midnight in the timestamp form.
    EXPECT_EQ(DataHoraPSql("INTERBASE", kData), "CAST('2016-03-05 00:00:00' AS TIMESTAMP)");
    try {
        DataPSql("POSTGRES", kData);
        FAIL();
    } catch (const rtl::Exception& e) {
        EXPECT_TRUE(e.Message.contains("POSTGRES")) << e.Message.toStdString();
    }
}

// Firebird must accept the INTERBASE forms and compare them correctly with DATE and TIMESTAMP columns.
TEST(LiteraisData, InterbaseFormsWorkOnFirebird) {
    testsupport::TestDatabase banco(testsupport::TestDatabase::Content::Empty);
    QSqlDatabase db = banco.open(QStringLiteral("literais"));
    QSqlQuery q(db);
    ASSERT_TRUE(q.exec("CREATE TABLE T_LITERAL (ID INTEGER, D DATE, TS TIMESTAMP)"))
        << q.lastError().text().toStdString();
    db.commit();
    // Rows 1, 2 and 3 sit a day before, at, and a day after kData in D, and a second before, at,
    // and after kDataHora in TS.
    const char* linhas[] = {
        "INSERT INTO T_LITERAL VALUES (1, '2016-03-04', '2016-03-05 14:02:32')",
        "INSERT INTO T_LITERAL VALUES (2, '2016-03-05', '2016-03-05 14:02:33')",
        "INSERT INTO T_LITERAL VALUES (3, '2016-03-06', '2016-03-05 14:02:34')",
    };
    for (const char* l : linhas)
        ASSERT_TRUE(q.exec(l)) << q.lastError().text().toStdString();

    auto ids = [&](const QString& onde) {
        QString r;
        EXPECT_TRUE(q.exec("SELECT ID FROM T_LITERAL WHERE " + onde + " ORDER BY ID"))
            << q.lastError().text().toStdString();
        while (q.next())
            r += q.value(0).toString();
        return r;
    };
    const QString d = DataPSql("INTERBASE", kDataHora);
    const QString dh = DataHoraPSql("INTERBASE", kDataHora);
    EXPECT_EQ(ids("D = " + d), "2");
    EXPECT_EQ(ids("D < " + d), "1");
    EXPECT_EQ(ids("D >= " + d), "23");
    EXPECT_EQ(ids("TS = " + dh), "2");
    EXPECT_EQ(ids("TS > " + dh), "3");
    EXPECT_EQ(ids("TS >= " + d), "123"); // a date against a timestamp: midnight of that day
    // kData - 1 is 04/03/2016; BETWEEN includes both ends, so rows 1 and 2 match.
    EXPECT_EQ(ids("D BETWEEN " + DataPSql("INTERBASE", kData - 1) + " AND " + d), "12");
    // Cast to a date, all three timestamps fall on 05/03/2016.
    EXPECT_EQ(ids("CAST(TS AS DATE) = " + d), "123");
}

} // namespace
