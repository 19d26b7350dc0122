/*
 * Two helpers for the tests. MemoryDataSet builds an in-memory data set named cdsMemoria by
 * appending and posting each row, then merges the change log so the rows form its base and moves
 * to the first record. Ids walks the records and goes back to the starting bookmark if it is still
 * valid.
 */
#include "tests/platform/data/fixture.h"

std::unique_ptr<dal::TClientDataSet> MemoryDataSet(const QList<QVariantList>& rows) {
    auto cds = std::make_unique<dal::TClientDataSet>(nullptr, "cdsMemoria");
    cds->FieldDefs().Add("ID", dal::ftInteger);
    cds->FieldDefs().Add("NOME", dal::ftString, 20);
    cds->FieldDefs().Add("VALOR", dal::ftFloat);
    cds->CreateDataSet();
    for (const QVariantList& r : rows) {
        cds->Append();
        for (int i = 0; i < r.size(); ++i)
            cds->Fields()[i]->SetValue(r.at(i));
        cds->Post();
    }
    // Without this merge every loaded row would stay in the log as a pending insert.
    cds->MergeChangeLog();
    cds->First();
    return cds;
}

QList<int> Ids(dal::TDataSet& ds) {
    QList<int> ids;
    const dal::TBookmark b = ds.Bookmark();
    ds.First();
    while (!ds.Eof()) {
        ids << ds.FieldByName("ID")->AsInteger();
        ds.Next();
    }
    if (ds.BookmarkValid(b)) ds.GotoBookmark(b);
    return ids;
}
