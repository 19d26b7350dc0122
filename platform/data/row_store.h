#pragma once

#include <QList>
#include <QSet>
#include <QSharedDataPointer>
#include <QStringView>
#include <QVariant>
#include <iterator>
#include <vector>

#include "platform/data/data_types.h"
#include "platform/data/field_def.h"

namespace dal {

// One record as lists of values: its current values and, once modified, the values as loaded.
struct TStoredRow {
    QVariantList Values;
    QVariantList Original; // only while the record is modified
    qint32 Id = 0;         // stable identity (bookmark, change log)
    quint32 Seq = 0;       // order of the record's first change
    TUpdateStatus Status = usUnmodified;
};

// One key of an order of the rows.
struct TSortKey {
    int Column;
    bool Descending;
    bool CaseInsensitive;
};

class TRowStoreData;

// The rows of a store as a read-only list of records, each made into a TStoredRow as it is read.
class TRowList {
public:
    TRowList();
    ~TRowList();
    TRowList(const TRowList& other);
    TRowList(TRowList&& other) noexcept;
    TRowList& operator=(const TRowList& other);
    TRowList& operator=(TRowList&& other) noexcept;

    qsizetype size() const;
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    TStoredRow at(qsizetype i) const;
    TStoredRow operator[](qsizetype i) const { return at(i); }
    TStoredRow first() const { return at(0); }
    TStoredRow last() const { return at(size() - 1); }
    TStoredRow value(qsizetype i) const { return i >= 0 && i < size() ? at(i) : TStoredRow(); }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = TStoredRow;
        using difference_type = qsizetype;
        using pointer = void;
        using reference = TStoredRow;
        const_iterator() = default;
        const_iterator(const TRowList* list, qsizetype i) : list_(list), i_(i) {}
        TStoredRow operator*() const { return list_->at(i_); }
        const_iterator& operator++() {
            ++i_;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator was = *this;
            ++i_;
            return was;
        }
        bool operator==(const const_iterator& o) const { return i_ == o.i_; }
        bool operator!=(const const_iterator& o) const { return i_ != o.i_; }

    private:
        const TRowList* list_ = nullptr;
        qsizetype i_ = 0;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, size()); }

private:
    friend class TRowStore;
    const TRowStoreData& Data() const;
    TRowStoreData& MutableData();
    QSharedDataPointer<TRowStoreData> d_;
};

// The rows of a data set and their change log, held compactly by column (see TColumnStore): each row is a slot
// of the columns, a changed row keeps its loaded values in a second slot, a deleted one stays until the change
// is applied or cancelled. A value type: copies share the rows until one changes.
class TRowStore {
public:
    TRowList Rows; // the records in their current order

    // Keeps the values of each column by the kind of its field type from now on (values already held are kept).
    void SetColumns(const TFieldDefs& fields);
    int RowCount() const;
    int ColumnCount() const;

    // Adds a base (unchanged) row at the end.
    void AppendBase(const QVariantList& values);
    void AppendBase(const QVariant* values, int count);
    int IndexOfId(qint32 id) const; // -1 when absent

    // Adds base rows value by value, for a fetch: Begin starts a row, Set gives each column's value once
    // (columns not set stay null). The columns grow ahead of the rows, and the null bits a row's values clear are
    // gathered and written once per 64 rows, so that adding a row writes its values and little else. The store
    // is not otherwise used while an appender lives.
    class TAppender {
    public:
        explicit TAppender(TRowStore& store);
        ~TAppender();
        TAppender(const TAppender&) = delete;
        TAppender& operator=(const TAppender&) = delete;
        void Begin();
        void Set(int column, const QVariant& value);

    private:
        // The slots of one word of 64 that a column's values were given to since the word was last written.
        struct TPending {
            int Word = -1;
            quint64 Slots = 0;
        };
        TRowStoreData& d_;
        int slot_ = -1;
        int room_ = 0; // slots every column has room for
        std::vector<TPending> pending_; // by column
    };

    // --- one row ---
    qint32 Id(int row) const;
    TUpdateStatus Status(int row) const;
    QVariant Value(int row, int column) const;
    QVariantList Values(int row) const;
    // The value as loaded: for a modified row its loaded value, otherwise the value.
    QVariant OriginalValue(int row, int column) const;
    // The row's values equal these (as QVariantList's == compares them).
    bool SameValues(int row, const QVariantList& values) const;
    // A text value as it lies in the store; false for a null or a value that is not a held text.
    bool Text(int row, int column, QStringView& text) const;
    // A value read where it lies, without a QVariant (see TColumnStore::ReadInt64 and the others): false when it
    // must be read through Value.
    bool ReadInt64(int row, int column, qint64& value) const;
    bool ReadDouble(int row, int column, double& value) const;
    bool ReadText(int row, int column, QString& value) const;
    bool ReadStamp(int row, int column, const QDateTime*& value) const;
    // Ordering as CompareValues gives it.
    int CompareValue(int row, int column, const QVariant& value, bool caseInsensitive) const;
    int CompareRows(int a, int b, const QList<TSortKey>& keys) const;
    // Replaces the row's values without logging a change.
    void SetValues(int row, const QVariantList& values);

    // --- order ---
    bool IsSortedBy(const QList<TSortKey>& keys) const;
    void SortBy(const QList<TSortKey>& keys); // stable
    void MoveRow(int from, int to);

    // --- changes ---
    void Modify(int row, const QVariantList& values, bool logChanges);
    int Insert(int position, const QVariantList& values, bool logChanges); // returns the row index
    void Remove(int row, bool logChanges);
    int ChangeCount() const; // records with a pending change
    // The changed records (deleted ones included) in the order of their first change.
    QList<TStoredRow> Changes() const;
    QList<TStoredRow> DeletedRows() const; // the deleted records, in the order they were deleted
    void CancelAll();                      // every record back to its loaded values
    // The changes become the base, except those of the records named in keep.
    void MergeAll(const QSet<qint32>& keep = {});
    bool Revert(qint32 id); // one record back to its loaded values
    void Clear();
    void Squeeze(); // gives back the room kept for growth (after a fetch)

private:
    const TRowStoreData& D() const { return Rows.Data(); }
    TRowStoreData& M() { return Rows.MutableData(); }
};

} // namespace dal
