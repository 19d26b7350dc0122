// Writing client changes back through a provider, on embedded Firebird.
#include "platform/data/standard_handlers.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/platform/data/fixture.h"

using namespace dal;

namespace {

// One parameter set: the update mode, whether names are quoted, a change made on the open client
// set, the statement and values it must produce, and a query whose first value must equal
// checkValue afterwards; name becomes the test's name.
struct ApplyCase {
    const char* name;
    TUpdateMode mode;
    bool quoted;
    std::function<void(TClientDataSet&)> change;
    QString expectedSql;
    QVariantList expectedValues;
    QString check; // query whose first value proves the change
    QVariant checkValue;
};

} // namespace

// Combines the Firebird fixture's provider dsp, client set cds, Statements log and Scalar helper
// with one ApplyCase per test.
class ProviderApply : public FirebirdFixture, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ProviderApply, WritesTheExactStatementAndChangesTheRow) {
    const ApplyCase& c = GetParam();
    // Mode and quoting are set before Open, while the set is closed.
    dsp->UpdateMode = c.mode;
    if (c.quoted) dsp->Options |= poUseQuoteChar;
    cds->Open();
    // ID is flagged as key only after Open, when its field exists; every case's condition needs
    // it.
    cds->FieldByName("ID")->ProviderFlags |= pfInKey;
    c.change(*cds);
    // Each change must leave exactly one pending change, so the delta's first record is the one
    // under test.
    ASSERT_EQ(cds->ChangeCount(), 1);

    const TDelta delta = cds->Delta();
    // The statement is built from the delta without running it, so text and parameters are checked
    // apart from the database.
    const TDataSetProvider::TStatement st = dsp->BuildStatement(delta, delta.Records.first(), "GER_TESTE");
    EXPECT_EQ(st.Text, c.expectedSql);
    EXPECT_EQ(st.Values, c.expectedValues);

    // With no errors allowed, zero failures means the statement ran; Statements must then hold
    // that same text once, and the merged change leaves nothing pending.
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    EXPECT_EQ(Statements, QStringList{c.expectedSql});
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(Scalar(c.check), c.checkValue);
}

// Each case runs on the fixture's three rows, where ID 1 holds NOME 'um', VALOR 10.5, a null DTA
// and SITUACAO 'N'.
INSTANTIATE_TEST_SUITE_P(
    Statements, ProviderApply,
    ::testing::Values(
        ApplyCase{"EditKeyOnly",
                  upWhereKeyOnly,
                  false,
                  [](TClientDataSet& d) {
                      d.Edit();
                      d.FieldByName("NOME")->SetAsString("novo");
                      d.Post();
                  },
                  "update GER_TESTE set NOME = ? where ID = ?",
                  {"novo", 1},
                  "select NOME from GER_TESTE where ID = 1",
                  "novo"},
        ApplyCase{"EditAllWhereFlagged",
                  upWhereAll,
                  false,
                  [](TClientDataSet& d) {
                      // Only the two changed columns appear in the set list, while the condition
                      // names the key and the other columns by their old values; six values fill
                      // the six placeholders, new ones first, then 1, 'um', 10.5 and 'N', with DTA
                      // needing none.
                      d.Edit();
                      d.FieldByName("NOME")->SetAsString("novo");
                      d.FieldByName("VALOR")->SetAsFloat(11);
                      d.Post();
                  },
                  // the text blob never goes into the condition; a null old value is compared with "is null"
                  "update GER_TESTE set NOME = ?, VALOR = ? where ID = ? and NOME = ? and VALOR = ? and DTA is null "
                  "and SITUACAO = ?",
                  {"novo", 11.0, 1, "um", 10.5, "N"},
                  "select VALOR from GER_TESTE where ID = 1",
                  11.0},
        ApplyCase{"EditQuoted",
                  upWhereKeyOnly,
                  true,
                  [](TClientDataSet& d) {
                      // The cleared column is sent as a null parameter; with quoting on, the table
                      // and every column name are wrapped in double quotes.
                      d.Edit();
                      d.FieldByName("SITUACAO")->Clear();
                      d.Post();
                  },
                  "update \"GER_TESTE\" set \"SITUACAO\" = ? where \"ID\" = ?",
                  {QVariant(), 1},
                  "select count(*) from GER_TESTE where SITUACAO is null",
                  1},
        ApplyCase{"Insert",
                  upWhereKeyOnly,
                  false,
                  [](TClientDataSet& d) {
                      // Only the two assigned columns appear in the insert, and the accented text
                      // must come back unchanged.
                      d.Append();
                      d.FieldByName("ID")->SetAsInteger(9);
                      d.FieldByName("OBS")->SetAsString("observação");
                      d.Post();
                  },
                  "insert into GER_TESTE (ID, OBS) values (?, ?)",
                  {9, "observação"},
                  "select OBS from GER_TESTE where ID = 9",
                  "observação"},
        ApplyCase{"DeleteKeyOnly",
                  upWhereKeyOnly,
                  false,
                  [](TClientDataSet& d) { d.Delete(); },
                  "delete from GER_TESTE where ID = ?",
                  {1},
                  "select count(*) from GER_TESTE",
                  2},
        ApplyCase{"DeleteAllWhereFlagged",
                  upWhereAll,
                  false,
                  [](TClientDataSet& d) { d.Delete(); },
                  "delete from GER_TESTE where ID = ? and NOME = ? and VALOR = ? and DTA is null and SITUACAO = ?",
                  {1, "um", 10.5, "N"},
                  "select count(*) from GER_TESTE",
                  2}),
    [](const ::testing::TestParamInfo<ApplyCase>& i) { return std::string(i.param.name); });

