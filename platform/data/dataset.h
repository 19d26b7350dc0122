#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

#include "platform/data/component.h"
#include "platform/data/data_types.h"
#include "platform/data/field.h"
#include "platform/data/field_def.h"
#include "platform/data/row_store.h"

namespace dal {

class TFilterExpression;

using TBookmark = qint32; // 0: no record

// An in-memory index: the data set is kept ordered by these fields.
struct TIndexDef {
    QString Name;
    QString Fields; // names separated by ";"
    TIndexOptions Options;
};

// The cursor, state machine and events shared by the SQL data set and the client data set. Rows live in
// memory (TRowStore); a subclass fills them when the data set opens. An exception thrown by a Before...
// event (rtl::Abort() for a silent one) stops the operation and leaves the data set as it was.
class TDataSet : public TComponent {
    Q_OBJECT
public:
    explicit TDataSet(QObject* owner = nullptr, const QString& name = QString());
    ~TDataSet() override;

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord, OnCalcFields;
    TFilterRecordEvent OnFilterRecord;

    // --- state ---
    bool Active() const { return state_ != dsInactive; }
    void SetActive(bool active) { active ? Open() : Close(); }
    void Open();
    void Close();
    // dsCalcFields and dsFilter while calculated fields or a filter are being evaluated.
    TDataSetState State() const { return contextState_ != dsInactive ? contextState_ : state_; }
    bool Modified() const { return modified_; }
    virtual bool CanModify() const { return true; }
    // Counts the posts begun on the data set (each Post of an edit or insert), so that work tied to one post can
    // tell it from a later one.
    quint64 PostSerial() const { return postSerial_; }

    // --- fields ---
    const TFields& Fields() const { return fields_; }
    int FieldCount() const { return fields_.Count(); }
    TField* FindField(const QString& name) const { return fields_.FindField(name); }
    TField* FieldByName(const QString& name) const; // EDatabaseError "Field 'X' not found"
    // A persistent field, added while the data set is closed (calculated and lookup fields, or a data
    // field whose display settings must survive reopening).
    TField* AddField(const QString& name, TFieldType type, int size = 0, TFieldKind kind = fkData);
    // The same, made as a named component: EDuplicateName when a field of the data set has that name already.
    TField* AddNamedField(const QString& componentName, const QString& name, TFieldType type, int size = 0,
                          TFieldKind kind = fkData);
    void RemoveField(TField* field);
    // The column definitions of the open data (or, before CreateDataSet, the ones to create).
    TFieldDefs& FieldDefs() { return fieldDefs_; }
    const TFieldDefs& FieldDefs() const { return fieldDefs_; }

    // --- navigation ---
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const; // 1-based among the visible records; 0 when none
    void SetRecNo(int recNo);
    TBookmark Bookmark() const;
    bool BookmarkValid(TBookmark b) const;
    void GotoBookmark(TBookmark b);
    // keyFields "A;B"; keyValues a single value or a QVariantList with one value per field.
    bool Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options = {});
    // The value(s) of resultFields of the first matching record, without moving; null when none.
    QVariant Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields);

    // --- editing ---
    void Insert();
    void Append();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode(); // posts a modified record, cancels an unmodified one
    void CheckActive() const;
    virtual void Refresh();

    // --- filter and order ---
    QString Filter() const { return filter_; }
    void SetFilter(const QString& text);
    bool Filtered() const { return filtered_; }
    void SetFiltered(bool on);
    TFilterOptions FilterOptions() const { return filterOptions_; }
    void SetFilterOptions(TFilterOptions o);
    QString IndexFieldNames() const { return indexFieldNames_; }
    void SetIndexFieldNames(const QString& names);
    QList<TIndexDef>& IndexDefs() { return indexDefs_; }
    QString IndexName() const { return indexName_; }
    void SetIndexName(const QString& name);
    // Finds the record whose current-index fields equal the values (FindKey of the platform).
    bool FindKey(const QVariantList& values);

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // --- row access for grids (view rows are the visible records plus a record being inserted) ---
    int ViewCount() const;
    QVariant ViewValue(int viewRow, const TField* field) const;
    // The text a grid shows for the field in that row: the field's get-text event, read with the row as the
    // current record (kept with the record like its calculated values), or its display format.
    QString ViewDisplayText(int viewRow, const TField* field) const;
    // The same text, and the row's value of the field in `value`, the record read once.
    QString ViewDisplayText(int viewRow, const TField* field, QVariant& value) const;
    int CurrentViewRow() const; // -1 when none
    void GotoViewRow(int viewRow);

    // The rows and their change log as they are stored (packets share them).
    const TRowStore& StoredRows() const { return store_; }

    // --- used by TField ---
    // The stored row a data field of the current record reads as it lies (no edit, calculated value or other
    // record in the way); -1 when the field must be read through GetFieldValue.
    int PlainRow(const TField* field) const {
        return field->column_ >= 0 && state_ == dsBrowse && !InContext() && !contextCalc_ &&
                       (!calcCount_ || calcBuffer_.Shown.isEmpty()) && cur_ >= 0 && cur_ < store_.RowCount()
                   ? cur_
                   : -1;
    }
    QVariant GetFieldValue(const TField* field) const;
    // The field's get-text event on the current record (the field must have one).
    QString GetFieldText(const TField* field, bool displayText) const;
    void SetFieldValue(TField* field, const QVariant& value);
    QVariant GetOldFieldValue(const TField* field) const;

signals:
    void DataSetChanged();       // rows, order, fields or state changed: views reload
    void CurrentRecordChanged(); // the current record or its values changed

