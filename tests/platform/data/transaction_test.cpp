#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/data/fixture.h"
#include "tests/support/qt_print.h"

using RunInTransactionTest = FirebirdFixture;

TEST_F(RunInTransactionTest, OwnTransactionCommitsOrRollsBackAndTheFailureTravelsOn) {
    EXPECT_EQ(dal::RunInTransaction(
                  conn.get(), [&] { return conn->ExecuteDirect("update GER_TESTE set NOME = 'x' where ID = 1"); }),
              1);
    EXPECT_FALSE(conn->InTransaction());

    EXPECT_THROW(dal::RunInTransaction(conn.get(),
                                       [&] {
                                           conn->ExecuteDirect("update GER_TESTE set NOME = 'y' where ID = 2");
                                           conn->ExecuteDirect("insert into GER_TESTE (ID) values (1)");
                                       }),
                 rtl::EDatabaseError);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Scalar("select list(NOME, ',') from (select NOME from GER_TESTE order by ID)").toString(), "x,dois,tres");
}

TEST_F(RunInTransactionTest, TheCallersTransactionIsLeftToTheCaller) {
    conn->StartTransaction();
    dal::RunInTransaction(conn.get(), [&] { conn->ExecuteDirect("update GER_TESTE set NOME = 'x' where ID = 1"); });
    EXPECT_TRUE(conn->InTransaction()); // not committed by the work
    EXPECT_THROW(dal::RunInTransaction(conn.get(), [] { throw rtl::Exception("falhou"); }), rtl::Exception);
    EXPECT_TRUE(conn->InTransaction()); // nor rolled back
    conn->Rollback();
    EXPECT_EQ(Scalar("select NOME from GER_TESTE where ID = 1").toString(), "um");
}

TEST_F(RunInTransactionTest, AllOrNothingInsideTheCallersTransactionUndoesOnlyTheWork) {
    conn->StartTransaction();
    conn->ExecuteDirect("update GER_TESTE set NOME = 'antes' where ID = 1");
    EXPECT_THROW(dal::RunAllOrNothing(conn.get(), "TRABALHO",
                                      [&] {
                                          conn->ExecuteDirect("update GER_TESTE set NOME = 'y' where ID = 2");
                                          throw rtl::Exception("falhou");
                                      }),
                 rtl::Exception);
    ASSERT_TRUE(conn->InTransaction());
    EXPECT_EQ(dal::RunAllOrNothing(conn.get(), "TRABALHO",
                                   [&] { return conn->ExecuteDirect("update GER_TESTE set NOME = 'z' where ID = 3"); }),
              1);
    conn->Commit();
    EXPECT_EQ(Scalar("select list(NOME, ',') from (select NOME from GER_TESTE order by ID)").toString(),
              "antes,dois,z");

    // Without a transaction it is one of its own.
    EXPECT_THROW(dal::RunAllOrNothing(conn.get(), "TRABALHO",
                                      [&] {
                                          conn->ExecuteDirect("update GER_TESTE set NOME = 'w' where ID = 3");
                                          throw rtl::Exception("falhou");
                                      }),
                 rtl::Exception);
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_EQ(Scalar("select NOME from GER_TESTE where ID = 3").toString(), "z");
}

TEST(SavepointText, EachKindSpeaksItsOwnWords) {
    const struct {
        dal::TDatabaseKind kind;
        QStringList texts;
    } casos[] = {
        {dal::dkOracle, {"SAVEPOINT S1", "ROLLBACK TO SAVEPOINT S1"}},
        {dal::dkSQLServer, {"SAVE TRANSACTION S1", "ROLLBACK TRANSACTION S1"}},
        {dal::dkDB2, {"SAVEPOINT S1 ON ROLLBACK RETAIN CURSORS", "ROLLBACK TO SAVEPOINT S1", "RELEASE SAVEPOINT S1"}},
    };
    for (const auto& caso : casos) {
        dal::TSQLConnection c;
        c.SetDatabaseKind(caso.kind);
        c.SetRecording(true);
        c.Open();
        c.StartTransaction();
        EXPECT_THROW(dal::RunAllOrNothing(&c, "S1", [] { throw rtl::Exception("falhou"); }), rtl::Exception);
        QStringList texts;
        for (const auto& s : c.RecordedStatements()) texts << s.Text;
        EXPECT_EQ(texts, caso.texts) << dal::DatabaseKindName(caso.kind).toStdString();
    }
}
