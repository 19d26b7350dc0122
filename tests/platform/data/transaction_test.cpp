/*
 * Tests how work is wrapped in transactions on a Firebird connection from the fixture, whose
 * GER_TESTE rows 1 to 3 hold "um", "dois" and "tres". RunInTransaction opens, commits or rolls
 * back a transaction only when none is open, and RunAllOrNothing guards the work with a named
 * savepoint inside the caller's transaction. A recording connection shows the savepoint statements
 * each database kind sends. Bound trace listeners and statements kept per transaction are checked
 * the same way: by reading table contents and InTransaction after each call.
 */
#include "platform/data/run_in_transaction.h"
#include "platform/rtl/exceptions.h"
#include "tests/platform/data/fixture.h"
#include "tests/support/qt_print.h"

using RunInTransactionTest = FirebirdFixture;

TEST_F(RunInTransactionTest, OwnTransactionCommitsOrRollsBackAndTheFailureTravelsOn) {
    // With no transaction open, the work runs in one of its own that is committed, and the work's
    // return value (the count of rows updated) comes back as the result.
    EXPECT_EQ(dal::RunInTransaction(
                  conn.get(), [&] { return conn->ExecuteDirect("update GER_TESTE set NOME = 'x' where ID = 1"); }),
              1);
    EXPECT_FALSE(conn->InTransaction());

    // The insert repeats an existing ID and fails, so the rollback also undoes the earlier update
    // of row 2, as the list read afterwards shows.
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
    // The exception thrown by the work reaches the caller with its own type.
    EXPECT_THROW(dal::RunInTransaction(conn.get(), [] { throw rtl::Exception("falhou"); }), rtl::Exception);
    EXPECT_TRUE(conn->InTransaction()); // nor rolled back
    // Rolling back here restores "um", which shows the earlier work ran inside the caller's
    // transaction.
    conn->Rollback();
    EXPECT_EQ(Scalar("select NOME from GER_TESTE where ID = 1").toString(), "um");
}

TEST_F(RunInTransactionTest, AllOrNothingInsideTheCallersTransactionUndoesOnlyTheWork) {
    conn->StartTransaction();
    conn->ExecuteDirect("update GER_TESTE set NOME = 'antes' where ID = 1");
    // Only the update of row 2 is undone, back to the savepoint; the caller's "antes" survives
    // until the commit.
    EXPECT_THROW(dal::RunAllOrNothing(conn.get(), "TRABALHO",
                                      [&] {
                                          conn->ExecuteDirect("update GER_TESTE set NOME = 'y' where ID = 2");
                                          throw rtl::Exception("falhou");
                                      }),
                 rtl::Exception);
    // ASSERT because the next call and the commit rely on this transaction still being open.
    ASSERT_TRUE(conn->InTransaction());
    // The savepoint name can be reused after a failed run.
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
    // With no caller's transaction, the failure rolls back the work's own transaction, so none is
    // left open and row 3 keeps "z".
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
        // A fresh recording connection per kind keeps one kind's statements out of the next one's
        // list.
        dal::TSQLConnection c;
        c.SetDatabaseKind(caso.kind);
        c.SetRecording(true);
        c.Open();
        c.StartTransaction();
        EXPECT_THROW(dal::RunAllOrNothing(&c, "S1", [] { throw rtl::Exception("falhou"); }), rtl::Exception);
        QStringList texts;
        // The expected lists hold only savepoint statements, so starting the transaction adds no
        // recorded text.
        for (const auto& s : c.RecordedStatements()) texts << s.Text;
        EXPECT_EQ(texts, caso.texts) << dal::DatabaseKindName(caso.kind).toStdString();
    }
}

// A bound trace listener is told each statement as it reaches the server: the prepared text and its values in order.
TEST_F(RunInTransactionTest, BoundTraceTellsThePreparedTextAndItsValues) {
    QList<QPair<QString, QVariantList>> vistos;
    // The returned id is what RemoveTraceListener takes.
    const int id = conn->AddBoundTraceListener([&](const QString& t, const QVariantList& v) { vistos.append({t, v}); });
    conn->Execute("update GER_TESTE set NOME = :NOME where ID = :ID", dal::NamedParams({{"ID", 2}, {"NOME", "x"}}));
    conn->ExecuteDirect("delete from GER_TESTE where ID = 3");
    conn->RemoveTraceListener(id);
    // Run after the listener is removed, so it is not seen and the count stays at 2.
    conn->ExecuteDirect("delete from GER_TESTE where ID = 2");
    ASSERT_EQ(vistos.size(), 2);
    EXPECT_EQ(vistos[0].first, "update GER_TESTE set NOME = ? where ID = ?");
    // Values follow the order of the placeholders in the text ("x" first), not the order they were
    // given in NamedParams.
    EXPECT_EQ(vistos[0].second, QVariantList({"x", 2}));
    EXPECT_EQ(vistos[1].first, "delete from GER_TESTE where ID = 3");
    // A direct statement is reported with an empty value list.
    EXPECT_TRUE(vistos[1].second.isEmpty());
}

