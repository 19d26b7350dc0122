// Cursor, filters, indexes, Locate and Lookup, calculated and lookup fields.
#include "tests/platform/data/fixture.h"

using namespace dal;

namespace {

// Builds the shared five-row set: row 4 has a null NOME, row 5 a null VALOR, and SITUACAO takes N,
// C and X, so filters, indexes and Locate each meet nulls and mixed case.
std::unique_ptr<TClientDataSet> Situacoes() {
    auto d = std::make_unique<TClientDataSet>(nullptr, "cdsSituacao");
    d->FieldDefs().Add("ID", ftInteger);
    d->FieldDefs().Add("NOME", ftString, 20);
    d->FieldDefs().Add("VALOR", ftFloat);
    d->FieldDefs().Add("SITUACAO", ftString, 1);
    d->CreateDataSet();
    const QList<QVariantList> rows = {{1, "Ana", 5.0, "N"},
                                      {2, "bruno", 15.0, "C"},
                                      {3, "Abel", 25.0, "N"},
                                      {4, QVariant(), 35.0, "X"},
                                      {5, "carla", QVariant(), "N"}};
    for (const auto& r : rows) {
        d->Append();
        for (int i = 0; i < r.size(); ++i)
            d->Fields()[i]->SetValue(r[i]);
        d->Post();
    }
    // Merging turns the appended rows into loaded ones, so each test starts with nothing pending.
    d->MergeChangeLog();
    return d;
}

} // namespace

TEST(Navigation, BofEofAndMoveByWalkLikeThePlatform) {
    auto d = MemoryDataSet({{1, "a", 0.0}, {2, "b", 0.0}, {3, "c", 0.0}});
    d->First();
    EXPECT_TRUE(d->Bof());
    // MoveBy answers the steps it really took: from record 1 of 3 only two fit, so 5 gives 2, the
    // cursor stops on record 3 and the attempt to go further sets Eof.
    EXPECT_EQ(d->MoveBy(5), 2);
    EXPECT_TRUE(d->Eof());
    EXPECT_EQ(d->RecNo(), 3);
    d->Prior();
    EXPECT_FALSE(d->Eof());
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 2);
    const TBookmark b = d->Bookmark();
    d->Last();
    d->GotoBookmark(b);
    EXPECT_EQ(d->RecNo(), 2);
    // Deleting record 2 of 3 leaves ID 3 current, and the bookmark taken on the deleted record no
    // longer resolves.
    d->Delete();
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 3); // the next record becomes current
    EXPECT_FALSE(d->BookmarkValid(b));
    auto empty = MemoryDataSet({});
    EXPECT_TRUE(empty->Bof() && empty->Eof() && empty->IsEmpty());
}

TEST(Navigation, FilterExpressions) {
    auto d = Situacoes();
    // Each case gives the IDs that pass, in table order. 'A*' is a prefix match giving Ana and
    // Abel, but with foNoPartialCompare the asterisk is literal and nothing passes. Carla's null
    // VALOR fails even under NOT (VALOR > 10). VALOR < 35 drops row 4 at exactly 35. Quoted '20'
    // and '3' are read as numbers.
    struct {
        QString filter;
        TFilterOptions options;
        QList<int> ids;
    } cases[] = {
        {"SITUACAO = 'N' OR SITUACAO = 'C'", {}, {1, 2, 3, 5}},
        {"SITUACAO = 'N' AND NOT (VALOR > 10)", {}, {1}},
        {"(VALOR >= 15 and VALOR < 35) or ID = 5", {}, {2, 3, 5}},
        {"NOME = 'A*'", {}, {1, 3}},
        {"NOME = 'a*'", foCaseInsensitive, {1, 3}},
        {"NOME = 'A*'", foNoPartialCompare, {}},
        {"NOME IS NULL", {}, {4}},
        {"NOME <> NULL and VALOR is not null", {}, {1, 2, 3}},
        {"ID IN (2, 4)", {}, {2, 4}},
        {"NOME LIKE '%r%'", {}, {2, 5}},
        {"NOME LIKE 'a%'", foCaseInsensitive, {1, 3}},
        {"VALOR > '20' AND ID IN ('3', 5)", {}, {3}},
        {"SITUACAO <> 'N'", {}, {2, 4}},
        {"[ID] <> 1 AND ID != 2", {}, {3, 4, 5}},
    };
    for (const auto& c : cases) {
        d->SetFilterOptions(c.options);
        d->SetFilter(c.filter);
        d->SetFiltered(true);
        EXPECT_EQ(Ids(*d), c.ids) << c.filter.toStdString();
        // RecordCount counts only the records the filter lets through.
        EXPECT_EQ(d->RecordCount(), c.ids.size());
        d->SetFiltered(false);
    }
    // The expression ends after OR; the error names position 18, one past its 17 characters, where
    // the missing operand was expected.
    d->SetFilter("SITUACAO = 'N' OR");
    try {
        d->SetFiltered(true);
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        EXPECT_EQ(e.Message, "Invalid filter expression at position 18: SITUACAO = 'N' OR");
    }
    // A filter that fails to parse leaves filtering off.
    EXPECT_FALSE(d->Filtered());
    d->SetFilter("NADA = 1");
    // A field name the set does not have is refused in the same way.
    EXPECT_THROW(d->SetFiltered(true), rtl::EDatabaseError);

    d->SetFilter("");
    // With empty filter text the handler alone decides; keeping even IDs leaves 2 and 4.
    d->OnFilterRecord = [](TDataSet* ds, bool& accept) { accept = ds->FieldByName("ID")->AsInteger() % 2 == 0; };
    d->SetFiltered(true);
    EXPECT_EQ(Ids(*d), (QList<int>{2, 4}));
}

