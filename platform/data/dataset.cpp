/*
 * Runs a cursor over the rows of store_, with fields bound to the columns of fieldDefs_ when the
 * data set opens. Open clears the store and calls InternalOpen, then binds fields, builds the
 * filter and sorts by the current index. Navigation moves cur_ only across rows that RowVisible
 * accepts. Edits go into editBuffer_ until Post writes them to the store and PlaceByIndex moves
 * the row into index order. Reads go through ActiveRecord, which a ContextGuard can point at
 * another row so that filtering, locating and lookups can read any row's fields. Change signals
 * can be held back by DisableControls, and a view list maps grid rows to store rows.
 */
#include "platform/data/dataset.h"

#include <algorithm>

#include "platform/data/filter_expression.h"
#include "platform/data/value_range.h"
#include "platform/data/values.h"

namespace dal {

TDataSet::TDataSet(QObject* owner, const QString& name) : TComponent(owner, name) {}
TDataSet::~TDataSet() = default;

TField* TDataSet::FieldByName(const QString& name) const {
    TField* f = fields_.FindField(name);
    // A missing name is reported through Error rather than handed back to the caller as null.
    if (!f) Error(QStringLiteral("Field '%1' not found").arg(name));
    return f;
}

TField* TDataSet::AddField(const QString& name, TFieldType type, int size, TFieldKind kind) {
    // persistent_ keeps the field through Close, which drops every other field. It also makes
    // BindFields fail the open when the data has no column of that name. fields_ owns the field,
    // and RemoveField frees it.
    if (Active()) Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (fields_.FindField(name)) Error(QStringLiteral("Duplicate field name '%1'").arg(name));
    auto f = std::make_unique<TField>(this, name, type, size, kind);
    f->persistent_ = true;
    TField* raw = f.get();
    fields_.Add(std::move(f));
    return raw;
}

TField* TDataSet::AddNamedField(const QString& componentName, const QString& name, TFieldType type, int size,
                                TFieldKind kind) {
    // Matches the component Name case-insensitively, unlike AddField, which checks FieldName. An
    // empty component name skips the check. The error is an EDuplicateName and not the Error call,
    // so callers can catch it on its own.
    for (const auto& f : fields_.items_)
        if (f->Name.compare(componentName, Qt::CaseInsensitive) == 0 && !componentName.isEmpty())
            throw EDuplicateName(QStringLiteral("A component named %1 already exists").arg(componentName));
    TField* f = AddField(name, type, size, kind);
    f->Name = componentName;
    return f;
}

void TDataSet::RemoveField(TField* field) {
    // Erasing a pointer that is not in the list changes nothing, but the list is still rebuilt.
    if (Active()) Error(QStringLiteral("Cannot perform this operation on an open dataset"));
    auto& items = fields_.items_;
    items.erase(std::remove_if(items.begin(), items.end(), [&](const auto& f) { return f.get() == field; }),
                items.end());
    fields_.Rebuild();
}

void TDataSet::BindFields() {
    // Works in two passes. The first pass only checks, so a failure leaves items_ untouched. The
    // second pass reorders the fields into column order, followed by the calculated and lookup
    // fields. Example: defs [ID, NAME] and fields [calculated TOTAL, data NAME] become [new ID at
    // column 0, NAME at column 1, TOTAL in calc slot 0].
    auto& items = fields_.items_;
    // A persistent data field the data lacks fails the open and leaves the field list as it was.
    QSet<int> taken;
    for (const auto& f : items) {
        if (f->FieldKind != fkData) continue;
        const int col = fieldDefs_.IndexOf(f->FieldName);
        // A second data field naming an already claimed column is treated like a field whose
        // column is missing: it raises only if it is persistent, and otherwise it is dropped.
        if (col >= 0 && !taken.contains(col))
            taken.insert(col);
        else if (f->persistent_)
            Error(QStringLiteral("Field '%1' not found").arg(f->FieldName));
    }
    // Indexed by column, so each column holds at most the first field that claimed it.
    std::vector<std::unique_ptr<TField>> data(size_t(fieldDefs_.size()));
    std::vector<std::unique_ptr<TField>> others;
    for (auto& f : items) {
        const int col = f->FieldKind == fkData ? fieldDefs_.IndexOf(f->FieldName) : -1;
        if (f->FieldKind != fkData)
            others.push_back(std::move(f));
        else if (col >= 0 && !data[size_t(col)])
            data[size_t(col)] = std::move(f);
    }
    // Destroys the fields that were not moved out: non-persistent fields whose column is gone, and
    // duplicates.
    items.clear();
    for (int col = 0; col < fieldDefs_.size(); ++col) {
        const TFieldDef& def = fieldDefs_.at(col);
        auto& f = data[size_t(col)];
        // A column with no field gets a new one, built without the persistent_ flag that AddField
        // sets, so Close removes it again.
        if (!f) f = std::make_unique<TField>(this, def.Name, def.DataType, def.Size);
        // The definition from the data overrides the type, size and flags that the field was
        // created with.
        f->DataType = def.DataType;
        f->Size = def.Size;
        f->Precision = def.Precision;
        f->Required = def.Required;
        f->ProviderFlags = def.ProviderFlags;
        f->column_ = col;
        f->calcSlot_ = -1;
        items.push_back(std::move(f));
    }
    calcCount_ = 0;
    for (auto& o : others) {
        o->column_ = -1;
        // Calculated and lookup fields get consecutive slots 0..calcCount_-1 in calcBuffer_, in
        // their list order.
        o->calcSlot_ = calcCount_++;
        items.push_back(std::move(o));
    }
    fields_.Rebuild();
}

// --- open and close ---------------------------------------------------------------------------------------

void TDataSet::Open() {
    // Opening an open data set does nothing and fires no events.
    if (Active()) return;
    DoEvent(BeforeOpen);
    try {
        // The store and the calculated values are emptied before InternalOpen fills them again. If
        // any step fails, the catch below returns to dsInactive with an empty store and fires no
        // After events.
        store_.Clear();
        DropCalculatedValues();
        InternalOpen();
        store_.SetColumns(fieldDefs_);
        // Binding has to precede SetupFilter, because the filter expression resolves field types
        // through FieldByName.
        BindFields();
        // Like the platform, a lookup field opens its lookup data set.
        for (const auto& f : fields_.items_)
            if (f->FieldKind == fkLookup && f->LookupDataSet && !f->LookupDataSet->Active()) f->LookupDataSet->Open();
        SetupFilter();
        // state_ is set before Reorder, which returns early while the data set is not Active().
        state_ = dsBrowse;
        Reorder();
    } catch (...) {
        state_ = dsInactive;
        store_.Clear();
        throw;
    }
    // The cursor lands on the first visible row, with bof_ true, before AfterOpen and AfterScroll
    // fire.
    modified_ = false;
    ResetCursorToFirst();
    RecalcCurrent();
    NotifyChanged();
    DoEvent(AfterOpen);
    DoEvent(AfterScroll);
}

void TDataSet::Close() {
    if (!Active()) return;
    DoEvent(BeforeClose);
    // State goes to inactive before InternalClose is called. The fields created by BindFields are
    // removed below, and persistent ones lose their column and slot until the next Open binds them
    // again.
    state_ = dsInactive;
    InternalClose();
    store_.Clear();
    editBuffer_.clear();
    editedColumns_.clear();
    calcBuffer_ = {};
    DropCalculatedValues();
    filterExpr_.reset();
    cur_ = -1;
    // With no rows, eof_ and bof_ are both true.
    eof_ = bof_ = true;
    modified_ = false;
    auto& items = fields_.items_;
    items.erase(std::remove_if(items.begin(), items.end(), [](const auto& f) { return !f->persistent_; }), items.end());
    for (auto& f : items)
        f->column_ = f->calcSlot_ = -1;
    fields_.Rebuild();
    NotifyChanged();
    DoEvent(AfterClose);
}

void TDataSet::CheckActive() const {
    if (!Active()) Error(QStringLiteral("Cannot perform this operation on a closed dataset"));
}

void TDataSet::CheckCanModify() const {
    if (!CanModify()) Error(QStringLiteral("Cannot modify a read-only dataset"));
}

void TDataSet::Refresh() {
    // Posts or cancels any pending edit first. Unlike Open, it fires no open events and does not
    // open lookup data sets.
    CheckBrowseMode();
    // The position is kept as a 1-based record number among visible rows, not as a bookmark. After
    // the reload the cursor walks forward that many rows and stops at the last one it reaches.
    // Example: at record 5 with 3 rows left, the cursor ends on record 3 with eof_ and bof_ both
    // false.
    const int recNo = RecNo();
    store_.Clear();
    DropCalculatedValues();
    InternalOpen();
    store_.SetColumns(fieldDefs_);
    BindFields();
    SetupFilter();
    Reorder();
    ResetCursorToFirst();
    if (recNo > 1) {
        for (int i = 1; i < recNo; ++i) {
            const int n = NextVisible(cur_, 1);
            if (n < 0) break;
            cur_ = n;
        }
        bof_ = eof_ = cur_ < 0;
    }
    RecalcCurrent();
    NotifyChanged();
}

void TDataSet::Resync(TBookmark keep) {
    // Prefers the row holding the keep bookmark. Otherwise it keeps the index, cut back to the
    // last row. A row hidden by the filter gives way to the next visible row, or to the previous
    // one. Example: 4 rows, cur_ 6 and hidden row 3 become NextVisible(3,-1).
    const int byId = keep ? store_.IndexOfId(keep) : -1;
    if (byId >= 0) cur_ = byId;
    if (cur_ >= store_.RowCount()) cur_ = store_.RowCount() - 1;
    if (cur_ >= 0 && !RowVisible(cur_)) {
        int n = NextVisible(cur_, 1);
        cur_ = n >= 0 ? n : NextVisible(cur_, -1);
    }
    // A cursor that is still -1, such as one that started before any row, falls back to the first
    // visible row.
    if (cur_ < 0) cur_ = NextVisible(-1, 1);
    eof_ = bof_ = cur_ < 0;
    RecalcCurrent();
    NotifyChanged();
}

void TDataSet::NotifyChanged() {
    // The view is invalidated even while controls are disabled, so the next read rebuilds it.
    InvalidateView();
    if (disableCount_ > 0) {
        pendingNotify_ = true;
        return;
    }
    emit DataSetChanged();
}

void TDataSet::DisableControls() {
    // Calls nest. Only the outermost call records the cursor and state, so EnableControls can tell
    // whether anything moved.
    if (disableCount_++ == 0) {
        disabledAt_ = cur_;
        disabledState_ = state_;
    }
}
void TDataSet::EnableControls() {
    // An Enable without a matching Disable is ignored. Only the last Enable emits anything, and a
    // whole-data change supersedes a current-record change. Example: Disable on row 2, then Next
    // and Prior, then Enable: cur_ and state match, so nothing is emitted.
    if (disableCount_ == 0 || --disableCount_ > 0) return;
    // A cursor that came back to its record (a list read from a position of its own) is not told.
    const bool rows = pendingNotify_, moved = pendingCurrent_ && (cur_ != disabledAt_ || state_ != disabledState_);
    pendingNotify_ = pendingCurrent_ = false;
    if (rows)
        emit DataSetChanged();
    else if (moved)
        emit CurrentRecordChanged();
}

void TDataSet::NotifyCurrent() {
    if (disableCount_ > 0)
        pendingCurrent_ = true; // the controls catch up once they are enabled again
    else
        emit CurrentRecordChanged();
}

// --- values ----------------------------------------------------------------------------------------------

TDataSet::TRecordRef TDataSet::ActiveRecord() const {
    // A context set by ContextGuard takes precedence over the edit buffer, and the edit buffer
    // over the store row. With no current row the reference is empty.
    if (InContext()) return contextRecord_;
    if (state_ == dsEdit || state_ == dsInsert) return {&editBuffer_, -1};
    if (cur_ >= 0 && cur_ < store_.RowCount()) return {nullptr, cur_};
    return {};
}

QVariant TDataSet::RecordValue(TRecordRef record, int column) const {
    // QList::value gives a null QVariant for a column outside the list.
    if (record.List) return record.List->value(column);
    return record.Row >= 0 ? store_.Value(record.Row, column) : QVariant();
}

const TDataSet::TCalcValues* TDataSet::ActiveCalc() const {
    // Context values come first. Without a context, calcBuffer_ is used only when calculated
    // fields exist.
    if (contextCalc_) return contextCalc_;
    return calcCount_ ? &calcBuffer_ : nullptr;
}

QVariant TDataSet::GetFieldValue(const TField* f) const {
    // A data field first takes any value the calculated-fields step placed over it in Shown.
    if (f->column_ >= 0) {
        QVariant shown;
        if (ShownValue(f, shown)) return shown;
        return RecordValue(ActiveRecord(), f->column_);
    }
    if (f->calcSlot_ >= 0) {
        const TCalcValues* c = ActiveCalc();
        return c && f->calcSlot_ < c->Calc.size() ? c->Calc.at(f->calcSlot_) : QVariant();
    }
    // A field that is not bound, such as any field of a closed data set, reads as null.
    return QVariant();
}

QVariant TDataSet::GetOldFieldValue(const TField* f) const {
    // Calculated fields, and reads under a context, have no separate old value and return the
    // current one.
    if (f->column_ < 0 || InContext()) return GetFieldValue(f);
    // A value only shown by the calculated-fields step is its own old value: it is no change.
    QVariant shown;
    if (ShownValue(f, shown)) return shown;
    // A record being inserted, or a row inserted since the last load, has no original value, so
    // the result is null.
    if (state_ == dsInsert || cur_ < 0 || cur_ >= store_.RowCount()) return QVariant();
    if (store_.Status(cur_) == usInserted) return QVariant();
    return store_.OriginalValue(cur_, f->column_);
}

namespace {

// An integer field keeps its value as the column's integer: a number beyond that (or NaN, an infinity) would be
// cut to another number, so it is refused with the field's name.
void CheckWholeNumber(const TField* f, const QVariant& value) {
    int bytes = 0;
    // Only the three integer types are checked, with ranges built from their byte widths of 2, 4
    // and 8. Every other type returns unchecked.
    switch (f->DataType) {
    case ftSmallint:
        bytes = 2;
        break;
    case ftInteger:
        bytes = 4;
        break;
    case ftLargeint:
        bytes = 8;
        break;
    default:
        return;
    }
    const TValueRange range = TValueRange::Exact(bytes, 0);
    // FitsValueRange is the quick test, and CheckValueRange then reports the failure labelled with
    // the field's name.
    if (!FitsValueRange(value, range)) CheckValueRange(value, range, QStringLiteral("field '%1'").arg(f->FieldName));
}

} // namespace

void TDataSet::SetFieldValue(TField* f, const QVariant& value) {
    // While the calculated-fields step runs, a calculated field writes its slot. A data field gets
    // a Shown value placed over the record instead of changing it, and GetOldFieldValue returns
    // the same value, so it counts as no edit.
    const bool calculating = contextCalc_ && contextState_ == dsCalcFields;
    if (f->FieldKind != fkData) {
        if (calculating && f->calcSlot_ >= 0) {
            contextCalc_->Calc[f->calcSlot_] = CoerceValue(value, f->DataType);
            return;
        }
        Error(QStringLiteral("Field '%1' cannot be modified").arg(f->FieldName));
    }
    if (calculating && f->column_ >= 0) {
        contextCalc_->Shown.insert(f->column_, CoerceValue(value, f->DataType));
        return;
    }
    // Writing through a filter, locate or lookup context is refused, as is writing outside edit or
    // insert.
    if (InContext() || (state_ != dsEdit && state_ != dsInsert))
        Error(QStringLiteral("Dataset not in edit or insert mode"));
    if (f->ReadOnly) Error(QStringLiteral("Field '%1' cannot be modified").arg(f->FieldName));
    if (f->column_ < 0) Error(QStringLiteral("Field '%1' not found").arg(f->FieldName));
    // A text is read with the session's settings first; a number is checked before it is cut to the field's.
    const bool text = value.metaType().id() == QMetaType::QString;
    // Example for ftSmallint: the int 70000 raises before coercion can cut it. The text "70000"
    // only becomes a number through CoerceValue, so it is checked afterwards.
    if (!text) CheckWholeNumber(f, value);
    QVariant stored = CoerceValue(value, f->DataType);
    if (text) CheckWholeNumber(f, stored);
    editBuffer_[f->column_] = std::move(stored);
    // editedColumns_ and modified_ tell CheckBrowseMode that the record must be posted rather than
    // cancelled.
    editedColumns_.insert(f->column_);
    modified_ = true;
    if (f->OnChange) f->OnChange(f);
    RecalcCurrent();
    NotifyCurrent();
}

QList<TField*> TDataSet::FieldList(const QString& names) const {
    QList<TField*> out;
    // Empty parts are skipped, so "ID;;NAME" gives two fields. Order and duplicates are kept, and
    // an unknown name raises.
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        out.append(FieldByName(n.trimmed()));
    return out;
}

// --- filter ----------------------------------------------------------------------------------------------

bool TDataSet::SetupFilter() {
    // The return value says whether filtering applies. With no text it is true only if an
    // OnFilterRecord handler exists. Parsing resolves field names through FieldByName, so an
    // unknown name raises here, and ApplyFilterChange relies on that.
    filterExpr_.reset();
    if (!filtered_ || filter_.trimmed().isEmpty()) return filtered_ && OnFilterRecord;
    filterExpr_ = std::make_unique<TFilterExpression>(
        filter_, [this](const QString& name) { return FieldByName(name)->DataType; });
    return true;
}

bool TDataSet::Filtering() const {
    return filtered_ && (filterExpr_ || OnFilterRecord);
}

bool TDataSet::RowVisible(int row) const {
    if (!Filtering()) return true;
    TCalcValues calc;
    // The row's calculated values are computed so that the filter can test calculated fields. The
    // guard points every field read at that row, in dsFilter state.
    if (calcCount_) calc = CalcOfRow(row).Values;
    ContextGuard guard(this, {nullptr, row}, calcCount_ ? &calc : nullptr, dsFilter);
    bool ok = !filterExpr_ ||
              filterExpr_->Evaluate([this](const QString& n) { return GetFieldValue(FieldByName(n)); }, filterOptions_);
    // The event is consulted only for rows the expression accepted, and it may still reject them.
    if (ok && OnFilterRecord) OnFilterRecord(const_cast<TDataSet*>(this), ok);
    return ok;
}

int TDataSet::NextVisible(int from, int step) const {
    const int n = store_.RowCount();
    // The search starts one step past from. So from -1 with step 1 finds the first visible row,
    // and from RowCount with step -1 finds the last. Each row tried runs the filter.
    for (int i = from + step; i >= 0 && i < n; i += step)
        if (RowVisible(i)) return i;
    return -1;
}

void TDataSet::ApplyFilterChange(const std::function<void()>& undo) {
    if (!Active()) return;
    // A pending edit is posted or cancelled before the filter changes.
    CheckBrowseMode();
    try {
        SetupFilter();
    } catch (...) {
        // If the new filter fails to parse, undo restores the previous setting and rebuilds its
        // filter before the error propagates.
        undo();
        SetupFilter();
        throw;
    }
    ResetCursorToFirst();
    RecalcCurrent();
    NotifyChanged();
}

void TDataSet::SetFilter(const QString& text) {
    if (text == filter_) return;
    const QString old = filter_;
    filter_ = text;
    // When the data set is not filtered, the text is only stored and gets parsed once filtering is
    // switched on.
    if (filtered_) ApplyFilterChange([&] { filter_ = old; });
}

void TDataSet::SetFiltered(bool on) {
    if (on == filtered_) return;
    filtered_ = on;
    // A failed switch-on falls back to unfiltered. Switching off never parses, so it cannot fail.
    ApplyFilterChange([&] { filtered_ = false; });
}

void TDataSet::SetFilterOptions(TFilterOptions o) {
    filterOptions_ = o;
    // There is nothing to undo, because the options are read only when rows are evaluated.
    if (filtered_) ApplyFilterChange([] {});
}

// --- navigation ------------------------------------------------------------------------------------------

void TDataSet::ResetCursorToFirst() {
    cur_ = NextVisible(-1, 1);
    // bof_ is set even when a row exists. eof_ is set only when no row is visible.
    bof_ = true;
    eof_ = cur_ < 0;
}

void TDataSet::First() {
    // Scroll events fire even when the cursor does not move.
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    ResetCursorToFirst();
    RecalcCurrent();
    NotifyCurrent();
    DoEvent(AfterScroll);
}

void TDataSet::Last() {
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    cur_ = NextVisible(store_.RowCount(), -1);
    // eof_ is always true afterwards. bof_ is true only when no row is visible.
    eof_ = true;
    bof_ = cur_ < 0;
    RecalcCurrent();
    NotifyCurrent();
    DoEvent(AfterScroll);
}

int TDataSet::MoveBy(int distance) {
    CheckBrowseMode();
    DoEvent(BeforeScroll);
    int moved = 0;
    // Moves one visible row at a time and returns the number of rows moved, with the sign of
    // distance. At eof_ a forward move does nothing, and at bof_ a backward move does nothing.
    // Example: 3 visible rows, cursor on the 2nd, MoveBy(5) returns 1 and sets eof_.
    if (distance > 0 && !eof_) {
        bof_ = false;
        while (moved < distance) {
            const int n = NextVisible(cur_, 1);
            if (n < 0) {
                eof_ = true;
                break;
            }
            cur_ = n;
            ++moved;
        }
    } else if (distance < 0 && !bof_) {
        eof_ = false;
        while (moved < -distance) {
            const int n = NextVisible(cur_, -1);
            if (n < 0) {
                bof_ = true;
                break;
            }
            cur_ = n;
            ++moved;
        }
    }
    // Distance 0, or a move blocked at the end, skips the recalculation and notification, but
    // AfterScroll still fires.
    if (moved) {
        RecalcCurrent();
        NotifyCurrent();
    }
    DoEvent(AfterScroll);
    return distance < 0 ? -moved : moved;
}

void TDataSet::Next() {
    MoveBy(1);
}
void TDataSet::Prior() {
    MoveBy(-1);
}

bool TDataSet::IsEmpty() const {
    if (!Active()) return true;
    // A record being inserted makes the set non-empty, even before it is posted.
    if (state_ == dsInsert) return false;
    return NextVisible(-1, 1) < 0;
}

int TDataSet::RecordCount() const {
    if (!Active()) return 0;
    // Under a filter, counting evaluates every row.
    if (!Filtering()) return store_.RowCount();
    int n = 0;
    for (int i = 0; i < store_.RowCount(); ++i)
        n += RowVisible(i) ? 1 : 0;
    return n;
}

int TDataSet::RecNo() const {
    // Closed or without a current row it returns 0, and while inserting it returns -1. Example:
    // rows 0..4, row 1 hidden, cur_ 3 gives record 3.
    if (!Active() || cur_ < 0 || state_ == dsInsert) return state_ == dsInsert ? -1 : 0;
    if (!Filtering()) return cur_ + 1;
    int n = 0;
    for (int i = 0; i <= cur_; ++i)
        n += RowVisible(i) ? 1 : 0;
    return n;
}

void TDataSet::SetRecNo(int recNo) {
    CheckBrowseMode();
    // Values below 1 are clamped to 1. Because the move is relative, a number past the end stops
    // at the last record with eof_ set.
    if (recNo < 1) recNo = 1;
    MoveBy(recNo - RecNo());
}

TBookmark TDataSet::Bookmark() const {
    // The store's row id. 0 means no current row, and every method here treats 0 as no bookmark.
    return Active() && cur_ >= 0 && cur_ < store_.RowCount() ? store_.Id(cur_) : 0;
}

bool TDataSet::BookmarkValid(TBookmark b) const {
    return b && store_.IndexOfId(b) >= 0;
}

void TDataSet::GotoBookmark(TBookmark b) {
    CheckBrowseMode();
    const int i = store_.IndexOfId(b);
    if (!b || i < 0) Error(QStringLiteral("Record not found"));
    // BeforeScroll fires only after the bookmark is found, so a bad bookmark raises without any
    // scroll events.
    DoEvent(BeforeScroll);
    ScrollTo(i);
}

void TDataSet::ScrollTo(int row) {
    cur_ = row;
    // Both end flags are cleared: a record reached directly is neither before the first nor past
    // the last.
    eof_ = bof_ = false;
    RecalcCurrent();
    NotifyCurrent();
    DoEvent(AfterScroll);
}

int TDataSet::FindMatch(const QList<TField*>& fields, const QVariantList& values, TLocateOptions options) const {
    // Keys are normalised once. Text fields compare against the text of the key, other fields
    // against the key coerced to the field's type. Visible rows are scanned in store order, and
    // the first match wins. Example: "smi" with loPartialKey and loCaseInsensitive matches
    // "Smith".
    if (values.size() != fields.size()) Error(QStringLiteral("Key values do not match the key fields"));
    QVariantList wanted;
    for (int k = 0; k < fields.size(); ++k) {
        const TField* f = fields.at(k);
        wanted.append(IsTextType(f->DataType) ? QVariant(ValueToText(values.at(k)))
                                              : CoerceValue(values.at(k), f->DataType));
        // A null key stays null, whatever CoerceValue made of it, because null matches only null.
        if (IsNullValue(values.at(k))) wanted.last() = QVariant();
    }
    // Calculated values are computed per row only when a key field is calculated or a lookup.
    const bool needCalc = std::any_of(fields.begin(), fields.end(), [](TField* f) { return f->FieldKind != fkData; });
    const bool ci = options.testFlag(loCaseInsensitive), partial = options.testFlag(loPartialKey);
    const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
    // Without calculated fields a data field reads its stored value: compared where it lies, nothing copied.
    const auto storedMatch = [&](int row, int k, bool& match) {
        const TField* f = fields.at(k);
        // Returning false means not handled here. While calculated fields exist, the
        // calculated-fields step may place Shown values over data fields that the store does not
        // hold, so this path is skipped.
        if (calcCount_ || f->column_ < 0) return false;
        const QVariant& want = wanted.at(k);
        if (!IsTextType(f->DataType) || IsNullValue(want)) {
            match = store_.CompareValue(row, f->column_, want, false) == 0;
            return true;
        }
        QStringView have;
        if (!store_.Text(row, f->column_, have)) return false;
        // want holds a QString here, as built above for non-null text keys.
        const QString& w = *static_cast<const QString*>(want.constData());
        match = partial ? have.startsWith(w, cs) : have.compare(w, cs) == 0;
        return true;
    };
    for (int i = 0; i < store_.RowCount(); ++i) {
        if (!RowVisible(i)) continue;
        TCalcValues calc;
        if (needCalc) calc = CalcOfRow(i).Values;
        // Unlike filtering, the context keeps the data set's own state.
        ContextGuard guard(this, {nullptr, i}, needCalc ? &calc : nullptr, state_);
        bool match = true;
        for (int k = 0; k < fields.size() && match; ++k) {
            if (storedMatch(i, k, match)) continue;
            const QVariant have = GetFieldValue(fields.at(k));
            const QVariant& want = wanted.at(k);
            if (IsNullValue(want) || IsNullValue(have)) {
                match = IsNullValue(want) && IsNullValue(have);
            } else if (IsTextType(fields.at(k)->DataType)) {
                const QString h = have.toString(), w = want.toString();
                match = partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else {
                match = CompareValues(have, want) == 0;
            }
        }
        if (match) return i;
    }
    return -1;
}

static QVariantList KeyValueList(const QVariant& v, int fieldCount) {
    // Several key fields take the value as a list. A single field takes a list value as it is and
    // wraps anything else. Example: Locate("ID", 5) searches with [5].
    if (fieldCount > 1 || v.metaType().id() == QMetaType::QVariantList) return v.toList();
    return QVariantList{v};
}

bool TDataSet::Locate(const QString& keyFields, const QVariant& keyValues, TLocateOptions options) {
    CheckBrowseMode();
    const QList<TField*> fields = FieldList(keyFields);
    // BeforeScroll fires before the search. A miss returns false with the cursor unchanged and no
    // AfterScroll.
    DoEvent(BeforeScroll);
    const int i = FindMatch(fields, KeyValueList(keyValues, int(fields.size())), options);
    if (i < 0) return false;
    ScrollTo(i);
    return true;
}

QVariant TDataSet::Lookup(const QString& keyFields, const QVariant& keyValues, const QString& resultFields) {
    // The cursor does not move, no events fire and a pending edit is left alone. One result field
    // gives its value, and several give a list in their order.
    if (!Active()) return QVariant();
    const QList<TField*> fields = FieldList(keyFields);
    const int i = FindMatch(fields, KeyValueList(keyValues, int(fields.size())), {});
    if (i < 0) return QVariant();
    const QList<TField*> results = FieldList(resultFields);
    TCalcValues calc;
    if (calcCount_) calc = CalcOfRow(i).Values;
    ContextGuard guard(this, {nullptr, i}, &calc, state_);
    if (results.size() == 1) return GetFieldValue(results.first());
    QVariantList out;
    for (TField* f : results)
        out.append(GetFieldValue(f));
    return out;
}

// --- editing ---------------------------------------------------------------------------------------------

void TDataSet::Insert() {
    BeginInsert(false);
}
void TDataSet::Append() {
    BeginInsert(true);
}

void TDataSet::BeginInsert(bool append) {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(BeforeInsert);
    DoEvent(BeforeScroll);
    // Example with 5 rows and cur_ 2: Insert places at 2 and Append at 5. Without a current row,
    // Insert places at 0 and Append at the end.
    insertPos_ = append || cur_ < 0 ? store_.RowCount() : cur_;
    if (!append && cur_ < 0) insertPos_ = 0;
    // One null per column. The row enters the store only at Post, and until then the view shows a
    // placeholder at insertPos_.
    editBuffer_ = QVariantList(fieldDefs_.size());
    editedColumns_.clear();
    state_ = dsInsert;
    modified_ = false;
    eof_ = bof_ = false;
    InvalidateView();
    try {
        // If OnNewRecord raises, the data set goes back to browsing with nothing inserted.
        DoEvent(OnNewRecord);
    } catch (...) {
        state_ = dsBrowse;
        editBuffer_.clear();
        modified_ = false;
        eof_ = bof_ = cur_ < 0;
        RecalcCurrent();
        NotifyChanged();
        throw;
    }
    // Defaults set by OnNewRecord do not count as an edit, so CheckBrowseMode cancels a new record
    // the user never touched.
    modified_ = false;
    RecalcCurrent();
    NotifyChanged();
    DoEvent(AfterInsert);
    DoEvent(AfterScroll);
}

void TDataSet::Edit() {
    CheckActive();
    // Already editing or inserting does nothing. An empty data set starts an insert instead.
    if (state_ == dsEdit || state_ == dsInsert) return;
    if (IsEmpty()) {
        Insert();
        return;
    }
    CheckCanModify();
    DoEvent(BeforeEdit);
    editBuffer_ = store_.Values(cur_);
    editedColumns_.clear();
    calcKept_.remove(store_.Id(cur_)); // the record computes again once it is posted or cancelled
    state_ = dsEdit;
    modified_ = false;
    RecalcCurrent();
    NotifyCurrent();
    DoEvent(AfterEdit);
}

void TDataSet::Post() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    // A required data field left null raises here, and the data set stays in edit or insert.
    ++postSerial_;
    DoEvent(BeforePost);
    for (const auto& f : fields_.items_)
        if (f->FieldKind == fkData && f->Required && f->column_ >= 0 && IsNullValue(editBuffer_.at(f->column_)))
            Error(QStringLiteral("Field '%1' must have a value").arg(f->FieldName));
    if (state_ == dsEdit) {
        // The row's own id is excluded from the key check. An inserted row has no id yet and
        // passes 0, which excludes no row.
        CheckUniqueIndexes(editBuffer_, store_.Id(cur_));
        store_.Modify(cur_, editBuffer_, logChanges_);
    } else {
        CheckUniqueIndexes(editBuffer_, 0);
        cur_ = store_.Insert(insertPos_, editBuffer_, logChanges_);
    }
    state_ = dsBrowse;
    editBuffer_.clear();
    editedColumns_.clear();
    modified_ = false;
    // The written row is moved to its place in the current index. If the filter now hides it, the
    // cursor goes to the next visible row, or else to the previous one.
    PlaceByIndex(cur_);
    if (!RowVisible(cur_)) {
        const int n = NextVisible(cur_, 1);
        cur_ = n >= 0 ? n : NextVisible(cur_, -1);
    }
    eof_ = bof_ = cur_ < 0;
    RecalcCurrent();
    NotifyChanged();
    DoEvent(AfterPost);
}

void TDataSet::Cancel() {
    CheckActive();
    if (state_ != dsEdit && state_ != dsInsert) return;
    DoEvent(BeforeCancel);
    state_ = dsBrowse;
    // Nothing was written to the store, so dropping the buffer restores the record. A cursor past
    // the rows moves to the last visible one.
    editBuffer_.clear();
    editedColumns_.clear();
    modified_ = false;
    if (cur_ >= store_.RowCount()) cur_ = NextVisible(store_.RowCount(), -1);
    eof_ = bof_ = cur_ < 0;
    RecalcCurrent();
    NotifyChanged();
    DoEvent(AfterCancel);
}

void TDataSet::Delete() {
    CheckActive();
    // Deleting a record being inserted just cancels it.
    if (state_ == dsInsert) {
        Cancel();
        return;
    }
    if (IsEmpty()) Error(QStringLiteral("Cannot perform this operation on an empty dataset"));
    CheckBrowseMode();
    CheckCanModify();
    DoEvent(BeforeDelete);
    DoEvent(BeforeScroll);
    store_.Remove(cur_, logChanges_);
    // The row that took the deleted one's index becomes current if it is visible. Otherwise the
    // next visible row does, and then the previous one. Example: rows 0..3 with row 3 deleted:
    // NextVisible(2,1) gives -1, then NextVisible(3,-1) gives 2.
    int n = cur_ < store_.RowCount() && RowVisible(cur_) ? cur_ : NextVisible(cur_ - 1, 1);
    if (n < 0) n = NextVisible(std::min(cur_, store_.RowCount()), -1);
    cur_ = n;
    eof_ = bof_ = cur_ < 0;
    RecalcCurrent();
    NotifyChanged();
    DoEvent(AfterDelete);
    DoEvent(AfterScroll);
}

void TDataSet::CheckBrowseMode() {
    CheckActive();
    // A modified record is posted and an untouched one is cancelled. Every navigation method goes
    // through here.
    if (state_ == dsEdit || state_ == dsInsert) {
        if (modified_)
            Post();
        else
            Cancel();
    }
}

// --- indexes ---------------------------------------------------------------------------------------------

QList<TDataSet::IndexKey> TDataSet::CurrentIndexKeys() const {
    QString names;
    TIndexOptions options;
    // IndexName takes precedence. The setters clear each other, so only one is ever set. Its
    // options apply to every key column, while IndexFieldNames keys are ascending and
    // case-sensitive. An empty name list yields no keys, which means no ordering.
    if (!indexName_.isEmpty()) {
        auto def = std::find_if(indexDefs_.begin(), indexDefs_.end(), [&](const TIndexDef& d) {
            return d.Name.compare(indexName_, Qt::CaseInsensitive) == 0;
        });
        if (def == indexDefs_.end()) Error(QStringLiteral("Index '%1' not found").arg(indexName_));
        names = def->Fields;
        options = def->Options;
    } else {
        names = indexFieldNames_;
    }
    QList<IndexKey> keys;
    for (TField* f : FieldList(names)) {
        // Only bound data fields can order the rows.
        if (f->column_ < 0) Error(QStringLiteral("Field '%1' cannot be used in an index").arg(f->FieldName));
        keys.append(IndexKey{f->column_, options.testFlag(ixDescending), options.testFlag(ixCaseInsensitive)});
    }
    return keys;
}

void TDataSet::Reorder() {
    if (!Active()) return;
    const QList<IndexKey> keys = CurrentIndexKeys();
    if (keys.isEmpty()) return;
    // The current row is kept by its bookmark across the sort.
    const TBookmark keep = Bookmark();
    // Rows that came in the index's order (a query ordered by its key, say) are left as they are.
    if (store_.IsSortedBy(keys)) return;
    store_.SortBy(keys);
    if (keep) cur_ = store_.IndexOfId(keep);
}

void TDataSet::PlaceByIndex(int row) {
    const QList<IndexKey> keys = CurrentIndexKeys();
    if (keys.isEmpty() || row < 0) return;
    // The first place among the other rows whose row sorts after this one.
    int lo = 0, hi = store_.RowCount() - 1;
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (store_.CompareRows(row, mid < row ? mid : mid + 1, keys) < 0)
            hi = mid;
        else
            lo = mid + 1;
    }
    store_.MoveRow(row, lo);
    cur_ = lo;
}

