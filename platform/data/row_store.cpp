#include "platform/data/row_store.h"

#include <algorithm>

namespace dal {

void TRowStore::AppendBase(QVariantList values) {
    TStoredRow row;
    row.Values = std::move(values);
    row.Id = nextId_++;
    Rows.append(std::move(row));
}

int TRowStore::IndexOfDeleted(qint32 id) const {
    for (int d = 0; d < Deleted.size(); ++d)
        if (Deleted.at(d).Row.Id == id) return d;
    return -1;
}

int TRowStore::IndexOfId(qint32 id) const {
    for (int i = 0; i < Rows.size(); ++i)
        if (Rows.at(i).Id == id) return i;
    return -1;
}

void TRowStore::Modify(int row, QVariantList values, bool logChanges) {
    TStoredRow& r = Rows[row];
    if (logChanges && r.Status == usUnmodified) {
        r.Original = r.Values;
        r.Status = usModified;
        r.Seq = nextSeq_++;
        ++changeCount_;
    }
    r.Values = std::move(values);
}

int TRowStore::Insert(int position, QVariantList values, bool logChanges) {
    TStoredRow r;
    r.Values = std::move(values);
    r.Id = nextId_++;
    if (logChanges) {
        r.Status = usInserted;
        r.Seq = nextSeq_++;
        ++changeCount_;
    }
    position = std::clamp(position, 0, int(Rows.size()));
    Rows.insert(position, std::move(r));
    return position;
}

void TRowStore::Remove(int row, bool logChanges) {
    TStoredRow r = Rows.takeAt(row);
    if (r.Status == usInserted) { // never applied: the record simply goes
        --changeCount_;
        return;
    }
    if (!logChanges) {
        if (r.Status == usModified) --changeCount_;
        return;
    }
    if (r.Status == usModified) {
        r.Values = r.Original;
        r.Original.clear();
    } else {
        r.Seq = nextSeq_++;
        ++changeCount_;
    }
    r.Status = usDeleted;
    Deleted.append(TDeletedRow{std::move(r), row});
}

int TRowStore::ChangeCount() const {
    return changeCount_;
}

QList<const TStoredRow*> TRowStore::Changes() const {
    QList<const TStoredRow*> out;
    for (const TStoredRow& r : Rows)
        if (r.Status != usUnmodified) out.append(&r);
    for (const TDeletedRow& d : Deleted)
        out.append(&d.Row);
    std::stable_sort(out.begin(), out.end(), [](const TStoredRow* a, const TStoredRow* b) { return a->Seq < b->Seq; });
    return out;
}

void TRowStore::CancelAll() {
    for (int i = int(Rows.size()) - 1; i >= 0; --i) {
        if (Rows.at(i).Status == usInserted) {
            Rows.removeAt(i);
        } else if (Rows.at(i).Status == usModified) {
            TStoredRow& r = Rows[i];
            r.Values = r.Original;
            r.Original.clear();
            r.Status = usUnmodified;
        }
    }
    // Later deletions were counted against a list that already lacked the earlier ones: undo in reverse.
    for (int i = int(Deleted.size()) - 1; i >= 0; --i) {
        TStoredRow r = Deleted.at(i).Row;
        r.Status = usUnmodified;
        Rows.insert(std::clamp(Deleted.at(i).Position, 0, int(Rows.size())), std::move(r));
    }
    Deleted.clear();
    changeCount_ = 0;
}

void TRowStore::MergeAll(const QSet<qint32>& keep) {
    int kept = 0;
    for (int i = 0; i < Rows.size(); ++i) {
        if (Rows.at(i).Status == usUnmodified) continue;
        if (keep.contains(Rows.at(i).Id)) {
            ++kept;
            continue;
        }
        TStoredRow& r = Rows[i];
        r.Original.clear();
        r.Status = usUnmodified;
    }
    for (int d = int(Deleted.size()) - 1; d >= 0; --d) {
        if (keep.contains(Deleted.at(d).Row.Id))
            ++kept;
        else
            Deleted.removeAt(d);
    }
    changeCount_ = kept;
}

bool TRowStore::Revert(qint32 id) {
    const int i = IndexOfId(id);
    if (i >= 0) {
        TStoredRow& r = Rows[i];
        if (r.Status == usUnmodified) return false;
        if (r.Status == usInserted) {
            Rows.removeAt(i);
        } else {
            r.Values = r.Original;
            r.Original.clear();
            r.Status = usUnmodified;
        }
        --changeCount_;
        return true;
    }
    const int d = IndexOfDeleted(id);
    if (d < 0) return false;
    TDeletedRow del = Deleted.takeAt(d);
    del.Row.Status = usUnmodified;
    Rows.insert(std::clamp(del.Position, 0, int(Rows.size())), std::move(del.Row));
    --changeCount_;
    return true;
}

void TRowStore::Clear() {
    Rows.clear();
    Deleted.clear();
    changeCount_ = 0;
}

} // namespace dal
