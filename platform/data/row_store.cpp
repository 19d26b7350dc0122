/*
 * Keeps a data set's records by column. Values live in numbered slots across the TColumnStore
 * columns, and each record is a small TRowMeta in the rows buffer pointing at its slot. A logged
 * edit moves the record to a new slot and keeps the loaded values in OriginalSlot. A logged
 * deletion moves the meta into deleted together with its position, and sequence numbers order all
 * changes for Changes(). Freed slots are reused before new ones are taken. Reads go through D()
 * and writes through M(), and TRowList copies share one TRowStoreData.
 */
#include "platform/data/row_store.h"

#include <algorithm>
#include <limits>
#include <vector>

#include "platform/data/column_store.h"
#include "platform/data/pod_buffer.h"
#include "platform/data/values.h"

namespace dal {

// A record: the slot of its values, the slot of its loaded values while it is modified, and its change.
struct TRowMeta {
    // -1 when the record has no separate loaded values.
    qint32 Slot;
    qint32 OriginalSlot;
    qint32 Id;
    // 0 until the record's first logged change; orders the list returned by Changes.
    quint32 Seq;
    quint8 Status;
};

struct TDeletedMeta {
    TRowMeta Row; // Slot holds the values as loaded
    // The record's index in rows when it was removed, and the point where it is put back.
    int Position;
};

class TRowStoreData : public QSharedData {
public:
    std::vector<TFieldType> types; // of the columns
    std::vector<TColumnStore> columns;
    TPodBuffer<TRowMeta> rows; // grows by remapping: a long fetch never copies it
    std::vector<TDeletedMeta> deleted;
    // Reused last-in first-out by TakeSlot before slotCount grows.
    std::vector<qint32> freeSlots;
    // Slots ever taken, free ones included; the columns are sized to this.
    int slotCount = 0;
    qint32 nextId = 1;
    quint32 nextSeq = 1;
    // Logged inserts, edits and deletions, one per record however often it is edited.
    int changeCount = 0;

    // A freed slot, or the next new one (the columns not grown to it: NewSlot and the appender do that).
    int TakeSlot() {
        // With slotCount 5 and no free slots, this returns 5 and slotCount becomes 6.
        if (freeSlots.empty()) return slotCount++;
        const int s = freeSlots.back();
        freeSlots.pop_back();
        return s;
    }

    int NewSlot() {
        const int s = TakeSlot();
        // Runs even when a freed slot was reused and slotCount did not grow.
        for (TColumnStore& c : columns)
            c.Resize(slotCount);
        return s;
    }

    void FreeSlot(int slot) {
        for (TColumnStore& c : columns)
            c.Release(slot);
        freeSlots.push_back(slot);
    }

    // A modified record's edited values go; its loaded values become its values again.
    void BackToLoaded(TRowMeta& r) {
        FreeSlot(r.Slot);
        r.Slot = r.OriginalSlot;
        r.OriginalSlot = -1;
    }

    // A row longer than the columns adds columns that keep any value.
    void Widen(int count) {
        while (int(columns.size()) < count) {
            types.push_back(ftUnknown);
            columns.emplace_back(ftUnknown);
            columns.back().Resize(slotCount);
        }
    }

    void Write(int slot, const QVariant* values, int count) {
        Widen(count);
        for (int c = 0; c < int(columns.size()); ++c)
            columns[size_t(c)].Set(slot, c < count ? values[c] : QVariant());
    }
    void Write(int slot, const QVariantList& values) { Write(slot, values.constData(), int(values.size())); }

    QVariantList Read(int slot) const {
        QVariantList out;
        out.reserve(qsizetype(columns.size()));
        for (const TColumnStore& c : columns)
            out.append(c.Get(slot));
        return out;
    }