void TDataSet::CheckUniqueIndexes(const QVariantList& values, qint32 selfId) const {
    // Only unique and primary indexes are checked. Every row is compared, including rows the
    // filter hides, against values indexed by column.
    for (const TIndexDef& def : indexDefs_) {
        if (!(def.Options & (ixUnique | ixPrimary))) continue;
        QList<int> cols;
        for (TField* f : FieldList(def.Fields))
            cols.append(f->column_);
        const bool ci = def.Options.testFlag(ixCaseInsensitive);
        for (int r = 0; r < store_.RowCount(); ++r) {
            if (store_.Id(r) == selfId) continue;
            bool same = true;
            for (int c : cols)
                same = same && store_.CompareValue(r, c, values.at(c), ci) == 0;
            if (same) Error(QStringLiteral("Key violation."));
        }
    }
}

void TDataSet::SetIndexFieldNames(const QString& names) {
    // The two ordering settings exclude each other. While closed the name is only stored.
    indexFieldNames_ = names;
    indexName_.clear();
    if (!Active()) return;
    CheckBrowseMode();
    Reorder();
    NotifyChanged();
}

void TDataSet::SetIndexName(const QString& name) {
    indexName_ = name;
    indexFieldNames_.clear();
    if (!Active()) return;
    CheckBrowseMode();
    Reorder();
    NotifyChanged();
}