TEST_F(FirebirdFixture, TextBlobsAndUnicodeComeBackAsText) {
    cds->Open();
    // The text blob arrives as a memo read as a string, the column's length becomes NOME's size of
    // 10, and VALOR formats as "10,5" with a decimal comma.
    EXPECT_EQ(cds->FieldByName("OBS")->DataType, ftMemo);
    EXPECT_EQ(cds->FieldByName("OBS")->AsString(), "texto ção");
    EXPECT_EQ(cds->FieldByName("NOME")->Size, 10);
    EXPECT_EQ(cds->FieldByName("VALOR")->AsString(), "10,5");
    EXPECT_EQ(cds->FieldByName("DTA")->DataType, ftTimeStamp);
}

TEST_F(FirebirdFixture, FailedApplyReturnsPostToEditAndUndoesDelete) {
    ui::ScriptedDialogsGuard dialogs; // the update-error dialog answers Skip
    // The standard handlers apply each change as it is posted or deleted, so failures surface from
    // Post and Delete below.
    InstallStandardHandlers(cds);
    cds->Open();
    cds->FieldByName("ID")->ProviderFlags |= pfInKey;
    dsp->UpdateMode = upWhereKeyOnly;

    // A name longer than the column: the database refuses, the record is in edit state with the typed value.
    cds->Edit();
    // The 26 characters exceed NOME's size of 10, which the database refuses.
    cds->FieldByName("NOME")->SetAsString("longo demais para a coluna");
    cds->Post();
    EXPECT_EQ(cds->State(), dsEdit);
    EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "longo demais para a coluna");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, ui::ScriptedDialogs::Kind::Reconcile);
    EXPECT_TRUE(dialogs->shown()[0].text.contains("truncation", Qt::CaseInsensitive));
    cds->Cancel(); // the standard after-cancel drops the pending change
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "um");

    // Another table refers to row 1: the delete fails and the record comes back.
    conn->ExecuteDirect("create table GER_FILHO (ID integer references GER_TESTE (ID))");
    conn->ExecuteDirect("insert into GER_FILHO values (1)");
    cds->First();
    // The reference from GER_FILHO makes the database refuse to delete row 1; the record returns
    // among 1, 2 and 3 with nothing pending, and a second dialog is shown.
    cds->Delete();
    EXPECT_EQ(Ids(*cds), (QList<int>{1, 2, 3}));
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(dialogs->shown().size(), 2u);
    // Dropping the child table keeps the reference from affecting the steps that follow.
    conn->ExecuteDirect("drop table GER_FILHO");

    // Posts that succeed leave nothing pending.
    cds->Locate("ID", 2);
    cds->Edit();
    cds->FieldByName("NOME")->SetAsString("Dois");
    cds->Post();
    EXPECT_EQ(cds->State(), dsBrowse);
    EXPECT_EQ(cds->ChangeCount(), 0);
    EXPECT_EQ(Scalar("select NOME from GER_TESTE where ID = 2"), "Dois");
}

TEST_F(FirebirdFixture, ReconcileSeesEachFailingRecordAndMergesTheRest) {
    cds->Open();
    cds->FieldByName("ID")->ProviderFlags |= pfInKey;
    dsp->UpdateMode = upWhereKeyOnly;
    // Row 2 changes underneath; row 3 is deleted underneath; row 1 applies.
    for (int id : {1, 2, 3}) {
        cds->Locate("ID", id);
        cds->Edit();
        // ID 2 gets 11 characters, one past NOME's size of 10, so the database refuses it; IDs 1
        // and 3 get "n1" and "n3".
        cds->FieldByName("NOME")->SetAsString(id == 2 ? QString(11, 'x') : QString("n%1").arg(id));
        cds->Post();
    }
    // With row 3 gone from the table, its key-only update touches no row.
    conn->ExecuteDirect("delete from GER_TESTE where ID = 3");
    QList<int> failing;
    QStringList messages;
    // The handler sees each failing record as current, with the loaded name as OldValue; it skips
    // row 2, keeping it pending, and cancels row 3, restoring "tres".
    cds->OnReconcileError = [&](TClientDataSet* d, const EReconcileError& e, TUpdateKind, TReconcileAction& a) {
        failing << d->FieldByName("ID")->AsInteger();
        EXPECT_EQ(d->FieldByName("NOME")->OldValue().toString(), failing.last() == 2 ? "dois" : "tres");
        messages << e.Message;
        a = failing.last() == 3 ? raCancel : raSkip;
    };
    // An error limit of -1 lets every record be tried; the result counts the two failures.
    EXPECT_EQ(cds->ApplyUpdates(-1), 2);
    EXPECT_EQ(failing, (QList<int>{2, 3}));
    EXPECT_EQ(messages.value(1), "Record not found or changed by another user");
    EXPECT_EQ(cds->ChangeCount(), 1); // row 2 skipped and pending; row 3 cancelled; row 1 merged
    cds->Locate("ID", 3);
    EXPECT_EQ(cds->FieldByName("NOME")->AsString(), "tres");
    EXPECT_EQ(Scalar("select NOME from GER_TESTE where ID = 1"), "n1");
}

