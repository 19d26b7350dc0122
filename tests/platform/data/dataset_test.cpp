// The state machine, events and silent abort of a data set; fields and their conversions.
#include <optional>

#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "tests/platform/data/fixture.h"

using namespace dal;

// Every one of the 13 events appends its name to log. Each step clears the log, runs, and compares
// the exact sequence, so both the set of events and their order are checked.
TEST(DataSetStates, EventsComeInThePlatformsOrder) {
    auto d = MemoryDataSet({{1, "um", 1.0}, {2, "dois", 2.0}});
    QStringList log;
    const char* names[] = {"BeforeInsert", "AfterInsert",  "OnNewRecord",  "BeforeEdit",  "AfterEdit",
                           "BeforePost",   "AfterPost",    "BeforeCancel", "AfterCancel", "BeforeDelete",
                           "AfterDelete",  "BeforeScroll", "AfterScroll"};
    TDataSetNotifyEvent* events[] = {&d->BeforeInsert, &d->AfterInsert,  &d->OnNewRecord, &d->BeforeEdit,
                                     &d->AfterEdit,    &d->BeforePost,   &d->AfterPost,   &d->BeforeCancel,
                                     &d->AfterCancel,  &d->BeforeDelete, &d->AfterDelete, &d->BeforeScroll,
                                     &d->AfterScroll};
    // 13 is the length of both arrays, which must stay paired index by index.
    for (int i = 0; i < 13; ++i)
        *events[i] = [&log, n = names[i]](TDataSet*) { log << n; };

    // One action and the events it must raise, in order.
    struct Step {
        std::function<void()> run;
        QStringList expected;
    } steps[] = {
        {[&] { d->Insert(); }, {"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll"}},
        {[&] {
             // The record is still in insert from the previous step, so only the post events fire.
             d->FieldByName("ID")->SetAsInteger(5);
             d->Post();
         },
         {"BeforePost", "AfterPost"}},
        {[&] {
             // Edit followed by Cancel does not move, so no scroll events fire.
             d->Edit();
             d->Cancel();
         },
         {"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}},
        {[&] { d->Delete(); }, {"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}},
        // Moving while editing posts the modified record first.
        {[&] {
             // No explicit Post: Next posts the pending edit first, and that post comes before the
             // scroll events.
             d->Edit();
             d->FieldByName("NOME")->SetAsString("x");
             d->Next();
         },
         {"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}},
    };
    // The steps share d and run in order, so each one starts from where the previous left it.
    for (auto& s : steps) {
        log.clear();
        s.run();
        EXPECT_EQ(log, s.expected);
    }
}

// An Abort raised in BeforePost makes Post throw EAbort while the record stays in edit with its
// typed value. Once refuse is cleared the same edit posts. An aborted delete and an aborted append
// each leave the data set unchanged.
TEST(DataSetStates, SilentAbortStopsTheOperationAndKeepsTheRecord) {
    auto d = MemoryDataSet({{1, "um", 1.0}, {2, "dois", 2.0}});
    bool refuse = true;
    d->BeforePost = [&](TDataSet*) {
        if (refuse) rtl::Abort();
    };
    d->BeforeDelete = [](TDataSet*) { rtl::Abort(); };
    d->Edit();
    d->FieldByName("NOME")->SetAsString("corrigir");
    EXPECT_THROW(d->Post(), rtl::EAbort);
    EXPECT_EQ(d->State(), dsEdit);
    EXPECT_EQ(d->FieldByName("NOME")->AsString(), "corrigir");
    refuse = false;
    d->Post();
    EXPECT_THROW(d->Delete(), rtl::EAbort);
    EXPECT_EQ(Ids(*d), (QList<int>{1, 2}));
    // The single change is the post that succeeded.
    EXPECT_EQ(d->ChangeCount(), 1);

    // An Abort in OnNewRecord cancels the whole append: state returns to browse and no record is
    // added.
    d->OnNewRecord = [](TDataSet*) { rtl::Abort(); };
    EXPECT_THROW(d->Append(), rtl::EAbort);
    EXPECT_EQ(d->State(), dsBrowse);
    EXPECT_EQ(d->RecordCount(), 2);
}

// The fourth argument of Add marks ID as required. On an empty data set, Edit starts an insert.
// The value set in OnNewRecord does not mark the record as modified. Post then fails on the empty
// required field until ID is given.
TEST(DataSetStates, NewRecordDefaultsRequiredFieldsAndEditOnEmpty) {
    TClientDataSet d(nullptr, "cdsX");
    d.FieldDefs().Add("ID", ftInteger, 0, true);
    d.FieldDefs().Add("NOME", ftString, 10);
    d.OnNewRecord = [](TDataSet* ds) { ds->FieldByName("NOME")->SetAsString("padrão"); };
    d.CreateDataSet();
    d.Edit(); // an empty data set inserts
    EXPECT_EQ(d.State(), dsInsert);
    EXPECT_FALSE(d.Modified());
    EXPECT_EQ(d.FieldByName("NOME")->AsString(), "padrão");
    try {
        d.Post();
        FAIL();
    } catch (const rtl::EDatabaseError& e) {
        // Messages are prefixed with the data set's name.
        EXPECT_EQ(e.Message, "cdsX: Field 'ID' must have a value");
    }
    d.FieldByName("ID")->SetAsInteger(1);
    d.Post();
    EXPECT_EQ(d.RecordCount(), 1);
}

// The cases run in order on the same d. The third case defines field A and creates the data set,
// so the fourth looks up B on an open data set. The fifth finds A but the data set is in browse.
TEST(DataSetStates, ErrorsOfMisuseNameTheDataSet) {
    TClientDataSet d(nullptr, "cdsY");
    struct {
        std::function<void()> run;
        const char* message;
    } cases[] = {
        {[&] { d.First(); }, "cdsY: Cannot perform this operation on a closed dataset"},
        {[&] { d.Open(); }, "cdsY: Missing data provider or data packet"},
        {[&] {
             d.FieldDefs().Add("A", ftInteger);
             d.CreateDataSet();
             d.Delete();
         },
         "cdsY: Cannot perform this operation on an empty dataset"},
        {[&] { d.FieldByName("B"); }, "cdsY: Field 'B' not found"},
        {[&] { d.FieldByName("A")->SetAsInteger(1); }, "cdsY: Dataset not in edit or insert mode"},
    };
    for (auto& c : cases) {
        try {
            c.run();
            // Reached only when the case threw nothing.
            ADD_FAILURE() << c.message;
        } catch (const rtl::EDatabaseError& e) {
            EXPECT_EQ(e.Message, c.message);
        }
    }
}

// Texts use a decimal comma and day-first dates: "02/01/2024" is 2 January, as the yyyy-mm-dd
// check shows. A float stored into a text field becomes "2,5".
TEST(Fields, ConversionsFollowTheSessionSettings) {
    TClientDataSet d;
    d.FieldDefs().Add("I", ftInteger);
    d.FieldDefs().Add("F", ftFloat);
    d.FieldDefs().Add("D", ftDateTime);
    d.FieldDefs().Add("S", ftString, 20);
    d.CreateDataSet();
    d.Append();
    d.FieldByName("F")->SetAsString("1234,5");
    d.FieldByName("I")->SetAsString("42");
    d.FieldByName("D")->SetAsString("02/01/2024 10:30:00");
    d.FieldByName("S")->SetAsFloat(2.5);
    EXPECT_DOUBLE_EQ(d.FieldByName("F")->AsFloat(), 1234.5);
    EXPECT_EQ(d.FieldByName("F")->AsString(), "1234,5");
    EXPECT_EQ(d.FieldByName("I")->AsInteger(), 42);
    EXPECT_EQ(d.FieldByName("D")->AsString(), "02/01/2024 10:30:00");
    EXPECT_EQ(rtl::FormatDateTime("yyyy-mm-dd", d.FieldByName("D")->AsDateTime()), "2024-01-02");
    EXPECT_EQ(d.FieldByName("S")->AsString(), "2,5");
    // "4x" is refused with EConvertError.
    EXPECT_THROW(d.FieldByName("I")->SetAsString("4x"), rtl::EConvertError);
    EXPECT_EQ(d.FieldByName("I")->AsInteger(), 42); // a refused value leaves the old one
    // Empty text sets a number field to null. A null then reads as 0 and as empty text.
    d.FieldByName("I")->SetAsString("");            // an empty text clears a number
    EXPECT_TRUE(d.FieldByName("I")->IsNull());
    EXPECT_EQ(d.FieldByName("I")->AsInteger(), 0);
    EXPECT_EQ(d.FieldByName("I")->AsString(), "");
    d.FieldByName("F")->DisplayFormat = "#,##0.00";
    // 1234.5 with "#,##0.00" gives a dot for thousands and a comma for decimals.
    EXPECT_EQ(d.FieldByName("F")->DisplayText(), "1.234,50");
}

// Each :name outside quotes and comments becomes ?, and Names lists the references in order,
// repeats included. A "::" cast is left alone, a name stops at "-", and a quote left open at the
// end protects the rest of the text.
TEST(Params, ReferencesBecomePlaceholdersOutsideQuotesAndComments) {
    struct {
        QString sql;
        QString text;
        QStringList names;
    } cases[] = {
        {"select * from T where A = :A and B = :b", "select * from T where A = ? and B = ?", {"A", "b"}},
        {"select ':X', \":Y\" from T where A = :A /* :C */ -- :D\n and E = :A",
         "select ':X', \":Y\" from T where A = ? /* :C */ -- :D\n and E = ?",
         {"A", "A"}},
        {"select 'it''s :X' from T where H = '12:30' and C = :C_1",
         "select 'it''s :X' from T where H = '12:30' and C = ?",
         {"C_1"}},
        {"select a::int from T", "select a::int from T", {}},
        {"select 1 - 2 / 3, '/* -- ' from T where A=:A-1 and B = 'x:",
         "select 1 - 2 / 3, '/* -- ' from T where A=?-1 and B = 'x:",
         {"A"}},
        {"select 'a' from T -- no parameter", "select 'a' from T -- no parameter", {}},
    };
    // Each case checks both the rewritten text and the collected names.
    for (const auto& c : cases) {
        const TParsedSQL p = ParseParameters(c.sql);
        EXPECT_EQ(p.Text, c.text);
        EXPECT_EQ(p.Names, c.names);
    }
    TParams params;
    params.CreateParam(ftInteger, "A")->SetAsInteger(5);
    // ParseSQL keeps one parameter per name, with ":a" matching the existing "A", so the count is
    // 2 and A's value stays 5.
    params.ParseSQL("select :a, :B, :a");
    ASSERT_EQ(params.Count(), 2);
    EXPECT_EQ(params[0]->AsInteger(), 5); // values survive by name
    // ValuesFor gives one value per reference; B was never set, so it reads as null.
    EXPECT_EQ(params.ValuesFor({"A", "B", "A"}), (QVariantList{5, QVariant(), 5}));
    // An unknown name throws rather than returning null.
    EXPECT_THROW(params.ParamByName("Z"), rtl::EDatabaseError);

    // Placeholders are counted, and replaced, by the same rules.
    EXPECT_EQ(ReplacePlaceholders("select '?', \"?\", ? /* ? */ from T where A = ? -- ?\n and B = ?",
                                  {{1, "cast(? as X)"}, {3, "Y"}}),
              "select '?', \"?\", ? /* ? */ from T where A = cast(? as X) -- ?\n and B = ?");
}

// A field of the current record reads its stored value where it lies; what it gives must be what the conversions
// of its value give, for every kind, null, empty and odd value, and it must follow an edit and a value the
// calculated-fields step shows.
TEST(Fields, ReadingsAgreeWithTheConversionsOfTheValue) {
    // Four rows: ordinary values; all nulls; negatives, an empty text, a UTC stamp and a null
    // date; and values whose types differ from their columns, such as text "12" in an integer
    // column and "x" in a date column.
    TFieldDefs defs;
    defs.Add("I", ftInteger);
    defs.Add("L", ftLargeint);
    defs.Add("F", ftFMTBcd);
    defs.Add("S", ftString, 20);
    defs.Add("T", ftTimeStamp);
    defs.Add("D", ftDate);
    TDataPacket packet;
    packet.Fields = defs;
    packet.Rows.SetColumns(defs);
    const QDateTime stamp(QDate(2024, 2, 29), QTime(23, 59, 58, 500));
    // 1 << 40 does not fit an int. The stamp falls on a leap day and carries milliseconds.
    packet.Rows.AppendBase(QVariantList{7, qlonglong(1) << 40, 2.75, QStringLiteral("Observação"), stamp, QDate(2024, 1, 2)});
    packet.Rows.AppendBase(QVariantList{QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
    packet.Rows.AppendBase(QVariantList{-3, qlonglong(-9), -0.5, QStringLiteral(""), stamp.toUTC(), QDate()});
    packet.Rows.AppendBase(QVariantList{QStringLiteral("12"), 5, 4, QString(), QDate(2024, 1, 3), QStringLiteral("x")});
    TClientDataSet d;
    // SetData opens the data set on the packet's rows.
    d.SetData(packet);
    // The same value, or the same error (a text that is no number).
    const auto same = [](auto read, auto convert) {
        using T = decltype(convert());
        // An empty optional means the call threw; both the value and the error message must agree.
        std::optional<T> got, want;
        QString gotError, wantError;
        try {
            got = read();
        } catch (const rtl::Exception& e) {
            gotError = e.Message;
        }
        try {
            want = convert();
        } catch (const rtl::Exception& e) {
            wantError = e.Message;
        }
        EXPECT_EQ(got, want);
        EXPECT_EQ(gotError, wantError);
    };
    // For each field of the current record, every accessor is compared with the free conversion
    // function applied to Value().
    const auto check = [&](const QString& where) {
        for (int i = 0; i < d.FieldCount(); ++i) {
            const TField* f = d.Fields()[i];
            SCOPED_TRACE((where + " " + f->FieldName).toStdString());
            const QVariant v = f->Value();
            EXPECT_EQ(f->AsString(), ValueToText(v));
            // Null text and empty text are told apart, so both must agree here as well.
            EXPECT_EQ(f->AsString().isNull(), ValueToText(v).isNull());
            same([&] { return f->AsLargeInt(); }, [&] { return ValueToInt64(v); });
            same([&] { return f->AsInteger(); }, [&] { return int(ValueToInt64(v)); });
            same([&] { return f->AsFloat(); }, [&] { return ValueToFloat(v); });
            same([&] { return f->AsDateTime(); }, [&] { return ValueToDateTime(v); });
        }
    };
    // Rows are labelled by RecNo so a failure names its row.
    for (d.First(); !d.Eof(); d.Next())
        check(QStringLiteral("row %1").arg(d.RecNo()));
    d.First();
    d.Edit();
    // During the edit the readings follow the edited buffer; Cancel brings back the stored 7.
    d.FieldByName("I")->SetAsInteger(99);
    d.FieldByName("S")->SetAsString("editado");
    EXPECT_EQ(d.FieldByName("I")->AsInteger(), 99);
    EXPECT_EQ(d.FieldByName("S")->AsString(), "editado");
    d.Cancel();
    EXPECT_EQ(d.FieldByName("I")->AsInteger(), 7);
    // A calculated field can only be added while the data set is closed. The OnCalcFields value
    // for S must then show in every reading after reopening on the same packet.
    d.Close();
    d.AddField("C", ftInteger, 0, fkCalculated);
    d.OnCalcFields = [](TDataSet* ds) { ds->FieldByName("S")->SetAsString("mostrado"); };
    d.SetData(packet);
    EXPECT_EQ(d.FieldByName("S")->AsString(), "mostrado");
    check(QStringLiteral("shown"));
}