// The rows are kept in the order of the current index, so a key of data fields compared case-sensitively can
// be found by halving; a filter or a case-insensitive index leaves it to the row-by-row search.
bool TDataSet::SortedKeyAvailable(const QList<TField*>& fields, const QList<IndexKey>& keys) const {
    // Keys are matched to fields by position. Calculated fields and case-insensitive keys are
    // ruled out because the store compares stored values case-sensitively.
    if (Filtering()) return false;
    for (int k = 0; k < fields.size(); ++k)
        if (fields.at(k)->FieldKind != fkData || keys.at(k).CaseInsensitive) return false;
    return true;
}

int TDataSet::FindSorted(const QList<TField*>& fields, const QVariantList& values, const QList<IndexKey>& keys) const {
    QVariantList wanted;
    for (int k = 0; k < fields.size(); ++k) {
        const TField* f = fields.at(k);
        wanted.append(IsNullValue(values.at(k)) ? QVariant()
                      : IsTextType(f->DataType) ? QVariant(ValueToText(values.at(k)))
                                                : CoerceValue(values.at(k), f->DataType));
    }
    const auto compare = [&](int row) {
        for (int k = 0; k < fields.size(); ++k) {
            const int c = store_.CompareValue(row, fields.at(k)->column_, wanted.at(k), false);
            if (c) return keys.at(k).Descending ? -c : c;
        }
        return 0;
    };
    // Finds the lower bound over all store rows on the first fields.size() key columns, with
    // descending keys flipped. It returns the first row with an equal key. Example: with an index
    // on (A,B), FindKey([7]) finds the first row where A is 7.
    int lo = 0, hi = store_.RowCount();
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compare(mid) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < store_.RowCount() && compare(lo) == 0 ? lo : -1;
}

