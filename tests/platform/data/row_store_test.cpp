// The row store under the data sets: every value reads back exactly as stored, whatever its kind, and the change
// log keeps what it kept as rows are edited, deleted, inserted, cancelled and merged many times over.
#include <QDateTime>
#include <QStringList>
#include <QTimeZone>
#include <gtest/gtest.h>

#include "platform/data/field_def.h"
#include "platform/data/pod_buffer.h"
#include "platform/data/row_store.h"

using namespace dal;

namespace {

struct KindCase {
    const char* name;
    TFieldType type;
    QVariantList values;
};

// Exactly the same value: same C++ type, same nullness, equal, and for a time stamp the same time spec.
void ExpectSame(const QVariant& got, const QVariant& want, const QString& where) {
    SCOPED_TRACE(where.toStdString());
    EXPECT_EQ(got.isValid(), want.isValid());
    EXPECT_EQ(got.metaType(), want.metaType());
    EXPECT_EQ(got.isNull(), want.isNull());
    EXPECT_EQ(got, want);
    if (want.metaType().id() == QMetaType::QDateTime) {
        EXPECT_EQ(got.toDateTime().timeSpec(), want.toDateTime().timeSpec());
    }
    if (want.metaType().id() == QMetaType::QString) {
        EXPECT_EQ(got.toString().isNull(), want.toString().isNull());
    }
}

TFieldDefs OneColumn(TFieldType type) {
    TFieldDefs defs;
    defs.Add(QStringLiteral("C"), type);
    return defs;
}

} // namespace

TEST(RowStore, EveryValueReadsBackAsItWasStored) {
    const QDateTime local(QDate(2024, 3, 5), QTime(14, 2, 33, 120));
    const QList<KindCase> cases = {
        {"integer",
         ftInteger,
         {0, -5, INT_MAX, qlonglong(7), QStringLiteral("12"), QVariant(QMetaType::fromType<int>())}},
        {"large integer", ftLargeint, {qlonglong(9007199254740993LL), qlonglong(-1), 3}},
        {"flag", ftBoolean, {true, false}},
        {"number", ftBCD, {1.25, -0.0, 1e300, 4.9e-324, 7}},
        {"date", ftDate, {QDate(2024, 2, 29), QDate(1, 1, 1), QDate()}},
        {"time", ftTime, {QTime(23, 59, 59, 999), QTime(0, 0), QTime()}},
        {"time stamp",
         ftTimeStamp,
         {local, local.toUTC(), local.toOffsetFromUtc(-3 * 3600), QDateTime(), QDate(2024, 1, 1)}},
        {"text",
         ftString,
         // Long texts (past 2 MB of characters in all, so that the pool's room moves to its large kind) among
         // empty ones.
         {QString(), QStringLiteral(""), QStringLiteral("Observação ç ü € 😀"), QString(20000, QChar(u'x')), 42,
          QString(32768, QChar(u'y')), QString(13000, QChar(u'w')), QString(1 << 20, QChar(u'v')), QStringLiteral(""),
          QString(32769, QChar(u'z')), QStringLiteral("curto")}},
        {"memo", ftMemo, {QStringLiteral("linha 1\nlinha 2")}},
        {"blob", ftBlob, {QByteArray("\0\1\2\xff", 4), QByteArray(), QStringLiteral("texto")}},
        {"any", ftUnknown, {QStringList{"a", "b"}, 3, QVariant(QMetaType::fromType<QString>())}},
    };
    for (const KindCase& c : cases) {
        TRowStore store;
        store.SetColumns(OneColumn(c.type));
        store.AppendBase(QVariantList{QVariant()});
        for (const QVariant& v : c.values)
            store.AppendBase(QVariantList{v});
        const TRowStore copy = store;
        // Every value written over every other in the copy's sibling: the copy keeps the values as they were.
        TRowStore edited = store;
        for (int r = 1; r < edited.RowCount(); ++r)
            edited.Modify(r, {c.values.at((r) % c.values.size())}, true);
        edited.CancelAll();
        for (int r = 0; r < store.RowCount(); ++r) {
            const QVariant want = r == 0 ? QVariant() : c.values.at(r - 1);
            const QString where = QStringLiteral("%1, row %2").arg(QLatin1String(c.name)).arg(r);
            ExpectSame(store.Value(r, 0), want, where);
            ExpectSame(copy.Rows.at(r).Values.value(0), want, where + QStringLiteral(" (copy)"));
            ExpectSame(edited.Value(r, 0), want, where + QStringLiteral(" (edited and cancelled)"));
            EXPECT_TRUE(store.SameValues(r, {want})) << where.toStdString();
            // (An invalid time has no place in the ordering: comparing it is an error of its own.)
            if (want.metaType().id() != QMetaType::QTime || want.toTime().isValid()) {
                EXPECT_EQ(store.CompareValue(r, 0, want, false), 0) << where.toStdString();
            }
        }
    }
}

