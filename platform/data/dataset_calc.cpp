// Calculated and lookup values of a data set, and what grids read of each row. A stored record's values are
// computed at its first read and kept with it until the record changes, is edited, or the data set is
// refreshed or closed, so that painting a grid does not run the calculated-fields step once per cell.
#include "platform/data/dataset.h"

namespace dal {

bool TDataSet::CalculateFields(TRecordRef record, TCalcValues& calcOut) const {
    calcOut = TCalcValues{QVariantList(calcCount_), {}};
    if (!calcCount_) return true;
    bool lookupsOpen = true;
    ContextGuard guard(this, record, &calcOut, dsCalcFields);
    for (const auto& f : fields_.items_) {
        if (f->FieldKind != fkLookup || !f->LookupDataSet) continue;
        if (!f->LookupDataSet->Active()) {
            lookupsOpen = false;
            continue;
        }
        QVariantList keys;
        for (TField* k : FieldList(f->KeyFields))
            keys.append(GetFieldValue(k));
        calcOut.Calc[f->calcSlot_] = f->LookupDataSet->Lookup(
            f->LookupKeyFields, keys.size() == 1 ? keys.first() : QVariant(keys), f->LookupResultField);
    }
    if (OnCalcFields) OnCalcFields(const_cast<TDataSet*>(this));
    return lookupsOpen;
}

TDataSet::TKeptCalc& TDataSet::CalcOfRow(int row) const {
    const qint32 id = store_.Id(row);
    auto it = calcKept_.find(id);
    if (it != calcKept_.end() && it->Keep && store_.SameValues(row, it->From)) return *it;
    TKeptCalc kept;
    kept.From = store_.Values(row);
    kept.Keep = CalculateFields({nullptr, row}, kept.Values);
    return calcKept_[id] = std::move(kept);
}

void TDataSet::RecalcCurrent() {
    if (!calcCount_) return;
    if (state_ == dsEdit || state_ == dsInsert) {
        TCalcValues out;
        CalculateFields({&editBuffer_, -1}, out);
        calcBuffer_ = std::move(out);
    } else if (cur_ >= 0 && cur_ < store_.RowCount()) {
        calcBuffer_ = CalcOfRow(cur_).Values;
    } else {
        calcBuffer_ = TCalcValues{QVariantList(calcCount_), {}};
    }
}

// A value the calculated-fields step showed in a data field of the active record, unless the user has set
// the field since the edit began.
bool TDataSet::ShownValue(const TField* f, QVariant& value) const {
    const TCalcValues* c = ActiveCalc();
    if (!c || c->Shown.isEmpty()) return false;
    const auto it = c->Shown.constFind(f->column_);
    if (it == c->Shown.cend()) return false;
    if (!InContext() && (state_ == dsEdit || state_ == dsInsert) && editedColumns_.contains(f->column_))
        return false;
    value = *it;
    return true;
}

QString TDataSet::GetFieldText(const TField* field, bool displayText) const {
    QString text;
    if (field->OnGetText) field->OnGetText(const_cast<TField*>(field), text, displayText);
    return text;
}

QVariant TDataSet::ViewValue(int viewRow, const TField* field) const {
    BuildView();
    if (viewRow < 0 || viewRow >= view_.size()) return QVariant();
    const int r = view_.at(viewRow);
    const bool editRow = r < 0 || (r == cur_ && state_ == dsEdit);
    if (field->column_ < 0 && field->calcSlot_ < 0) return QVariant();
    if (!calcCount_)
        return field->column_ < 0 ? QVariant()
               : editRow          ? editBuffer_.value(field->column_)
                                  : store_.Value(r, field->column_);
    // The record being edited reads through its edit buffer and its current calculated values.
    if (editRow) {
        if (field->column_ < 0) return calcBuffer_.Calc.value(field->calcSlot_);
        const auto shown = calcBuffer_.Shown.constFind(field->column_);
        if (shown != calcBuffer_.Shown.cend() && !editedColumns_.contains(field->column_)) return *shown;
        return editBuffer_.value(field->column_);
    }
    const TCalcValues& calc = CalcOfRow(r).Values;
    if (field->column_ < 0) return calc.Calc.value(field->calcSlot_);
    const auto shown = calc.Shown.constFind(field->column_);
    return shown != calc.Shown.cend() ? *shown : store_.Value(r, field->column_);
}

QString TDataSet::ViewDisplayText(int viewRow, const TField* field) const {
    if (!field->OnGetText) return field->DisplayTextOf(ViewValue(viewRow, field));
    BuildView();
    if (viewRow < 0 || viewRow >= view_.size()) return QString();
    const int r = view_.at(viewRow);
    if (r < 0 || (r == cur_ && state_ == dsEdit)) {
        ContextGuard guard(this, {&editBuffer_, -1}, const_cast<TCalcValues*>(&calcBuffer_), state_);
        return GetFieldText(field, true);
    }
    TKeptCalc& kept = CalcOfRow(r);
    const auto known = kept.Texts.constFind(field);
    if (known != kept.Texts.cend()) return *known;
    const qint32 id = store_.Id(r);
    TCalcValues calc = kept.Values;
    QString text;
    {
        ContextGuard guard(this, {nullptr, r}, &calc, dsBrowse);
        text = GetFieldText(field, true);
    }
    // The event may have read other records; the kept values are looked up again.
    const auto again = calcKept_.find(id);
    if (again != calcKept_.end() && again->Keep) again->Texts.insert(field, text);
    return text;
}

QString TDataSet::ViewDisplayText(int viewRow, const TField* field, QVariant& value) const {
    value = ViewValue(viewRow, field);
    return field->OnGetText ? ViewDisplayText(viewRow, field) : field->DisplayTextOf(value);
}

} // namespace dal