protected:
    // Fills store_ and fieldDefs_ (called by Open between its events).
    virtual void InternalOpen() = 0;
    virtual void InternalClose() {}
    // The data changed underneath (a new packet, an apply, a cancel): keeps the cursor near where it was.
    void Resync(TBookmark keep = 0);
    void NotifyChanged();
    void NotifyCurrent(); // the current record moved or its values changed
    [[noreturn]] void Error(const QString& message) const { DatabaseError(message, Name()); }
    void CheckCanModify() const;
    int CurrentRow() const { return cur_; }
    void BindFields();
    void ResetCursorToFirst();
    bool SetupFilter();
    void Reorder();
    void RecalcCurrent();
    void DoEvent(const TDataSetNotifyEvent& e) {
        if (e) e(this);
    }

    TRowStore store_;
    TFieldDefs fieldDefs_;
    bool logChanges_ = false;

private:
    struct TCalcValues;
    // A record whose values field reads see: an edit buffer, or a stored row.
    struct TRecordRef {
        const QVariantList* List = nullptr;
        int Row = -1;
    };
    // Points field reads at another record (a filter candidate, a calculated-field pass) for its lifetime.
    class ContextGuard {
    public:
        ContextGuard(const TDataSet* ds, TRecordRef record, TCalcValues* calc, TDataSetState state)
            : ds_(ds), record_(ds->contextRecord_), calc_(ds->contextCalc_), state_(ds->contextState_) {
            ds->contextRecord_ = record;
            ds->contextCalc_ = calc;
            ds->contextState_ = state;
        }
        ~ContextGuard() {
            ds_->contextRecord_ = record_;
            ds_->contextCalc_ = calc_;
            ds_->contextState_ = state_;
        }
        ContextGuard(const ContextGuard&) = delete;
        ContextGuard& operator=(const ContextGuard&) = delete;

    private:
        const TDataSet* ds_;
        TRecordRef record_;
        TCalcValues* calc_;
        TDataSetState state_;
    };
    void BeginInsert(bool append);
    void ScrollTo(int row); // makes a row current and ends the scroll (AfterScroll)
    void ApplyFilterChange(const std::function<void()>& undo);
    using IndexKey = TSortKey;
    // What the calculated-fields step gives a record: the calculated and lookup values by slot, and the values
    // it showed in data fields by column (shown only: never a change, never applied).
    struct TCalcValues {
        QVariantList Calc;
        QHash<int, QVariant> Shown;
    };
    // The calculated values kept with a stored record, with the values they were computed from (a record whose
    // values changed since is computed again) and the texts its get-text events gave.
    struct TKeptCalc {
        QVariantList From;
        TCalcValues Values;
        QHash<const TField*, QString> Texts;
        bool Keep = true; // false when computed while a lookup data set was closed
    };
    TRecordRef ActiveRecord() const; // List and Row both unset: no record
    QVariant RecordValue(TRecordRef record, int column) const;
    const TCalcValues* ActiveCalc() const;
    bool ShownValue(const TField* field, QVariant& value) const;
    bool InContext() const { return contextRecord_.List || contextRecord_.Row >= 0; }
    bool Filtering() const; // a filter expression or a filter handler is in effect
    bool RowVisible(int row) const;
    int NextVisible(int from, int step) const;
    bool CalculateFields(TRecordRef record, TCalcValues& calcOut) const; // false: a lookup set was closed
    TKeptCalc& CalcOfRow(int row) const; // computed at the first read of the record, then kept
    void DropCalculatedValues() { calcKept_.clear(); }
    QList<IndexKey> CurrentIndexKeys() const;
    void CheckUniqueIndexes(const QVariantList& values, qint32 selfId) const;
    void PlaceByIndex(int row);
    QList<TField*> FieldList(const QString& names) const;
    int FindMatch(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options) const;
    bool SortedKeyAvailable(const QList<TField*>& fields, const QList<IndexKey>& keys) const;
    int FindSorted(const QList<TField*>& fields, const QVariantList& values, const QList<IndexKey>& keys) const;
    void InvalidateView() const { viewValid_ = false; }
    void BuildView() const;

    TFields fields_;
    TDataSetState state_ = dsInactive;
    int cur_ = -1;
    bool eof_ = true, bof_ = true, modified_ = false;
    QVariantList editBuffer_;
    int insertPos_ = 0;
    quint64 postSerial_ = 0;
    TCalcValues calcBuffer_; // of the current record
    int calcCount_ = 0;
    mutable QHash<qint32, TKeptCalc> calcKept_; // by record id
    QSet<int> editedColumns_;                   // columns set since the current edit or insert began
    mutable TRecordRef contextRecord_;
    mutable TCalcValues* contextCalc_ = nullptr;
    mutable TDataSetState contextState_ = dsInactive;
    QString filter_;
    bool filtered_ = false;
    TFilterOptions filterOptions_;
    std::unique_ptr<TFilterExpression> filterExpr_;
    QString indexFieldNames_;
    QList<TIndexDef> indexDefs_;
    QString indexName_;
    int disableCount_ = 0;
    bool pendingNotify_ = false;
    bool pendingCurrent_ = false; // a move or a value change while the controls were disabled
    int disabledAt_ = -1;         // the current row and state when the controls were disabled
    TDataSetState disabledState_ = dsInactive;
    mutable bool viewValid_ = false;
    mutable QList<int> view_; // store rows of the view; -1 stands for the record being inserted
    // The other way, built with view_: the view row of each store row (-1 when not in the view), and of the
    // record being inserted.
    mutable std::vector<int> viewOfRow_;
    mutable int viewOfInsert_ = -1;
};

} // namespace dal