TEST_F(FirebirdFixture, ErrorsAboveTheLimitRollBackAndKeepEveryChange) {
    cds->Open();
    cds->FieldByName("ID")->ProviderFlags |= pfInKey;
    dsp->UpdateMode = upWhereKeyOnly;
    cds->Edit();
    cds->FieldByName("NOME")->SetAsString("ok");
    cds->Post();
    cds->Next();
    cds->Edit();
    cds->FieldByName("NOME")->SetAsString(QString(11, 'x'));
    cds->Post();
    // With no error allowed, the refused 11-character name on the second row stops the apply: row
    // 1's "ok" is rolled back and both changes stay pending.
    EXPECT_EQ(cds->ApplyUpdates(0), 1);
    EXPECT_EQ(cds->ChangeCount(), 2);
    EXPECT_EQ(Scalar("select NOME from GER_TESTE where ID = 1"), "um");
}

TEST_F(FirebirdFixture, NoStatementWithoutACondition) {
    cds->Open(); // no key field flagged
    dsp->UpdateMode = upWhereKeyOnly;
    cds->Delete();
    QString message;
    cds->OnReconcileError = [&](TClientDataSet*, const EReconcileError& e, TUpdateKind, TReconcileAction&) {
        message = e.Message;
    };
    // In key-only mode with no key field, no condition can be built, so the delete is reported
    // through the reconcile handler and no statement reaches the database.
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(message, "Unable to find record. No key specified.");
    EXPECT_TRUE(Statements.isEmpty());
    EXPECT_EQ(Scalar("select count(*) from GER_TESTE"), 3);
}

TEST_F(FirebirdFixture, AStatementTouchingTwoRowsRollsBackTheDelta) {
    // Two identical rows are inserted, and no key field is flagged to tell them apart.
    conn->ExecuteDirect("insert into GER_TESTE2 values (1, 'igual')");
    conn->ExecuteDirect("insert into GER_TESTE2 values (1, 'igual')");
    sds->SetCommandText("select * from GER_TESTE2");
    cds->Open();
    cds->Edit();
    cds->FieldByName("NOME")->SetAsString("outro");
    cds->Post();
    // The update would change both rows, so it counts as one error, both keep 'igual' and the
    // change stays pending.
    EXPECT_EQ(cds->ApplyUpdates(-1), 1);
    EXPECT_EQ(Scalar("select count(*) from GER_TESTE2 where NOME = 'igual'"), 2);
    EXPECT_EQ(cds->ChangeCount(), 1);
}

TEST_F(FirebirdFixture, ProviderTakesClientCommandTextOnlyWhenAllowed) {
    cds->CommandText = "select ID from GER_TESTE where ID = :ID";
    cds->Params().CreateParam(ftInteger, "ID")->SetAsInteger(2);
    // The provider refuses the client's own command text until poAllowCommandText is set; then the
    // query runs with parameter ID 2 and returns only row 2.
    EXPECT_THROW(cds->Open(), rtl::EDatabaseError);
    dsp->Options |= poAllowCommandText;
    cds->Open();
    EXPECT_EQ(Ids(*cds), QList<int>{2});
    EXPECT_FALSE(sds->Active()); // the provider closes what it opened
}

TEST_F(FirebirdFixture, TableNameCallbackDecidesWhereChangesGo) {
    // The callback gets the table read from the query and can replace it; the insert then goes to
    // GER_TESTE2 and lists only the assigned ID.
    dsp->OnGetTableName = [](QObject*, TDataSet*, QString& table) {
        EXPECT_EQ(table, "GER_TESTE");
        table = "GER_TESTE2";
    };
    sds->SetCommandText("select ID, NOME from GER_TESTE");
    cds->Open();
    cds->Append();
    cds->FieldByName("ID")->SetAsInteger(7);
    cds->Post();
    EXPECT_EQ(cds->ApplyUpdates(0), 0);
    EXPECT_EQ(Statements, QStringList{"insert into GER_TESTE2 (ID) values (?)"});
}