// A store and a plain model of it go through the same long run of changes; they must agree throughout.
TEST(RowStore, ChangeLogMatchesAPlainModelThroughManyChanges) {
    struct ModelRow {
        qint32 id;
        QVariantList values, original;
        TUpdateStatus status;
    };
    TFieldDefs defs;
    defs.Add("ID", ftInteger);
    defs.Add("NOME", ftString, 60);
    defs.Add("VALOR", ftFloat);
    TRowStore store;
    store.SetColumns(defs);
    QList<ModelRow> model;
    const auto name = [](int i, int round) {
        return round % 3 == 2 ? QVariant()
                              : QVariant(QStringLiteral("Cliente %1 versão %2 ").arg(i).arg(round).repeated(8));
    };
    for (int i = 0; i < 400; ++i) {
        const QVariantList v{i, name(i, 0), i * 1.5};
        store.AppendBase(v);
        model.append({store.Id(i), v, {}, usUnmodified});
    }
    const auto check = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(store.RowCount(), model.size());
        for (int r = 0; r < model.size(); ++r) {
            ASSERT_EQ(store.Id(r), model[r].id);
            ASSERT_EQ(store.Status(r), model[r].status);
            ASSERT_EQ(store.Values(r), model[r].values);
            ASSERT_EQ(store.Rows.at(r).Original, model[r].original);
        }
    };
    QList<ModelRow> deleted;
    for (int round = 1; round <= 12; ++round) {
        // Edit every other row (long texts, so that the old ones pile up in the pool), delete every seventh.
        for (int r = round % 2; r < model.size(); r += 2) {
            const QVariantList v{model[r].values[0], name(r, round), round * 10.0 + r};
            store.Modify(r, v, true);
            if (model[r].status == usUnmodified) {
                model[r].original = model[r].values;
                model[r].status = usModified;
            }
            model[r].values = v;
        }
        for (int r = model.size() - 1 - round; r >= 0; r -= 7) {
            store.Remove(r, true);
            ModelRow gone = model.takeAt(r);
            if (gone.status == usInserted) continue;
            if (gone.status == usModified) gone.values = gone.original;
            gone.original.clear();
            gone.status = usDeleted;
            deleted.append(gone);
        }
        for (int k = 0; k < 20; ++k) {
            const int at = (k * 37 + round) % (model.size() + 1);
            const QVariantList v{1000 * round + k, name(k, round + 1), 0.5};
            store.Insert(at, v, true);
            model.insert(at, {store.Id(at), v, {}, usInserted});
        }
        check("after the round's changes");
        EXPECT_EQ(store.ChangeCount(), int(std::count_if(model.begin(), model.end(),
                                                         [](const ModelRow& m) { return m.status != usUnmodified; }) +
                                           deleted.size()));
        const QList<TStoredRow> gone = store.DeletedRows();
        ASSERT_EQ(gone.size(), deleted.size());
        for (int d = 0; d < gone.size(); ++d)
            EXPECT_EQ(gone[d].Values, deleted[d].values);
        if (round % 4 == 0) {
            store.MergeAll();
            for (ModelRow& m : model) {
                m.original.clear();
                m.status = usUnmodified;
            }
            deleted.clear();
            check("after merging");
        }
    }
    // Cancelling brings back the rows as loaded: every surviving and deleted base row, none of the new ones.
    const QList<TStoredRow> changes = store.Changes();
    for (int i = 1; i < changes.size(); ++i)
        EXPECT_LT(changes[i - 1].Seq, changes[i].Seq);
    store.CancelAll();
    EXPECT_EQ(store.ChangeCount(), 0);
    QList<QVariantList> want;
    for (const ModelRow& m : model)
        if (m.status != usInserted) want.append(m.status == usModified ? m.original : m.values);
    QList<QVariantList> got;
    for (int r = 0; r < store.RowCount(); ++r)
        got.append(store.Values(r));
    for (const ModelRow& d : deleted)
        EXPECT_TRUE(got.contains(d.values));
    for (const QVariantList& w : want)
        EXPECT_TRUE(got.contains(w));
    EXPECT_EQ(got.size(), want.size() + deleted.size());
}