    TStoredRow Snapshot(const TRowMeta& m) const {
        TStoredRow r;
        r.Values = Read(m.Slot);
        // Only modified records carry Original; a deleted record's Slot already holds its loaded
        // values.
        if (m.Status == usModified) r.Original = Read(m.OriginalSlot);
        r.Id = m.Id;
        r.Seq = m.Seq;
        r.Status = TUpdateStatus(m.Status);
        return r;
    }

    int CompareSlots(int a, int b, const QList<TSortKey>& keys) const {
        for (const TSortKey& k : keys) {
            // Keys naming no column are skipped. A descending key negates the column's result, so
            // 1 becomes -1.
            if (k.Column < 0 || k.Column >= int(columns.size())) continue;
            const int c = columns[size_t(k.Column)].Compare(a, b, k.CaseInsensitive);
            if (c) return k.Descending ? -c : c;
        }
        return 0;
    }

    void Insert(int position, const TRowMeta& m) {
        // Positions outside the list go to its nearest end.
        rows.insert(rows.begin() + std::clamp(position, 0, int(rows.size())), m);
    }
};

// --- the list view ---------------------------------------------------------------------------------------------

TRowList::TRowList() = default;
TRowList::~TRowList() = default;
TRowList::TRowList(const TRowList& other) = default;
TRowList::TRowList(TRowList&& other) noexcept = default;
TRowList& TRowList::operator=(const TRowList& other) = default;
TRowList& TRowList::operator=(TRowList&& other) noexcept = default;

const TRowStoreData& TRowList::Data() const {
    // A list with no data reads as one empty static store, so empty lists allocate nothing until
    // written.
    static const TRowStoreData empty;
    return d_ ? *d_.constData() : empty;
}

TRowStoreData& TRowList::MutableData() {
    if (!d_) d_ = new TRowStoreData;
    return *d_;
}

qsizetype TRowList::size() const {
    return qsizetype(Data().rows.size());
}

TStoredRow TRowList::at(qsizetype i) const {
    const TRowStoreData& d = Data();
    return d.Snapshot(d.rows.at(size_t(i)));
}

// --- the store ---------------------------------------------------------------------------------------------------

void TRowStore::SetColumns(const TFieldDefs& fields) {
    const TRowStoreData& now = D();
    // The columns are kept when there are at least as many as fields and each kind matches; with 3
    // columns and 2 matching fields, nothing changes and the third column stays.
    bool same = int(now.columns.size()) >= int(fields.size());
    for (int c = 0; same && c < fields.size(); ++c)
        same = now.columns[size_t(c)].Kind() == TColumnStore::KindOf(fields.at(c).DataType);
    if (same) return;
    TRowStoreData& d = M();
    // Values already held move to columns of the new kinds.
    std::vector<QVariantList> held(size_t(d.slotCount));
    for (int s = 0; s < d.slotCount; ++s)
        held[size_t(s)] = d.Read(s);
    // Extra columns beyond the fields survive as ftUnknown.
    const size_t count = std::max(d.columns.size(), size_t(fields.size()));
    d.types.assign(count, ftUnknown);
    for (int c = 0; c < fields.size(); ++c)
        d.types[size_t(c)] = fields.at(c).DataType;
    d.columns.clear();
    d.columns.reserve(d.types.size());
    for (TFieldType t : d.types) {
        d.columns.emplace_back(t);
        d.columns.back().Resize(d.slotCount);
    }
    for (int s = 0; s < d.slotCount; ++s)
        d.Write(s, held[size_t(s)]);
}

int TRowStore::RowCount() const {
    return int(D().rows.size());
}

int TRowStore::ColumnCount() const {
    return int(D().columns.size());
}

void TRowStore::AppendBase(const QVariantList& values) {
    AppendBase(values.constData(), int(values.size()));
}

void TRowStore::AppendBase(const QVariant* values, int count) {
    // The appender's destructor, at the end of this scope, flushes the pending marks and resizes
    // the columns.
    TAppender row(*this);
    row.Begin();
    for (int c = 0; c < count; ++c)
        row.Set(c, values[c]);
}

TRowStore::TAppender::TAppender(TRowStore& store) : d_(store.M()), pending_(d_.columns.size()) {}

TRowStore::TAppender::~TAppender() {
    for (size_t c = 0; c < d_.columns.size(); ++c) {
        TColumnStore& column = d_.columns[c];
        // Flushes each column's last pending word and sizes every column to slotCount, including
        // columns no value reached.
        if (c < pending_.size() && pending_[c].Slots) column.MarkValues(pending_[c].Word, pending_[c].Slots);
        column.Resize(d_.slotCount);
    }
}

void TRowStore::TAppender::Begin() {
    slot_ = d_.TakeSlot();
    // Columns are resized only when the slot reaches room_, the least column capacity seen at the
    // last resize, so most rows skip the loop.
    if (slot_ >= room_) {
        room_ = std::numeric_limits<int>::max();
        for (TColumnStore& c : d_.columns) {
            c.Resize(slot_ + 1);
            room_ = std::min(room_, c.Capacity());
        }
    }
    // Loaded rows have Seq 0 and are unmodified, so they never count as changes.
    d_.rows.push_back(TRowMeta{slot_, -1, d_.nextId++, 0, usUnmodified});
}

void TRowStore::TAppender::Set(int column, const QVariant& value) {
    // Widened columns join pending_, and room_ is lowered to any smaller capacity among them.
    if (size_t(column) >= pending_.size()) { // a row longer than the columns
        d_.Widen(column + 1);
        pending_.resize(size_t(column) + 1);
        for (size_t c = 0; c < d_.columns.size(); ++c)
            room_ = std::min(room_, d_.columns[c].Capacity());
    }
    TColumnStore& c = d_.columns[size_t(column)];
    // Slots for which Put returns true are gathered 64 to a word and passed to MarkValues once per
    // word rather than once per value.
    if (!c.Put(slot_, value)) return;
    TPending& p = pending_[size_t(column)];
    // Slot 130 falls in word 2 at bit 2; moving to a new word flushes the previous one.
    const int word = slot_ >> 6;
    if (word != p.Word) {
        if (p.Slots) c.MarkValues(p.Word, p.Slots);
        p.Word = word;
        p.Slots = 0;
    }
    p.Slots |= quint64(1) << (slot_ & 63);
}

int TRowStore::IndexOfId(qint32 id) const {
    const auto& rows = D().rows;
    // A linear scan over rows; deleted records are not found here.
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Id == id) return int(i);
    return -1;
}

