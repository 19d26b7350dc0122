/*
 * Adapts a data set to Qt's table model. Reload rebuilds the column list from the visible fields
 * on each DataSetChanged, and CurrentChanged repaints the current view row on
 * CurrentRecordChanged. Cell reads go through ViewDisplayText and ViewValue, which do not move the
 * cursor. Writes through setData move the cursor, enter edit state and set the field. Guarded
 * wraps each write so that a thrown error becomes a false return, with its message kept in
 * lastError_.
 */
#include "platform/data/dataset_model.h"

#include "platform/data/values.h"

namespace dal {

TDataSetModel::TDataSetModel(TDataSet* dataSet, QObject* parent) : QAbstractTableModel(parent), dataSet_(dataSet) {
    connect(dataSet, &TDataSet::DataSetChanged, this, &TDataSetModel::Reload);
    connect(dataSet, &TDataSet::CurrentRecordChanged, this, &TDataSetModel::CurrentChanged);
    // Filling the columns at once means the first view query already sees them.
    Reload();
}

// A full reset, because fields, their visibility and the row set can all change; columns_ holds
// raw field pointers that are refreshed only here.
void TDataSetModel::Reload() {
    beginResetModel();
    columns_.clear();
    if (dataSet_)
        for (int i = 0; i < dataSet_->FieldCount(); ++i)
            if (dataSet_->Fields()[i]->Visible) columns_.append(dataSet_->Fields()[i]);
    endResetModel();
}

void TDataSetModel::CurrentChanged() {
    if (!dataSet_) return;
    const int row = dataSet_->CurrentViewRow();
    // Only the current row can have changed values; with no current row (-1) or no visible columns
    // nothing is emitted.
    if (row >= 0 && !columns_.isEmpty()) emit dataChanged(index(row, 0), index(row, int(columns_.size()) - 1));
}

TField* TDataSetModel::FieldOfColumn(int column) const {
    return columns_.value(column, nullptr);
}

int TDataSetModel::rowCount(const QModelIndex& parent) const {
    // dataSet_ is a QPointer, so after the data set is destroyed it reads null and the model
    // reports no rows.
    return parent.isValid() || !dataSet_ ? 0 : dataSet_->ViewCount();
}

int TDataSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columns_.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const {
    TField* f = FieldOfColumn(index.column());
    if (!f || !dataSet_) return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return dataSet_->ViewDisplayText(index.row(), f);
    case Qt::EditRole:
        // EditRole gives the raw value for editors; DisplayRole gives the formatted or get-text
        // string.
        return dataSet_->ViewValue(index.row(), f);
    case Qt::TextAlignmentRole:
        return IsNumericType(f->DataType) ? QVariant(Qt::AlignRight | Qt::AlignVCenter) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return QVariant();
    if (orientation == Qt::Vertical) return section + 1;
    TField* f = FieldOfColumn(section);
    return f ? f->DisplayLabel() : QVariant();
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    TField* f = FieldOfColumn(index.column());
    // Calculated and lookup fields are never editable, only data fields of a modifiable set.
    if (f && dataSet_ && dataSet_->CanModify() && !f->ReadOnly && f->FieldKind == fkData) fl |= Qt::ItemIsEditable;
    return fl;
}

// A silent abort returns false and leaves lastError_ empty; other rtl exceptions keep their
// message; any other exception propagates.
template <class F> bool TDataSetModel::Guarded(F&& f) {
    lastError_.clear();
    try {
        f();
        return true;
    } catch (const rtl::EAbort&) {
        return false;
    } catch (const rtl::Exception& e) {
        lastError_ = e.Message;
        return false;
    }
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    TField* f = FieldOfColumn(index.column());
    if (role != Qt::EditRole || !f || !dataSet_) return false;
    // The move comes first so that Edit applies to the clicked row; the record stays in edit state
    // until submit or revert.
    return Guarded([&] {
        dataSet_->GotoViewRow(index.row());
        dataSet_->Edit();
        f->SetValue(value);
    });
}

bool TDataSetModel::submit() {
    // A closed data set has nothing to post, so this reports success.
    if (!dataSet_ || !dataSet_->Active()) return true;
    return Guarded([&] { dataSet_->CheckBrowseMode(); });
}

void TDataSetModel::revert() {
    // Errors from Cancel land in lastError_ but are not returned.
    if (dataSet_ && dataSet_->Active()) Guarded([&] { dataSet_->Cancel(); });
}

} // namespace dal
