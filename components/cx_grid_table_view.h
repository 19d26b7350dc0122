#pragma once

#include <QList>
#include <QPointer>
#include <QVariantList>
#include <functional>

#include "components/cx_grid_column.h"
#include "components/cx_grid_view.h"
#include "components/deferred_call.h"
#include "components/tcolor.h"

#include <QMenu>
class QLineEdit;
class QTableView;
class QTimer;
class QVBoxLayout;
class TcxGridTableModel;
class TcxGridFooter;
class TcxGridDBTableView;
namespace dal {
class TField;
}

// What a cell-drawing handler reads of a data cell: its view, column and record, and the record's values
// by the place of their column among the view's columns as they were created (hidden columns included), which
// neither a dragged header nor a restored layout changes.
struct TcxGridTableDataCellViewInfo {
    const TcxGridDBTableView* GridView = nullptr;
    TcxGridDBColumn* Item = nullptr;
    int RecordIndex = -1; // the data set's view row
    QVariant Value(int columnIndex) const;
};
// What a cell-drawing handler may change of a cell: its font colour (clDefault keeps the view's own).
struct TcxCanvas {
    TColor FontColor = clDefault;
};

// The table view of the grid: a QTableView over a data set with columns of its own, row selection, the
// row indicator, zebra rows, header and footer colours from the grid's styles, sorting by a click on a
// column title, incremental search (typing in the grid moves to the first row whose text in the focused
// column starts with what was typed), an optional find panel, and, as a master view, the rows of its detail
// level under each expanded row. The view only shows data: editing, inserting and deleting through it are
// off, except for ticking the check boxes of an editable check-box column.
//
// The view follows the data set's cursor lazily: a move only marks the view, and the focused row, the row
// indicator and the scroll position catch up once per turn of the event loop (or at once when code asks for the
// focused row), so a loop over a shown data set pays almost nothing for the view. When the shown rows change (a
// find text, a filter, a sort, a reload) and leave the current record out, the first shown row becomes current
// and the data set follows; with no row shown there is no focused row. The focused row is brought into sight
// when the cursor moves and after a sort, a find, a filter or an expansion.
class TcxGridDBTableView : public TcxCustomGridView {
    Q_OBJECT
public:
    explicit TcxGridDBTableView(QWidget* parent = nullptr, const QString& name = QString());
    ~TcxGridDBTableView() override;

    TcxGridViewKind Kind() const override { return TcxGridViewKind::Table; }

    // --- columns ---
    // A new column at the position (the end when it is outside the columns).
    TcxGridDBColumn* CreateColumn(const QString& name, const QString& fieldName = QString(),
                                  const QString& caption = QString(), int position = -1);
    // Every column, in the view's one order: as created, then as a restored layout or the user's dragged headers
    // arranged them (what the screen, the export, the printed pages and the saved layout all follow).
    const QList<TcxGridDBColumn*>& Columns() const { return columns_; }
    TcxGridDBColumn* ColumnByName(const QString& name) const;  // letter case ignored
    // The visible columns in the order the view shows them.
    QList<TcxGridDBColumn*> VisibleColumns() const { return ShownColumnOrder(); }
    TcxGridDBColumn* ColumnByFieldName(const QString& fieldName) const;
    // The field a shown column reads (null when it reads none or is not shown).
    dal::TField* ColumnField(const TcxGridDBColumn* column) const;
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

    // --- find panel ---
    // A line above the rows whose text filters them, letter case ignored, Delay ms after the last key. The
    // text reads in the extended syntax: blanks separate words, and a row is shown when each word appears in
    // at least one of its shown columns; "quoted text" is one word, blanks included; a word written "-word"
    // (or -"quoted text") must appear in none of them. Check-box columns are not searched.
    struct {
        bool Visible = false;
        int Delay = 500;
    } FindPanel;
    QLineEdit* FindEdit() const { return findEdit_; }
    QString FindText() const;
    void SetFindText(const QString& text);  // as if typed: applied after the delay
    void ApplyFindFilter();                 // applies the text in the find panel now
    void ApplyPendingFindFilter();          // the same, when a typed text still waits for its delay
    // The data set's view rows the view's filters leave, in the order shown.
    QList<int> ShownDataRows() const;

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
    // The same by the column itself, for a pass over many rows (no look-up by name).
    QString DisplayText(int row, const TcxGridDBColumn* column) const;
    QVariant Value(int row, const TcxGridDBColumn* column) const;
    // Both at once, the record read once: the text, and the value in value.
    QString DisplayText(int row, const TcxGridDBColumn* column, QVariant& value) const;
    int FocusedRow() const; // -1 when none; brings the view up to date with the data set's cursor first
    void SetFocusedRow(int row);

    // Expands, or collapses, every master row of the view.
    void FullExpand();
    void FullCollapse();

    // Called for each data cell as it is drawn; the canvas's font colour paints the text.
    std::function<void(TcxGridDBTableView* Sender, TcxCanvas& ACanvas, const TcxGridTableDataCellViewInfo& AViewInfo)>
        OnCustomDrawCell;
    // The font colour the handler gives a cell (clDefault without a handler or a change).
    TColor CellFontColor(int dataRow, TcxGridDBColumn* column) const;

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
    friend struct TcxGridTableDataCellViewInfo;
    void DataChanged() override;
    void DataChangedInDataSet() override;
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
    void ReloadInSight();
    void PlaceDetails();
    bool SyncFromDataSet(); // true when the focused row changed
    void SyncToDataSet(int modelRow);
    void ScheduleSync() { sync_.Schedule(); }
    void FlushSync() { sync_.Flush(); }
    void CatchUp();
    void ShowCurrentRecord();
    void EnsureFocusedVisible();
    void FollowHeaderOrder();
    void PlaceSectionsInOrder();
    void HeaderClicked(int section);
    void ContextMenu(const QPoint& pos);
    void CopyDefinitionTo(TcxGridDBTableView* other) const;
    void SetAllExpanded(bool expanded);
    void ToggleCheck(int dataRow, TcxGridDBColumn* column, bool checked);

    QTableView* site_;
    TcxGridTableModel* model_;
    TcxGridFooter* footer_;
    QVBoxLayout* layout_;
    QLineEdit* findEdit_;
    QTimer* findTimer_;
    QList<TcxGridDBColumn*> columns_;
    QList<TcxGridDBColumn*> created_; // the same columns in the order they were created
    QPointer<QMenu> popup_;
    QVariantList fixedKeys_;
    bool syncing_ = false;
    bool reloading_ = false;
    bool placingSections_ = false;
    // The cursor is followed lazily: a move marks the view, one queued call brings it up to date.
    TDeferredCall sync_{this, [this] { CatchUp(); }};
    TDeferredCall placeSections_{this, [this] { PlaceSectionsInOrder(); }};
    // After the shown rows changed: the current record, if left out, gives way to the first shown row, unless
    // code moved the cursor on purpose since (its bookmark then differs from the one kept here).
    bool showCurrent_ = false;
    qint32 reloadBookmark_ = 0;
};