qint32 TRowStore::Id(int row) const {
    return D().rows.at(size_t(row)).Id;
}

TUpdateStatus TRowStore::Status(int row) const {
    return TUpdateStatus(D().rows.at(size_t(row)).Status);
}

QVariant TRowStore::Value(int row, int column) const {
    const TRowStoreData& d = D();
    if (column < 0 || column >= int(d.columns.size())) return QVariant();
    return d.columns[size_t(column)].Get(d.rows.at(size_t(row)).Slot);
}

QVariantList TRowStore::Values(int row) const {
    const TRowStoreData& d = D();
    return d.Read(d.rows.at(size_t(row)).Slot);
}

QVariant TRowStore::OriginalValue(int row, int column) const {
    const TRowStoreData& d = D();
    if (column < 0 || column >= int(d.columns.size())) return QVariant();
    const TRowMeta& m = d.rows.at(size_t(row));
    // The loaded value: OriginalSlot for a modified record, its only slot otherwise.
    return d.columns[size_t(column)].Get(m.Status == usModified ? m.OriginalSlot : m.Slot);
}

bool TRowStore::SameValues(int row, const QVariantList& values) const {
    const TRowStoreData& d = D();
    // A list of a different length never matches.
    if (values.size() != qsizetype(d.columns.size())) return false;
    const int slot = d.rows.at(size_t(row)).Slot;
    for (size_t c = 0; c < d.columns.size(); ++c)
        if (!d.columns[c].Equals(slot, values.at(qsizetype(c)))) return false;
    return true;
}

