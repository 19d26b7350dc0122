#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

#include "tests/support/test_database.h"

using testsupport::TestDatabase;

// The whole system relies on reaching a local database file through Qt's Firebird driver
// with no server process running.
TEST(EmbeddedDatabase, OpensALocalFileThroughQtWithoutAServer) {
    TestDatabase db(TestDatabase::Content::Empty);
    QSqlDatabase c = db.open("embedded");
    QSqlQuery q(c);
    ASSERT_TRUE(q.exec("CREATE TABLE T (ID INTEGER NOT NULL PRIMARY KEY, NOME VARCHAR(20))")) << q.lastError().text().toStdString();
    c.commit();
    ASSERT_TRUE(q.prepare("INSERT INTO T (ID, NOME) VALUES (:id, :nome)"));
    q.bindValue(":id", 1);
    q.bindValue(":nome", QString::fromUtf8("Ação"));
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
    ASSERT_TRUE(q.exec("SELECT NOME FROM T WHERE ID = 1"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), QString::fromUtf8("Ação"));
}
