#pragma once

#include <QAbstractTableModel>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <vector>

namespace dal {
class TDataSet;
class TField;
}
class TcxGridDBColumn;
class TcxGridDBTableView;

// The rows and columns a table view shows: the data set's records that pass the view's filter and its find
// panel's words (and, in a detail view, belong to its master row), in the view's sort order, one column per visible column. A view
// with a detail level has a first column of expand buttons, and an expanded master row is followed by one
// row that holds the detail view.
class TcxGridTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit TcxGridTableModel(TcxGridDBTableView* view);

    void Reload();

    // Between the kinds of row numbers, in constant time: the model's rows (detail rows included), the shown
    // rows (the data rows as the view counts them, from 0) and the data set's view rows.
    int DataRowOf(int modelRow) const;        // the data set's view row; -1 for a detail row
    int ModelRowOfDataRow(int dataRow) const; // -1 when not shown
    int ModelRowOfShownRow(int shownRow) const; // -1 outside the shown rows
    int ShownRowOf(int modelRow) const;       // -1 for a detail row
    bool IsDetailRow(int modelRow) const;
    int DataRowCount() const { return dataRowCount_; }
    bool HasExpander() const { return hasExpander_; }
    TcxGridDBColumn* ColumnAt(int modelColumn) const;
    int ModelColumnOf(const TcxGridDBColumn* column) const;
    const QList<TcxGridDBColumn*>& ShownColumns() const { return columns_; }
    dal::TField* FieldAt(int modelColumn) const;
    QVariant ValueAt(int dataRow, int modelColumn) const;
    // The text a data cell shows (as data() gives it) and the value it holds, the record read once.
    QString TextAt(int modelRow, int modelColumn, QVariant& value) const;

    // Expansion of master rows (kept by the master key values, so it survives a reload).
    bool Expanded(int modelRow) const;
    void SetExpanded(int modelRow, bool expanded);
    // Every master row expanded, or collapsed, in one pass (the model is reset once); false when none changed.
    bool SetAllExpanded(bool expanded);
    QVariantList MasterKeyValues(int dataRow) const;

    void SetCurrentDataRow(int dataRow);

    // The find panel's words, letter case folded: each of `all` must appear in a shown column of a row,
    // none of `none` may (takes effect at the next Reload).
    void SetFindWords(const QStringList& all, const QStringList& none);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct Row {
        int dataRow;  // -1: the detail row of the master above
        int zebra;    // position among the data rows
    };
    static QString ExpansionKey(const QVariantList& keyValues);
    QVariantList KeyValues(int dataRow, const QList<dal::TField*>& fields) const;
    QList<dal::TField*> KeyFields(const QString& names) const;
    bool PassesFind(int dataRow) const;
    void BuildMaps() const;

    TcxGridDBTableView* view_;
    QList<Row> rows_;
    // The maps of the row numbers, built from rows_ on the first lookup after the rows changed.
    mutable std::vector<int> modelRowOfShown_; // by shown row
    mutable std::vector<int> modelRowOfData_;  // by the data set's view row; -1 when not shown
    mutable bool mapsStale_ = true;
    QList<TcxGridDBColumn*> columns_;
    QList<dal::TField*> fields_;
    QSet<QString> expanded_;
    QStringList findAll_, findNone_;
    bool hasExpander_ = false;
    int dataRowCount_ = 0;
    int currentDataRow_ = -1;
};
