#pragma once

#include <QList>
#include <QSet>
#include <QVariant>

#include "platform/data/data_types.h"

namespace dal {

// One record: its current values and, once changed, the values as loaded and its operation.
struct TStoredRow {
    QVariantList Values;
    QVariantList Original; // kept only while the record is modified
    qint32 Id = 0;         // stable identity (bookmark, change log)
    quint32 Seq = 0;       // order of the record's first change
    TUpdateStatus Status = usUnmodified;
};

// A record deleted from the base data, kept until the change is applied or cancelled.
struct TDeletedRow {
    TStoredRow Row; // Values are the values as loaded
    int Position = 0;
};

// The rows of a data set and their change log. A value type: copies share the rows until one changes.
class TRowStore {
public:
    QList<TStoredRow> Rows;
    QList<TDeletedRow> Deleted;

    // Adds a base (unchanged) row at the end.
    void AppendBase(QVariantList values);
    int IndexOfId(qint32 id) const; // -1 when absent

    void Modify(int row, QVariantList values, bool logChanges);
    int Insert(int position, QVariantList values, bool logChanges); // returns the row index
    void Remove(int row, bool logChanges);

    int ChangeCount() const; // records with a pending change
    // The changed records (deleted ones included) in the order of their first change.
    QList<const TStoredRow*> Changes() const;
    void CancelAll(); // every record back to its loaded values
    // The changes become the base, except those of the records named in keep.
    void MergeAll(const QSet<qint32>& keep = {});
    bool Revert(qint32 id); // one record back to its loaded values
    void Clear();

private:
    int IndexOfDeleted(qint32 id) const;
    qint32 nextId_ = 1;
    quint32 nextSeq_ = 1;
    int changeCount_ = 0;
};

} // namespace dal
