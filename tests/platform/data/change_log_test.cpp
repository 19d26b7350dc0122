// The change log of a client data set: ChangeCount, Delta, CancelUpdates, MergeChangeLog, LogChanges, packets.
#include "tests/platform/data/fixture.h"

using namespace dal;

namespace {

// Values in column order ID, NOME, VALOR; MemoryDataSet merges them, so they start with no pending
// changes.
QList<QVariantList> ThreeRows() {
    return {{1, "um", 1.5}, {2, "dois", 2.0}, {3, "tres", 3.0}};
}

// ASSERT_TRUE in a void helper returns only from the helper, so the test goes on after a failed
// Locate.
void Rename(TClientDataSet& d, int id, const QString& name) {
    ASSERT_TRUE(d.Locate("ID", id));
    d.Edit();
    d.FieldByName("NOME")->SetAsString(name);
    d.Post();
}

} // namespace

// Five edits leave three changes. ID 2, edited twice, is one modify whose old values are the
// loaded ones. ID 1 is one delete. ID 4 is one insert. ID 5 is inserted and then deleted, so it
// cancels out.
TEST(ChangeLog, DeltaKeepsOperationsValuesAsLoadedAndOrder) {
    auto d = MemoryDataSet(ThreeRows());
    Rename(*d, 2, "DOIS");
    Rename(*d, 2, "Dois"); // a second edit keeps the first loaded values
    d->Locate("ID", 1);
    d->Delete();
    d->Append();
    d->FieldByName("ID")->SetAsInteger(4);
    d->Post();
    d->Append();
    d->FieldByName("ID")->SetAsInteger(5);
    d->Post();
    d->Delete(); // an inserted record that goes leaves nothing behind

    EXPECT_EQ(d->ChangeCount(), 3);
    const TDelta delta = d->Delta();
    ASSERT_EQ(delta.Records.size(), 3);
    EXPECT_EQ(delta.Records[0].UpdateKind, ukModify);
    EXPECT_EQ(delta.Records[0].OldValues, (QVariantList{2, "dois", 2.0}));
    EXPECT_EQ(delta.Records[0].NewValues, (QVariantList{2, "Dois", 2.0}));
    EXPECT_EQ(delta.Records[1].UpdateKind, ukDelete);
    EXPECT_EQ(delta.Records[1].OldValues, (QVariantList{1, "um", 1.5}));
    EXPECT_EQ(delta.Records[2].UpdateKind, ukInsert);
    // Fields left unset in the appended record come back as null variants.
    EXPECT_EQ(delta.Records[2].NewValues, (QVariantList{4, QVariant(), QVariant()}));

    d->Locate("ID", 2);
    EXPECT_EQ(d->UpdateStatus(), usModified);
    EXPECT_EQ(d->FieldByName("NOME")->OldValue(), "dois");
    EXPECT_EQ(d->FieldByName("NOME")->NewValue(), "Dois");
}

// CancelUpdates first drops the unposted edit, which is why the state is browse again. It then
// undoes both deletes, putting IDs 1 and 2 back in their places, and removes the inserted ID 9.
TEST(ChangeLog, CancelUpdatesRestoresEveryRecordInPlace) {
    auto d = MemoryDataSet(ThreeRows());
    Rename(*d, 3, "x");
    d->Locate("ID", 2);
    d->Delete();
    d->First();
    d->Delete();
    d->Append();
    d->FieldByName("ID")->SetAsInteger(9);
    d->Post();
    d->Locate("ID", 3);
    d->Edit();
    d->FieldByName("NOME")->SetAsString("pending edit");
    d->CancelUpdates();
    EXPECT_EQ(d->State(), dsBrowse);
    EXPECT_EQ(Ids(*d), (QList<int>{1, 2, 3}));
    EXPECT_EQ(d->ChangeCount(), 0);
    d->Locate("ID", 3);
    EXPECT_EQ(d->FieldByName("NOME")->AsString(), "tres");
}

TEST(ChangeLog, MergeMakesChangesTheBaseAndLogChangesOffKeepsNoLog) {
    auto d = MemoryDataSet(ThreeRows());
    Rename(*d, 1, "novo");
    d->Locate("ID", 2);
    d->Delete();
    d->MergeChangeLog();
    EXPECT_EQ(d->ChangeCount(), 0);
    // After the merge there is nothing to undo: the delete stays and "novo" has become the old
    // value.
    d->CancelUpdates();
    EXPECT_EQ(Ids(*d), (QList<int>{1, 3}));
    d->Locate("ID", 1);
    EXPECT_EQ(d->FieldByName("NOME")->OldValue(), "novo");

    // With logging off, posts change the data but add nothing to the log, so the appended record
    // reads as unmodified.
    d->SetLogChanges(false);
    Rename(*d, 3, "sem log");
    d->Append();
    d->FieldByName("ID")->SetAsInteger(8);
    d->Post();
    EXPECT_EQ(d->ChangeCount(), 0);
    EXPECT_EQ(d->UpdateStatus(), usUnmodified);
}

TEST(ChangeLog, PacketCopyCarriesRowsAndPendingChangesAndThenStandsAlone) {
    auto source = MemoryDataSet(ThreeRows());
    Rename(*source, 2, "alterado");
    TClientDataSet copy;
    // The packet carries the rows and the pending change, so the copy opens with ChangeCount 1 and
    // can undo the change on its own.
    copy.SetData(source->Data());
    EXPECT_TRUE(copy.Active());
    EXPECT_EQ(Ids(copy), (QList<int>{1, 2, 3}));
    EXPECT_EQ(copy.ChangeCount(), 1);
    Rename(copy, 1, "só na cópia");
    source->Locate("ID", 1);
    EXPECT_EQ(source->FieldByName("NOME")->AsString(), "um");
    copy.CancelUpdates();
    copy.Locate("ID", 2);
    EXPECT_EQ(copy.FieldByName("NOME")->AsString(), "dois");
}

TEST(ChangeLog, ApplyWithoutProviderIsAnErrorAndWithoutChangesIsNothing) {
    auto d = MemoryDataSet(ThreeRows());
    // With nothing to apply, no provider is needed and the result is 0.
    EXPECT_EQ(d->ApplyUpdates(-1), 0);
    Rename(*d, 1, "x");
    try {
        d->ApplyUpdates(-1);
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message, "cdsMemoria: Missing data provider or data packet");
    }
    // The failed apply keeps the pending change in the log.
    EXPECT_EQ(d->ChangeCount(), 1);
}