bool TDataSet::FindKey(const QVariantList& values) {
    CheckBrowseMode();
    const QList<IndexKey> keys = CurrentIndexKeys();
    if (keys.isEmpty()) Error(QStringLiteral("No index currently active"));
    QList<TField*> fields;
    // Values beyond the number of key columns are ignored, and fewer values search on a prefix of
    // the key.
    for (int k = 0; k < std::min(keys.size(), values.size()); ++k)
        for (const auto& f : fields_.items_)
            if (f->column_ == keys.at(k).Column) fields.append(f.get());
    const int i = SortedKeyAvailable(fields, keys) ? FindSorted(fields, values.mid(0, fields.size()), keys)
                                                   : FindMatch(fields, values.mid(0, fields.size()), {});
    if (i < 0) return false;
    // Unlike Locate, BeforeScroll fires only once a row has been found.
    DoEvent(BeforeScroll);
    ScrollTo(i);
    return true;
}

// --- view rows for grids ---------------------------------------------------------------------------------

void TDataSet::BuildView() const {
    // Cached until InvalidateView. The view lists visible store rows in order, with -1 for the
    // record being inserted. Example: 3 rows, row 1 hidden, inserting at 1 gives view [0,-1,2],
    // viewOfRow_ [0,-1,2] and viewOfInsert_ 1.
    if (viewValid_) return;
    view_.clear();
    if (Active()) {
        for (int i = 0; i < store_.RowCount(); ++i) {
            if (state_ == dsInsert && i == insertPos_) view_.append(-1);
            if (RowVisible(i)) view_.append(i);
        }
        if (state_ == dsInsert && insertPos_ >= store_.RowCount()) view_.append(-1);
    }
    viewOfRow_.assign(size_t(store_.RowCount()), -1);
    viewOfInsert_ = -1;
    for (int v = 0; v < view_.size(); ++v) {
        if (view_[v] >= 0)
            viewOfRow_[size_t(view_[v])] = v;
        else if (viewOfInsert_ < 0)
            viewOfInsert_ = v;
    }
    viewValid_ = true;
}

int TDataSet::ViewCount() const {
    BuildView();
    return int(view_.size());
}

int TDataSet::CurrentViewRow() const {
    BuildView();
    const int row = state_ == dsInsert ? -1 : cur_;
    // While inserting, the current view row is the placeholder.
    if (row < 0) return viewOfInsert_;
    return size_t(row) < viewOfRow_.size() ? viewOfRow_[size_t(row)] : -1;
}

void TDataSet::GotoViewRow(int viewRow) {
    BuildView();
    // Rows out of range and the insert placeholder are ignored.
    if (viewRow < 0 || viewRow >= view_.size() || view_.at(viewRow) < 0) return;
    const TBookmark target = store_.Id(view_.at(viewRow));
    if (target == Bookmark() && state_ != dsInsert) return;
    CheckBrowseMode();
    // The row is found again by its id because CheckBrowseMode may post and re-sort the rows.
    if (store_.IndexOfId(target) >= 0) GotoBookmark(target);
}

} // namespace dal
