#pragma once

#include <QList>
#include <QPointer>
#include <QVariantList>

#include "components/cx_grid_column.h"
#include "components/cx_grid_view.h"

#include <QMenu>
class QTableView;
class QVBoxLayout;
class TcxGridTableModel;
class TcxGridFooter;

// The table view of the grid: a QTableView over a data set with columns of its own, row selection, the
// row indicator, zebra rows, header and footer colours from the grid's styles, sorting by a click on a
// column title, and, as a master view, the rows of its detail level under each expanded row. The view
// only shows data: editing, inserting and deleting through it are off.
class TcxGridDBTableView : public TcxCustomGridView {
    Q_OBJECT
public:
    explicit TcxGridDBTableView(QWidget* parent = nullptr, const QString& name = QString());
    ~TcxGridDBTableView() override;

    TcxGridViewKind Kind() const override { return TcxGridViewKind::Table; }

    // --- columns ---
    TcxGridDBColumn* CreateColumn(const QString& name, const QString& fieldName = QString(),
                                  const QString& caption = QString());
    const QList<TcxGridDBColumn*>& Columns() const { return columns_; }
    TcxGridDBColumn* ColumnByName(const QString& name) const;  // letter case ignored
    TcxGridDBColumn* ColumnByFieldName(const QString& fieldName) const;
    // Columns changed by code: shows them again.
    void ColumnsChanged();

    // --- options ---
    struct {
        bool CellSelect = false;
        bool InvertSelect = true;
    } OptionsSelection;
    struct {
        bool Indicator = true;
        bool Footer = false;
    } OptionsView;
    void ApplyOptions();

    // --- styles (null or clDefault: the control's own look) ---
    struct {
        QPointer<TcxStyle> Content, ContentOdd, Header, Group, Footer;
    } Styles;
    void StylesChanged();

    // --- master and detail ---
    // Set on a detail view: the master data set's key fields and the detail's fields that hold them.
    QString MasterKeyFieldNames;
    QString DetailKeyFieldNames;
    TcxGridDBTableView* DetailPattern() const;      // the view of the first detail level, if any
    bool Expanded(int masterRow) const;             // masterRow counts the data rows shown, from 0
    void SetExpanded(int masterRow, bool expanded);
    TcxGridDBTableView* DetailView(int masterRow) const;  // the detail shown under an expanded row
    bool IsDetailClone() const { return !fixedKeys_.isEmpty(); }
    const QVariantList& DetailKeyValues() const { return fixedKeys_; }

    // --- rows as shown ---
    int RowCount() const;                             // data rows shown
    QString DisplayText(int row, const QString& columnName) const;
    QVariant Value(int row, const QString& columnName) const;
    int FocusedRow() const;                           // -1 when none
    void SetFocusedRow(int row);

    // The pop-up menu of a right click (the row under the mouse becomes the current one first).
    QMenu* PopupMenu() const { return popup_; }
    void SetPopupMenu(QMenu* menu) { popup_ = menu; }

    QTableView* Site() const { return site_; }
    int SectionOfColumn(const TcxGridDBColumn* column) const;  // -1 when not shown
    // The height that shows every row without a scroll bar (a detail view's height under its master row).
    int PreferredHeight() const;

    // A view like this one that shows the detail rows of one master row.
    TcxGridDBTableView* CloneForDetail(const QVariantList& keyValues, QWidget* parent) const;

signals:
    void SizeChanged();

protected:
    friend class TcxGridTableModel;
    void DataChanged() override;
    void CurrentChanged() override;
    QJsonObject StoreLayout() const override;
    void RestoreLayout(const QJsonObject& layout) override;
    // The order of the columns as shown (a banded view keeps the columns of a band together).
    virtual QList<TcxGridDBColumn*> ShownColumnOrder() const;
    virtual void RefreshDecorations();
    QVBoxLayout* Layout() const { return layout_; }
    void ResizeToContents();

private:
    void Reload();
    void PlaceDetails();
    void SyncFromDataSet();
    void SyncToDataSet(int modelRow);
    void HeaderClicked(int section);
    void ContextMenu(const QPoint& pos);
    void CopyDefinitionTo(TcxGridDBTableView* other) const;
    int ModelRowOfShownRow(int row) const;

    QTableView* site_;
    TcxGridTableModel* model_;
    TcxGridFooter* footer_;
    QVBoxLayout* layout_;
    QList<TcxGridDBColumn*> columns_;
    QPointer<QMenu> popup_;
    QVariantList fixedKeys_;
    bool syncing_ = false;
    bool reloading_ = false;
};
