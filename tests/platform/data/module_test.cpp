// Client/server pairing by provider name, the recording connection and the table model.
#include "platform/data/data_module.h"
#include "platform/data/dataset_model.h"
#include "tests/platform/data/fixture.h"

using namespace dal;

// Only a leading prefix is replaced by "dsp", never a later occurrence. The prefix matches
// ignoring case only in IgnoreCase mode. A name without the prefix comes back unchanged.
TEST(Pairing, ProviderNameReplacesTheFirstPrefix) {
    struct {
        QString name, prefix;
        TNameCase nameCase;
        QString expected;
    } cases[] = {
        {"cdsEmpresa", "cds", TNameCase::Exact, "dspEmpresa"},
        {"sdsAux", "sds", TNameCase::Exact, "dspAux"},
        {"cdsAuxcds", "cds", TNameCase::Exact, "dspAuxcds"},
        {"CDSEmpresa", "cds", TNameCase::Exact, "CDSEmpresa"},
        {"CDSEmpresa", "cds", TNameCase::IgnoreCase, "dspEmpresa"},
        {"memoria", "cds", TNameCase::Exact, "memoria"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PairedProviderName(c.name, c.prefix, c.nameCase), c.expected);
}

// PairWithServer gives each client data set the server provider named after it, or nullptr when
// there is none. It also installs a BeforeOpen that binds again. The own BeforeOpen of CDSEmpresa
// still runs in both modes.
TEST(Pairing, ClientDataSetsBindToServerProvidersAndRebindBeforeOpen) {
    TDataModule server(nullptr, "dmServer");
    auto* sds = server.Create<TSQLDataSet>("sdsEmpresa");
    auto* dspEmpresa = new TDataSetProvider(&server, "dspEmpresa", sds);
    auto* dspUsuarioV = new TDataSetProvider(&server, "DspUsuarioV", sds);

    for (TNameCase nameCase : {TNameCase::Exact, TNameCase::IgnoreCase}) {
        TDataModule client(nullptr, "dmClient");
        auto* cdsEmpresa = client.Create<TClientDataSet>("cdsEmpresa");
        auto* upper = client.Create<TClientDataSet>("CDSEmpresa");
        auto* usuarioV = client.Create<TClientDataSet>("cdsUsuarioV");
        auto* memoria = client.Create<TClientDataSet>("cdsMemoria");
        bool ownHandler = false;
        upper->BeforeOpen = [&](TDataSet*) { ownHandler = true; };
        PairWithServer(&client, &server, nullptr, nameCase);
        EXPECT_EQ(cdsEmpresa->Provider(), dspEmpresa);
        EXPECT_EQ(usuarioV->Provider(), dspUsuarioV); // the lookup ignores letter case
        EXPECT_EQ(upper->Provider(), nameCase == TNameCase::IgnoreCase ? dspEmpresa : nullptr);
        EXPECT_EQ(memoria->Provider(), nullptr);
        EXPECT_TRUE(bool(cdsEmpresa->BeforeOpen));
        // Clearing the provider and calling BeforeOpen puts the paired provider back.
        cdsEmpresa->SetProvider(nullptr);
        cdsEmpresa->BeforeOpen(cdsEmpresa);
        EXPECT_EQ(cdsEmpresa->Provider(), dspEmpresa);
        upper->BeforeOpen(upper);
        EXPECT_TRUE(ownHandler);
    }
}

// Opening an unavailable driver fails. In recording mode each statement is recorded with its
// values and answered from a canned result whose key occurs in its text. The entry carrying a
// message makes its statement throw.
TEST(RecordingConnection, RecordsStatementsAndAnswersFromCannedRows) {
    TSQLConnection c;
    c.DriverName = "MSSQL";
    EXPECT_EQ(c.DatabaseKind(), dkSQLServer);
    EXPECT_EQ(DriverFamilyName(c.DatabaseKind()), "MSSQL");
    try {
        c.Open();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message, "The driver \"MSSQL\" is not available on this installation");
    }
    c.SetRecording(true);
    c.AddCannedResult("from GER_EMPRESA", {{"EMPRESA", "NOME"}, {{1, "Matriz"}, {2, "Filial"}}});
    c.AddCannedResult("GER_FALHA", {{}, {}, 0, "tabela inexistente"});
    TSQLDataSet q;
    q.SetSQLConnection(&c);
    q.SetCommandText("select EMPRESA, NOME from GER_EMPRESA where EMPRESA > :E");
    q.ParamByName("E")->SetAsInteger(0);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 2);
    EXPECT_EQ(q.FieldByName("NOME")->AsString(), "Matriz");
    // A statement matching no canned result reports 1.
    EXPECT_EQ(c.ExecuteDirect("update X set A = 1"), 1);
    EXPECT_THROW(c.ExecuteDirect("delete from GER_FALHA"), rtl::EDatabaseError);
    const auto rec = c.RecordedStatements();
    // The select, the update and the failed delete are recorded in order: three entries.
    ASSERT_EQ(rec.size(), 3);
    EXPECT_EQ(rec[0].Text, "select EMPRESA, NOME from GER_EMPRESA where EMPRESA > :E");
    EXPECT_EQ(rec[0].Values, QVariantList{0});
    auto clone = c.CloneConnection();
    clone->ExecuteDirect("insert into Y values (1)");
    EXPECT_EQ(c.RecordedStatements().size(), 4); // a clone records into the same list
}

