#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>

#include "platform/data/dataset.h"

namespace dal {

// A table model over a data set for grids and data-aware editors: one row per visible record (and the
// record being inserted), one column per visible field. Editing a cell moves the data set to that record,
// puts it in edit state and sets the field; submit() posts. Errors are kept in LastError() (a silent abort
// keeps none).
class TDataSetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TDataSetModel(TDataSet* dataSet, QObject* parent = nullptr);

    TDataSet* DataSet() const { return dataSet_; }
    TField* FieldOfColumn(int column) const;
    QString LastError() const { return lastError_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    bool submit() override;
    void revert() override;

private:
    void Reload();
    void CurrentChanged();
    template <class F> bool Guarded(F&& f);
    QPointer<TDataSet> dataSet_;
    QList<TField*> columns_;
    QString lastError_;
};

} // namespace dal