// A few rows of long texts give back the room their pool took while it grew, and all of it when the store goes.
TEST(RowStore, AFewLongTextsGiveBackTheirRoom) {
    const qint64 before = pod_memory::MappedBytes();
    {
        TRowStore store;
        store.SetColumns(OneColumn(ftMemo));
        qint64 used = 0;
        for (int i = 0; i < 6; ++i) {
            store.AppendBase({QString(100000 + i, QChar(u'a' + i))});
            used += (100000 + i) * 2;
        }
        EXPECT_GT(pod_memory::MappedBytes() - before, used + 4096); // the growing room runs ahead of the texts
        store.Squeeze();
        EXPECT_LE(pod_memory::MappedBytes() - before, used + 4096);
        EXPECT_EQ(store.Value(5, 0).toString(), QString(100005, QChar(u'f')));
    }
    EXPECT_EQ(pod_memory::MappedBytes(), before);
}

// A fetch adds rows through an appender: past many words of 64 rows, into slots given back by removed rows, with
// columns left unset, values of another type than the column's and a column past those the store had. Every value
// reads back as given and every unset one as null.
TEST(RowStore, AnAppenderKeepsEachRowsValuesAndNulls) {
    TFieldDefs defs;
    defs.Add(QStringLiteral("I"), ftInteger);
    defs.Add(QStringLiteral("S"), ftString, 20);
    defs.Add(QStringLiteral("T"), ftTimeStamp);
    TRowStore store;
    store.SetColumns(defs);
    // Rows 0 to 99 added and every third one removed: their slots come back to the appender out of order.
    for (int r = 0; r < 100; ++r)
        store.AppendBase(QVariantList{r, QStringLiteral("velho %1").arg(r), QDateTime()});
    for (int r = 99; r >= 0; r -= 3)
        store.Remove(r, false);
    QList<QVariantList> model;
    for (int r = 0; r < store.RowCount(); ++r)
        model.append(store.Values(r));
    const QDateTime stamp(QDate(2024, 5, 6), QTime(7, 8, 9));
    {
        TRowStore::TAppender rows(store);
        for (int r = 0; r < 300; ++r) {
            rows.Begin();
            QVariantList want(4);
            if (r % 5) want[0] = r % 7 ? QVariant(r) : QVariant(QStringLiteral("texto %1").arg(r)); // boxed
            if (r % 2) want[1] = r % 4 == 1 ? QString() : QStringLiteral("nome %1").arg(r);
            if (r % 3 == 0) want[2] = stamp.addSecs(r);
            if (r >= 150 && r % 11 == 0) want[3] = r; // a column the store did not have
            for (int c = 0; c < 4; ++c)
                if (want.at(c).isValid()) rows.Set(c, want.at(c));
            model.append(want);
        }
    }
    ASSERT_EQ(store.RowCount(), model.size());
    ASSERT_EQ(store.ColumnCount(), 4);
    for (int r = 0; r < model.size(); ++r)
        for (int c = 0; c < 4; ++c)
            ExpectSame(store.Value(r, c), model.at(r).value(c), QStringLiteral("row %1, column %2").arg(r).arg(c));
}