bool TRowStore::Text(int row, int column, QStringView& text) const {
    const TRowStoreData& d = D();
    if (column < 0 || column >= int(d.columns.size())) return false;
    return d.columns[size_t(column)].Text(d.rows.at(size_t(row)).Slot, text);
}

namespace {
template <typename T, typename Read> bool ReadCell(const TRowStoreData& d, int row, int column, T& value, Read read) {
    if (column < 0 || size_t(column) >= d.columns.size()) return false;
    // Calls the given TColumnStore reader on the record's slot; a column out of range reads as
    // false.
    return (d.columns[size_t(column)].*read)(d.rows.at(size_t(row)).Slot, value);
}
} // namespace

bool TRowStore::ReadInt64(int row, int column, qint64& value) const {
    return ReadCell(D(), row, column, value, &TColumnStore::ReadInt64);
}

bool TRowStore::ReadDouble(int row, int column, double& value) const {
    return ReadCell(D(), row, column, value, &TColumnStore::ReadDouble);
}

bool TRowStore::ReadText(int row, int column, QString& value) const {
    return ReadCell(D(), row, column, value, &TColumnStore::ReadText);
}

bool TRowStore::ReadStamp(int row, int column, const QDateTime*& value) const {
    return ReadCell(D(), row, column, value, &TColumnStore::ReadStamp);
}

int TRowStore::CompareValue(int row, int column, const QVariant& value, bool caseInsensitive) const {
    const TRowStoreData& d = D();
    // A missing column compares as null.
    if (column < 0 || column >= int(d.columns.size())) return CompareValues(QVariant(), value, caseInsensitive);
    return d.columns[size_t(column)].CompareTo(d.rows.at(size_t(row)).Slot, value, caseInsensitive);
}

int TRowStore::CompareRows(int a, int b, const QList<TSortKey>& keys) const {
    const TRowStoreData& d = D();
    return d.CompareSlots(d.rows.at(size_t(a)).Slot, d.rows.at(size_t(b)).Slot, keys);
}

void TRowStore::SetValues(int row, const QVariantList& values) {
    TRowStoreData& d = M();
    d.Write(d.rows.at(size_t(row)).Slot, values);
}

bool TRowStore::IsSortedBy(const QList<TSortKey>& keys) const {
    const TRowStoreData& d = D();
    return std::is_sorted(d.rows.begin(), d.rows.end(), [&](const TRowMeta& a, const TRowMeta& b) {
        // Uses the same ordering as SortBy, so a sorted store can skip sorting.
        return d.CompareSlots(a.Slot, b.Slot, keys) < 0;
    });
}

void TRowStore::SortBy(const QList<TSortKey>& keys) {
    TRowStoreData& d = M();
    // Stable, so records with equal keys keep their order.
    std::stable_sort(d.rows.begin(), d.rows.end(),
                     [&](const TRowMeta& a, const TRowMeta& b) { return d.CompareSlots(a.Slot, b.Slot, keys) < 0; });
}

void TRowStore::MoveRow(int from, int to) {
    if (from == to) return;
    auto& rows = M().rows;
    // In [a,b,c,d,e], MoveRow(1,3) gives [a,c,d,b,e], and MoveRow(3,1) gives [a,d,b,c,e].
    if (from < to)
        std::rotate(rows.begin() + from, rows.begin() + from + 1, rows.begin() + to + 1);
    else
        std::rotate(rows.begin() + to, rows.begin() + from, rows.begin() + from + 1);
}

void TRowStore::Modify(int row, const QVariantList& values, bool logChanges) {
    TRowStoreData& d = M();
    TRowMeta& r = d.rows.at(size_t(row));
    // Only the first logged edit of an unmodified record moves it to a new slot, leaving the old
    // slot as the loaded values. Later edits, edits of inserted records and unlogged edits
    // overwrite the current slot.
    if (logChanges && r.Status == usUnmodified) {
        r.OriginalSlot = r.Slot;
        r.Slot = d.NewSlot();
        r.Status = usModified;
        r.Seq = d.nextSeq++;
        ++d.changeCount;
    }
    d.Write(r.Slot, values);
}