// A host before the colon, with an optional "/port" and even before a drive-letter path, makes a
// server name. Plain paths, drive letters and a colon after a slash do not.
TEST(RecordingConnection, ServerDatabaseNames) {
    for (const char* s : {"servidor:/dados/x.fdb", "servidor/3051:/dados/x.fdb", "10.0.0.1:C:\\dados\\x.fdb"})
        EXPECT_TRUE(IsServerDatabase(s)) << s;
    for (const char* s : {"/dados/x.fdb", "C:\\dados\\x.fdb", "./x.fdb", "x.fdb", "/tmp/a:b.fdb"})
        EXPECT_FALSE(IsServerDatabase(s)) << s;
}

// Rollback discards the update. A second StartTransaction inside an open one throws. The committed
// value is read through a separate cloned connection.
TEST_F(FirebirdFixture, TransactionsCommitAndRollBack) {
    conn->StartTransaction();
    EXPECT_TRUE(conn->InTransaction());
    conn->ExecuteDirect("update GER_TESTE set NOME = 'x'");
    conn->Rollback();
    EXPECT_EQ(Scalar("select count(*) from GER_TESTE where NOME = 'x'"), 0);
    conn->StartTransaction();
    EXPECT_THROW(conn->StartTransaction(), rtl::EDatabaseError);
    conn->ExecuteDirect("update GER_TESTE set NOME = 'y' where ID = 1");
    conn->Commit();
    EXPECT_FALSE(conn->InTransaction());
    auto clone = conn->CloneConnection();
    clone->Open();
    TSQLDataSet q;
    q.SetSQLConnection(clone.get());
    q.SetCommandText("select NOME from GER_TESTE where ID = 1");
    q.Open();
    EXPECT_EQ(q.Fields()[0]->AsString(), "y");
}

// Statements that return one row without a cursor (DML with RETURNING, procedure calls) end after that row;
// the driver would otherwise hand the same row back for ever.
TEST_F(FirebirdFixture, QueryOfDmlWithReturningGivesOneRow) {
    // Row 2 starts with VALOR 20, so the returned value is 21.
    TParams params;
    params.CreateParam(ftInteger, "ID", ptInput)->SetAsInteger(2);
    const TQueryResult r = conn->Query("update GER_TESTE set VALOR = VALOR + 1 where ID = :ID returning VALOR", params);
    ASSERT_EQ(r.Rows.Rows.size(), 1);
    EXPECT_DOUBLE_EQ(r.Rows.Rows.at(0).Values.at(0).toDouble(), 21.0);
    const TQueryResult none = conn->Query("update GER_TESTE set VALOR = 0 where ID = -1 returning VALOR", {});
    // With no row updated, at most one row may come back.
    EXPECT_LE(none.Rows.Rows.size(), 1);
}

// The hidden ID column leaves two model columns. Headers show the display label and cells the
// display text. setData puts the data set in edit and submit posts it. The record being appended
// shows as a row. Text that is no number is refused with LastError set. A filter reduces the rows.
TEST(TableModel, ShowsRecordsAndEditsThroughTheDataSet) {
    auto d = MemoryDataSet({{1, "um", 1234.5}, {2, "dois", 2.0}});
    d->FieldByName("VALOR")->DisplayFormat = "#,##0.00";
    d->FieldByName("NOME")->SetDisplayLabel("Nome");
    d->FieldByName("ID")->Visible = false;
    TDataSetModel m(d.get());
    ASSERT_EQ(m.rowCount(), 2);
    ASSERT_EQ(m.columnCount(), 2);
    EXPECT_EQ(m.headerData(0, Qt::Horizontal).toString(), "Nome");
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "1.234,50");
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), "dois");

    EXPECT_TRUE(m.setData(m.index(1, 0), "DOIS"));
    EXPECT_EQ(d->State(), dsEdit);
    EXPECT_TRUE(m.submit());
    EXPECT_EQ(d->State(), dsBrowse);
    EXPECT_EQ(d->ChangeCount(), 1);
    EXPECT_EQ(m.data(m.index(1, 0)).toString(), "DOIS");

    d->Append();
    EXPECT_EQ(m.rowCount(), 3); // the record being inserted shows
    d->Cancel();
    EXPECT_EQ(m.rowCount(), 2);
    // "abc" cannot become a float, so setData returns false.
    EXPECT_FALSE(m.setData(m.index(0, 1), "abc"));
    EXPECT_FALSE(m.LastError().isEmpty());
    d->Cancel();
    d->SetFilter("ID = 2");
    d->SetFiltered(true);
    EXPECT_EQ(m.rowCount(), 1);
}
