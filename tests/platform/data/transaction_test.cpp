#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/data/fixture.h"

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