int TRowStore::Insert(int position, const QVariantList& values, bool logChanges) {
    TRowStoreData& d = M();
    // Seq stays 0 unless the insert is logged.
    TRowMeta r{d.NewSlot(), -1, d.nextId++, 0, usUnmodified};
    d.Write(r.Slot, values);
    if (logChanges) {
        r.Status = usInserted;
        r.Seq = d.nextSeq++;
        ++d.changeCount;
    }
    position = std::clamp(position, 0, int(d.rows.size()));
    d.Insert(position, r);
    return position;
}

void TRowStore::Remove(int row, bool logChanges) {
    TRowStoreData& d = M();
    TRowMeta r = d.rows.at(size_t(row));
    d.rows.erase(d.rows.begin() + row);
    // Removed whatever logChanges says, and with no deleted entry, because the record was never
    // applied.
    if (r.Status == usInserted) { // never applied: the record simply goes
        d.FreeSlot(r.Slot);
        --d.changeCount;
        return;
    }
    if (!logChanges) {
        // An unlogged removal also drops a modified record's loaded slot, so that change no longer
        // counts.
        if (r.Status == usModified) {
            d.FreeSlot(r.OriginalSlot);
            --d.changeCount;
        }
        d.FreeSlot(r.Slot);
        return;
    }
    if (r.Status == usModified) {
        // A modified record is already counted, so only its edited slot goes and it keeps its
        // first Seq.
        d.BackToLoaded(r);
    } else {
        r.Seq = d.nextSeq++;
        ++d.changeCount;
    }
    r.Status = usDeleted;
    // Recorded with row, its index before the erase.
    d.deleted.push_back(TDeletedMeta{r, row});
}

int TRowStore::ChangeCount() const {
    return D().changeCount;
}

QList<TStoredRow> TRowStore::Changes() const {
    const TRowStoreData& d = D();
    std::vector<const TRowMeta*> changed;
    // Changes take inserted and modified records from rows plus every deleted one, ordered by Seq.
    for (const TRowMeta& r : d.rows)
        if (r.Status != usUnmodified) changed.push_back(&r);
    for (const TDeletedMeta& del : d.deleted)
        changed.push_back(&del.Row);
    std::stable_sort(changed.begin(), changed.end(),
                     [](const TRowMeta* a, const TRowMeta* b) { return a->Seq < b->Seq; });
    QList<TStoredRow> out;
    out.reserve(qsizetype(changed.size()));
    for (const TRowMeta* m : changed)
        out.append(d.Snapshot(*m));
    return out;
}

QList<TStoredRow> TRowStore::DeletedRows() const {
    const TRowStoreData& d = D();
    QList<TStoredRow> out;
    for (const TDeletedMeta& del : d.deleted)
        out.append(d.Snapshot(del.Row));
    return out;
}

void TRowStore::CancelAll() {
    // Nothing is logged and nothing deleted, so the data is not written to.
    if (D().changeCount == 0 && D().deleted.empty()) return;
    TRowStoreData& d = M();
    TPodBuffer<TRowMeta> kept;
    kept.reserve(d.rows.size());
    // Taken by value: the rebuilt list takes the reverted copies, and inserted records are
    // dropped.
    for (TRowMeta r : d.rows) {
        if (r.Status == usInserted) {
            d.FreeSlot(r.Slot);
            continue;
        }
        if (r.Status == usModified) {
            d.BackToLoaded(r);
            r.Status = usUnmodified;
        }
        kept.push_back(r);
    }
    d.rows.swap(kept);
    // Later deletions were counted against a list that already lacked the earlier ones: undo in reverse.
    for (auto it = d.deleted.rbegin(); it != d.deleted.rend(); ++it) {
        // Rows a,b,c: deleting b at 1 gives a,c, then deleting c at 1 gives a. In reverse, c goes
        // back at 1 and b at 1, giving a,b,c.
        TRowMeta r = it->Row;
        r.Status = usUnmodified;
        d.Insert(it->Position, r);
    }
    d.deleted.clear();
    d.changeCount = 0;
}