TEST(Navigation, IndexesOrderNewRecordsAndRefuseDuplicateKeys) {
    auto d = Situacoes();
    // Ordering by SITUACAO then NOME gives C (2), then N with Abel (3), Ana (1) and carla (5),
    // then X (4).
    d->SetIndexFieldNames("SITUACAO;NOME");
    EXPECT_EQ(Ids(*d), (QList<int>{2, 3, 1, 5, 4}));
    d->IndexDefs().append({"IDX_DESC", "VALOR", ixDescending});
    d->SetIndexName("IDX_DESC");
    // Descending VALOR gives 35, 25, 15 and 5, and row 5 with its null VALOR comes last.
    EXPECT_EQ(Ids(*d), (QList<int>{4, 3, 2, 1, 5}));
    d->Append();
    d->FieldByName("ID")->SetAsInteger(6);
    d->FieldByName("VALOR")->SetAsFloat(20);
    d->Post();
    // The posted record with VALOR 20 lands between 25 and 15 and stays current.
    EXPECT_EQ(Ids(*d), (QList<int>{4, 3, 6, 2, 1, 5}));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 6);

    d->IndexDefs().append({"IDX_ID", "ID", ixPrimary | ixUnique});
    d->SetIndexName("IDX_ID");
    ASSERT_TRUE(d->FindKey({3}));
    EXPECT_EQ(d->FieldByName("NOME")->AsString(), "Abel");
    for (int id : {1, 2, 4, 5, 6}) {  // found by halving the ordered rows, first and last included
        ASSERT_TRUE(d->FindKey({id})) << id;
        EXPECT_EQ(d->FieldByName("ID")->AsInteger(), id);
    }
    // Keys past either end of the ID order, 7 and 0, are not found.
    EXPECT_FALSE(d->FindKey({7}));
    EXPECT_FALSE(d->FindKey({0}));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 6);  // a failed FindKey does not move
    ASSERT_TRUE(d->FindKey({"3"}));  // the key value is read as the field's kind
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 3);
    d->SetIndexName("IDX_DESC");
    // On the descending index FindKey searches VALOR, so 20 finds the record posted above.
    ASSERT_TRUE(d->FindKey({20}));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 6);
    d->SetIndexName("IDX_ID");
    d->Append();
    d->FieldByName("ID")->SetAsInteger(3);
    // ID 3 already exists under the unique index, so Post raises and the record stays in insert
    // state.
    EXPECT_THROW(d->Post(), rtl::EDatabaseError);
    EXPECT_EQ(d->State(), dsInsert);
}

TEST(Navigation, LocateAndLookup) {
    auto d = Situacoes();
    // Case-insensitive Locate matches "abel" with Abel.
    EXPECT_TRUE(d->Locate("NOME", "abel", loCaseInsensitive));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 3);
    // A partial key matches the start of the value, so "br" finds bruno; the next call, without
    // the option, needs the whole value and fails.
    EXPECT_TRUE(d->Locate("NOME", "br", loPartialKey));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 2);
    EXPECT_FALSE(d->Locate("NOME", "br"));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 2); // a failed Locate does not move
    // Several fields are separated by semicolons and take a list of values in the same order; "25"
    // is compared as the number 25, so N with 25 is row 3, not row 1.
    EXPECT_TRUE(d->Locate("SITUACAO;VALOR", QVariantList{"N", "25"}));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 3);
    // A null key finds the record whose NOME is null.
    EXPECT_TRUE(d->Locate("NOME", QVariant()));
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 4);
    EXPECT_EQ(d->Lookup("ID", 5, "NOME"), "carla");
    // Several result fields come back as a list in the order named; a missing key gives an invalid
    // variant, and none of the Lookup calls moves the cursor from row 4.
    EXPECT_EQ(d->Lookup("ID", 1, "NOME;VALOR"), (QVariantList{"Ana", 5.0}));
    EXPECT_FALSE(d->Lookup("ID", 99, "NOME").isValid());
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 4);
}