// Statements kept for a transaction: a repeated text sees the transaction's own changes, and nothing kept
// outlives the transaction (a table changed after a commit or a rollback is described anew).
TEST_F(RunInTransactionTest, KeptStatementsSeeTheirTransactionAndEndWithIt) {
    conn->ExecuteDirect("recreate table GER_TESTE_KEPT (ID integer not null primary key, VALOR numeric(15,2))");
    dal::TParams p;
    p.CreateParam(dal::ftInteger, "ID")->SetValue(1);
    const QString sql = "select * from GER_TESTE_KEPT where ID = :ID";

    conn->StartTransaction();
    // The first run of the text in the transaction prepares it; later runs rebind it and see the
    // insert made in between.
    EXPECT_TRUE(conn->QueryKept(sql, p).Rows.Rows.isEmpty());
    conn->ExecuteDirect("insert into GER_TESTE_KEPT (ID, VALOR) values (1, 2.5)");
    dal::TQueryResult r = conn->QueryKept(sql, p);
    ASSERT_EQ(r.Rows.Rows.size(), 1);
    EXPECT_EQ(r.Fields.size(), 2);
    // Precision carries the column's scale, 2 for numeric(15,2).
    EXPECT_EQ(r.Fields[1].Precision, 2);
    EXPECT_DOUBLE_EQ(r.Rows.Rows[0].Values[1].toDouble(), 2.5);
    p.ParamByName("ID")->SetValue(2); // bound again, no row
    EXPECT_TRUE(conn->QueryKept(sql, p).Rows.Rows.isEmpty());
    conn->Commit();

    conn->ExecuteDirect("alter table GER_TESTE_KEPT add NOME varchar(10)");
    p.ParamByName("ID")->SetValue(1);
    conn->StartTransaction();
    r = conn->QueryKept(sql, p);
    // Three fields: the statement kept before the commit was not reused after the table gained
    // NOME.
    EXPECT_EQ(r.Fields.size(), 3);
    ASSERT_EQ(r.Rows.Rows.size(), 1);
    conn->ExecuteDirect("delete from GER_TESTE_KEPT");
    EXPECT_TRUE(conn->QueryKept(sql, p).Rows.Rows.isEmpty());
    conn->Rollback();

    conn->ExecuteDirect("alter table GER_TESTE_KEPT alter VALOR type numeric(18,4)");
    conn->StartTransaction();
    r = conn->QueryKept(sql, p);
    // The new description gives a precision of 4 for VALOR.
    ASSERT_EQ(r.Rows.Rows.size(), 1); // the rolled-back delete left the row
    EXPECT_EQ(r.Fields[1].Precision, 4);
    conn->Rollback();
    // Outside a transaction it is a plain query.
    EXPECT_EQ(conn->QueryKept(sql, p).Rows.Rows.size(), 1);
}

// A data set kept open through kept statements reads each run with the description of its first: scaled
// numbers and fixed-width texts come back as on a plain open, run after run; a text that cannot be prepared
// keeps nothing and raises each time.
TEST_F(RunInTransactionTest, ADataSetOnKeptStatementsConvertsEveryRunAlike) {
    conn->ExecuteDirect("recreate table GER_TESTE_KEPT2 (ID integer not null primary key, VALOR numeric(15,3))");
    conn->ExecuteDirect("insert into GER_TESTE_KEPT2 values (1, 0.009)");
    conn->ExecuteDirect("insert into GER_TESTE_KEPT2 values (2, 1.25)");
    dal::TSQLDataSet ds;
    ds.SetSQLConnection(conn.get());
    ds.KeepStatements = true;
    ds.SetCommandText("select VALOR, 'E' TIPO from GER_TESTE_KEPT2 where ID = :ID");
    conn->StartTransaction();
    // IDs 1, 2, 1: the third run reuses the description of the first, and 0.009 at scale 3 must
    // come back exactly each time.
    for (const auto& [id, valor] : {std::pair{1, 0.009}, {2, 1.25}, {1, 0.009}}) {
        ds.ParamByName("ID")->SetValue(id);
        ds.Open();
        EXPECT_EQ(ds.FieldByName("VALOR")->AsFloat(), valor) << id;
        // The one-character literal must read as "E" on every run.
        EXPECT_EQ(ds.FieldByName("TIPO")->AsString(), "E") << id;
        ds.Close();
    }
    // A text that fails to prepare is not kept, so each attempt raises anew.
    for (int vez = 0; vez < 2; ++vez)
        EXPECT_THROW(conn->QueryKept("select NADA from GER_TESTE_KEPT2", dal::TParams()), rtl::Exception) << vez;
    // After those failures the connection still runs kept statements in the same transaction.
    EXPECT_EQ(conn->QueryKept("select count(*) from GER_TESTE_KEPT2", dal::TParams()).Rows.Rows[0].Values[0].toInt(), 2);
    conn->Rollback();
}