// Records whose ids are in keep stay as changes and are counted. All others are accepted as
// loaded: modified records drop their loaded slot and deleted ones their slot.
void TRowStore::MergeAll(const QSet<qint32>& keep) {
    if (D().changeCount == 0 && D().deleted.empty()) return;
    TRowStoreData& d = M();
    int kept = 0;
    for (TRowMeta& r : d.rows) {
        if (r.Status == usUnmodified) continue;
        if (keep.contains(r.Id)) {
            ++kept;
            continue;
        }
        if (r.Status == usModified) d.FreeSlot(r.OriginalSlot);
        r.OriginalSlot = -1;
        r.Status = usUnmodified;
    }
    std::vector<TDeletedMeta> stay;
    for (const TDeletedMeta& del : d.deleted) {
        if (keep.contains(del.Row.Id)) {
            ++kept;
            stay.push_back(del);
        } else {
            d.FreeSlot(del.Row.Slot);
        }
    }
    d.deleted.swap(stay);
    d.changeCount = kept;
}

bool TRowStore::Revert(qint32 id) {
    const int i = IndexOfId(id);
    if (i >= 0) {
        // A record found unmodified has nothing to revert.
        if (Status(i) == usUnmodified) return false;
        TRowStoreData& d = M();
        TRowMeta& r = d.rows[size_t(i)];
        if (r.Status == usInserted) {
            d.FreeSlot(r.Slot);
            // A reverted insert leaves the list; a reverted edit gets its loaded values back.
            d.rows.erase(d.rows.begin() + i);
        } else {
            d.BackToLoaded(r);
            r.Status = usUnmodified;
        }
        --d.changeCount;
        return true;
    }
    const auto& deleted = D().deleted;
    const auto found =
        std::find_if(deleted.begin(), deleted.end(), [id](const TDeletedMeta& del) { return del.Row.Id == id; });
    if (found == deleted.end()) return false;
    const auto at = found - deleted.begin();
    TRowStoreData& d = M();
    TDeletedMeta del = d.deleted[size_t(at)];
    d.deleted.erase(d.deleted.begin() + at);
    del.Row.Status = usUnmodified;
    // Put back at its recorded position, which is clamped to the list's current length.
    d.Insert(del.Position, del.Row);
    --d.changeCount;
    return true;
}

void TRowStore::Clear() {
    const TRowStoreData& now = D();
    // An already empty store is left as it is.
    if (now.slotCount == 0 && now.rows.empty() && now.changeCount == 0) return;
    // A fresh store of the same columns: rows shared with a copy stay with the copy, never copied to be dropped.
    auto fresh = new TRowStoreData;
    fresh->types = now.types;
    for (TFieldType t : fresh->types)
        fresh->columns.emplace_back(t);
    // Ids and sequence numbers continue from the old store instead of starting again at 1.
    fresh->nextId = now.nextId;
    fresh->nextSeq = now.nextSeq;
    Rows.d_ = fresh;
}

void TRowStore::Squeeze() {
    // Below this the room kept for growth is too little to be worth a copy, but for long texts.
    if (D().slotCount < 1024) {
        bool large = false;
        for (const TColumnStore& c : D().columns)
            large = large || c.LargeTexts();
        if (!large) return;
        for (TColumnStore& c : M().columns)
            c.SqueezeTexts();
        return;
    }
    TRowStoreData& d = M();
    for (TColumnStore& c : d.columns)
        c.Squeeze();
    // Trims the rows buffer to whole pages once it holds more room than its records need.
    d.rows.shrink_to_fit();
}

} // namespace dal