TEST(Navigation, CalculatedAndLookupFields) {
    auto nomes = MemoryDataSet({{1, "Normal", 0.0}, {2, "Cancelada", 0.0}});
    TClientDataSet d;
    d.FieldDefs().Add("ID", ftInteger);
    d.FieldDefs().Add("TIPO", ftInteger);
    d.FieldDefs().Add("VALOR", ftFloat);
    // Calculated and lookup fields are added before CreateDataSet, beside the three stored fields.
    TField* dobro = d.AddField("DOBRO", ftFloat, 0, fkCalculated);
    TField* tipo = d.AddField("DES_TIPO", ftString, 20, fkLookup);
    // The lookup takes this set's TIPO, finds the row of nomes whose ID equals it and shows that
    // row's NOME.
    tipo->LookupDataSet = nomes.get();
    tipo->KeyFields = "TIPO";
    tipo->LookupKeyFields = "ID";
    tipo->LookupResultField = "NOME";
    int calls = 0;
    // The handler runs in dsCalcFields state, the only state in which DOBRO may be written, and
    // doubles VALOR: 4.5 gives 9.
    d.OnCalcFields = [&](TDataSet* ds) {
        ++calls;
        EXPECT_EQ(ds->State(), dsCalcFields);
        ds->FieldByName("DOBRO")->SetAsFloat(ds->FieldByName("VALOR")->AsFloat() * 2);
    };
    d.CreateDataSet();
    d.Append();
    d.FieldByName("ID")->SetAsInteger(1);
    d.FieldByName("TIPO")->SetAsInteger(2);
    d.FieldByName("VALOR")->SetAsFloat(4.5);
    EXPECT_DOUBLE_EQ(dobro->AsFloat(), 9.0); // recalculated while editing
    EXPECT_EQ(tipo->AsString(), "Cancelada");
    d.Post();
    d.Append();
    d.FieldByName("ID")->SetAsInteger(2);
    d.FieldByName("TIPO")->SetAsInteger(7);
    d.Post();
    // TIPO 7 has no row in nomes, so the lookup field is null.
    EXPECT_TRUE(tipo->IsNull());
    d.First();
    EXPECT_DOUBLE_EQ(dobro->AsFloat(), 9.0);
    EXPECT_GT(calls, 0);
    EXPECT_THROW(dobro->SetAsFloat(1), rtl::EDatabaseError); // only OnCalcFields writes it
    // A filter can test a calculated field: only record 1, with DOBRO 9, passes; record 2 was
    // posted without VALOR.
    d.SetFilter("DOBRO > 1");
    d.SetFiltered(true);
    EXPECT_EQ(Ids(d), QList<int>{1});
}

// The row a grid shows as current follows the cursor through a filter, an index order, a record being inserted
// (shown where it will go) and a delete; a record the filter hides is no row.
TEST(Navigation, TheCurrentViewRowFollowsTheCursor) {
    auto d = Situacoes();
    // Lists the IDs in the order the view shows them.
    const auto ids = [&] {
        QList<int> out;
        for (int v = 0; v < d->ViewCount(); ++v) out << d->ViewValue(v, d->FieldByName("ID")).toInt();
        return out;
    };
    ASSERT_TRUE(d->Locate("ID", 4));
    // Unfiltered and in table order, ID 4 sits at view row 3, counting from 0.
    EXPECT_EQ(d->CurrentViewRow(), 3);
    d->SetFilter("SITUACAO = 'N'");
    d->SetFiltered(true);
    EXPECT_EQ(ids(), QList<int>({1, 3, 5}));
    ASSERT_TRUE(d->Locate("ID", 5));
    EXPECT_EQ(d->CurrentViewRow(), 2);
    d->SetIndexFieldNames("NOME");
    // Under the filter, NOME order gives Abel, Ana, carla; the cursor stays on ID 5, still at view
    // row 2.
    EXPECT_EQ(ids(), QList<int>({3, 1, 5}));
    EXPECT_EQ(d->CurrentViewRow(), 2);
    d->GotoViewRow(0);
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), 3);
    EXPECT_EQ(d->CurrentViewRow(), 0);
    // Insert puts the new record before the current one, at view row 0, and the view counts it
    // before it is posted.
    d->Insert();
    EXPECT_EQ(d->ViewCount(), 4);
    EXPECT_EQ(d->CurrentViewRow(), 0);
    d->FieldByName("ID")->SetAsInteger(6);
    d->FieldByName("NOME")->SetAsString("Bia");
    d->FieldByName("SITUACAO")->SetAsString("N");
    d->Post();
    EXPECT_EQ(ids(), QList<int>({3, 1, 6, 5}));
    // After posting, "Bia" sorts between Ana and carla, so the new record shows at view row 2 and
    // remains current.
    EXPECT_EQ(d->CurrentViewRow(), 2);
    d->Delete();
    EXPECT_EQ(ids(), QList<int>({3, 1, 5}));
    // After the delete, the current record and the view row reported for it agree.
    EXPECT_EQ(d->FieldByName("ID")->AsInteger(), d->ViewValue(d->CurrentViewRow(), d->FieldByName("ID")).toInt());
    d->SetFiltered(false);
    ASSERT_TRUE(d->Locate("ID", 2));
    EXPECT_EQ(d->CurrentViewRow(), 3);  // after the one without a name, Abel and Ana
}
