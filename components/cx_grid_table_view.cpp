/*
 * A grid table view widget that stacks a find line edit, a QTableView site backed by a
 * TcxGridTableModel, and a footer of column totals. Rows come into the model through Reload, which
 * runs after data, column, find, filter or sort changes. The focused row and the data set's cursor
 * follow each other both ways: SyncFromDataSet moves the table's focus to the current record, and
 * SyncToDataSet moves the cursor to a row the user focuses. The syncing_ and reloading_ flags keep
 * each direction from echoing back into the other. Column order lives in columns_: header drags
 * are folded into it, and PlaceSectionsInOrder and RestoreLayout move the header sections back to
 * match. In a master view, each expanded row holds a clone of the detail pattern made by
 * CloneForDetail, spanning the row and as tall as its PreferredHeight.
 */
#include "components/cx_grid_table_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "components/cx_grid_table_model.h"
#include "platform/data/dataset.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"

// The footer under a table view: each column's total, aligned with the column, in the footer style's colour.
class TcxGridFooter : public QWidget {
public:
    TcxGridFooter(TcxGridDBTableView* view, QTableView* site, TcxGridTableModel* model)
        : QWidget(view), view_(view), site_(site), model_(model) {
        // Tall enough for one line of the site's font plus padding.
        setFixedHeight(site->fontMetrics().height() + 8);
    }

    // Skips detail rows. Count counts every shown row, nulls included, while the other kinds skip
    // nulls. For the values 10, null and 5: Sum formats 15, Average formats 7.5 (count 2), Count
    // gives 3, and Min shows 5 through the field's DisplayTextOf. Totals are recomputed on every
    // paint.
    static QString Total(const TcxGridTableModel* model, int column, TcxSummaryKind kind) {
        double sum = 0;
        int count = 0;
        QVariant lo, hi;
        for (int r = 0; r < model->rowCount(); ++r) {
            const int dataRow = model->DataRowOf(r);
            if (dataRow < 0) continue;
            const QVariant v = model->ValueAt(dataRow, column);
            if (kind == skCount) {
                ++count;
                continue;
            }
            if (dal::IsNullValue(v)) continue;
            ++count;
            sum += v.toDouble();
            if (!lo.isValid() || dal::CompareValues(v, lo) < 0) lo = v;
            if (!hi.isValid() || dal::CompareValues(v, hi) > 0) hi = v;
        }
        dal::TField* f = model->FieldAt(column);
        switch (kind) {
        case skSum: return rtl::FormatFloat(QStringLiteral("#,##0.00"), sum);
        case skAverage: return count ? rtl::FormatFloat(QStringLiteral("#,##0.00"), sum / count) : QString();
        case skCount: return QString::number(count);
        case skMin: return f && lo.isValid() ? f->DisplayTextOf(lo) : QString();
        case skMax: return f && hi.isValid() ? f->DisplayTextOf(hi) : QString();
        case skNone: break;
        }
        return QString();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor back = view_->Styles.Footer ? ColorToQColor(view_->Styles.Footer->Color()) : QColor();
        p.fillRect(rect(), back.isValid() ? back : palette().color(QPalette::Button));
        // Section positions are relative to the viewport, so the viewport's offset and the frame
        // are added. Scrolling changes columnViewportPosition, which is why the footer repaints on
        // horizontal scroll.
        const int x0 = site_->viewport()->x() + site_->frameWidth();
        for (int c = 0; c < model_->columnCount(); ++c) {
            TcxGridDBColumn* col = model_->ColumnAt(c);
            // The expander column has no grid column and is skipped, as are hidden columns and
            // columns without a summary.
            if (!col || col->Summary == skNone || site_->isColumnHidden(c)) continue;
            const QRect r(x0 + site_->columnViewportPosition(c), 0, site_->columnWidth(c), height());
            p.drawRect(r.adjusted(1, 1, -2, -2));
            p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter, Total(model_, c, col->Summary));
        }
    }

private:
    TcxGridDBTableView* view_;
    QTableView* site_;
    TcxGridTableModel* model_;
};

// The find edit, site, model and footer are created before ApplyOptions, which uses all of them.
// Reload runs last, when the signals are connected.
TcxGridDBTableView::TcxGridDBTableView(QWidget* parent, const QString& name) : TcxCustomGridView(parent, name) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    findEdit_ = new QLineEdit(this);
    findEdit_->setObjectName(name + QStringLiteral("FindPanel"));
    findEdit_->setClearButtonEnabled(true);
    findEdit_->setPlaceholderText(QStringLiteral("Digite o texto a procurar..."));
    findEdit_->setVisible(false);
    layout_->addWidget(findEdit_);
    findTimer_ = new QTimer(this);
    findTimer_->setSingleShot(true);
    connect(findTimer_, &QTimer::timeout, this, &TcxGridDBTableView::ApplyFindFilter);
    // Each keystroke restarts the single-shot timer, so the filter runs once typing pauses for
    // FindPanel.Delay ms; a negative delay is treated as 0.
    connect(findEdit_, &QLineEdit::textChanged, this, [this] { findTimer_->start(std::max(0, FindPanel.Delay)); });
    site_ = new QTableView(this);
    site_->setObjectName(name + QStringLiteral("Site"));
    model_ = new TcxGridTableModel(this);
    site_->setModel(model_);
    site_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    site_->setContextMenuPolicy(Qt::CustomContextMenu);
    // Fixed row height; PlaceDetails changes it only for detail rows.
    site_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    site_->verticalHeader()->setDefaultSectionSize(site_->fontMetrics().height() + 6);
    site_->verticalHeader()->setFixedWidth(14);
    site_->horizontalHeader()->setSectionsMovable(true);
    site_->horizontalHeader()->setSectionsClickable(true);
    site_->horizontalHeader()->setHighlightSections(false);
    layout_->addWidget(site_, 1);
    footer_ = new TcxGridFooter(this, site_, model_);
    layout_->addWidget(footer_);
    connect(site_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) { SyncToDataSet(current.row()); });
    connect(site_->horizontalHeader(), &QHeaderView::sectionClicked, this, &TcxGridDBTableView::HeaderClicked);
    connect(site_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        // Reload sets the widths itself, so its resizes are not written back into the columns.
        if (reloading_) return;
        if (TcxGridDBColumn* c = model_->ColumnAt(section)) c->Width = size;
        footer_->update();
        emit LayoutChanged();
    });
    connect(site_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        // Reload, RestoreLayout and PlaceSectionsInOrder move sections themselves, and
        // FollowHeaderOrder must not read those moves as user drags.
        if (reloading_ || placingSections_) return;
        FollowHeaderOrder();
        footer_->update();
        emit LayoutChanged();
    });
    connect(site_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(site_, &QTableView::customContextMenuRequested, this, &TcxGridDBTableView::ContextMenu);
    connect(site_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        // Only a click on the expander column of a data row toggles it; detail rows carry their
        // own widget.
        if (model_->HasExpander() && index.column() == 0 && !model_->IsDetailRow(index.row())) {
            model_->SetExpanded(index.row(), !model_->Expanded(index.row()));
            PlaceDetails();
            EnsureFocusedVisible();
        }
    });
    ApplyOptions();
    Reload();
}

TcxGridDBTableView::~TcxGridDBTableView() = default;

TcxGridDBColumn* TcxGridDBTableView::CreateColumn(const QString& name, const QString& fieldName,
                                                  const QString& caption, int position) {
    auto* c = new TcxGridDBColumn(this, name);
    c->FieldName = fieldName;
    c->Caption = caption;
    // An out-of-range position appends the column. created_ keeps creation order, which
    // CopyDefinitionTo and TcxGridTableDataCellViewInfo::Value index by.
    if (position >= 0 && position < columns_.size())
        columns_.insert(position, c);
    else
        columns_.append(c);
    created_.append(c);
    ColumnsChanged();
    return c;
}

TcxGridDBColumn* TcxGridDBTableView::ColumnByName(const QString& name) const {
    // Case-insensitive, returning the first match in column order.
    for (TcxGridDBColumn* c : columns_)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

TcxGridDBColumn* TcxGridDBTableView::ColumnByFieldName(const QString& fieldName) const {
    for (TcxGridDBColumn* c : columns_)
        if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TcxGridDBTableView::ColumnsChanged() {
    Reload();
    FlushSync();
}

// A header dragged by the user moves its column in the view's one order; hidden columns keep their places.
void TcxGridDBTableView::FollowHeaderOrder() {
    const QHeaderView* header = site_->horizontalHeader();
    QList<TcxGridDBColumn*> shown;
    // The columns in the header's visual order; the expander section has no column and is left
    // out.
    for (int v = 0; v < header->count(); ++v)
        if (TcxGridDBColumn* c = model_->ColumnAt(header->logicalIndex(v))) shown.append(c);
    int next = 0;
    // Each slot of a shown column takes the next column of the new order. For columns_ [A, h, B,
    // C] with h hidden and the header showing C A B, the result is [C, h, A, B].
    for (TcxGridDBColumn*& c : columns_)
        if (next < shown.size() && shown.contains(c)) c = shown[next++];
    // A banded view keeps a band's columns together: a column dragged out of its band goes back on the screen too
    // (once the header has finished its own move).
    if (ShownColumnOrder() != shown) placeSections_.Schedule();
}

// The header's sections placed in the view's order of its columns.
void TcxGridDBTableView::PlaceSectionsInOrder() {
    QHeaderView* header = site_->horizontalHeader();
    // Set so that the moves below do not reach FollowHeaderOrder through sectionMoved.
    placingSections_ = true;
    int visual = 0;
    // The expander section always stays first.
    if (model_->HasExpander()) header->moveSection(header->visualIndex(0), visual++);
    for (const TcxGridDBColumn* c : ShownColumnOrder()) {
        const int logical = model_->ModelColumnOf(c);
        if (logical >= 0) header->moveSection(header->visualIndex(logical), visual++);
    }
    placingSections_ = false;
    footer_->update();
    RefreshDecorations();
}

// Visible columns only, in columns_ order; this is the model's column list.
QList<TcxGridDBColumn*> TcxGridDBTableView::ShownColumnOrder() const {
    QList<TcxGridDBColumn*> out;
    for (TcxGridDBColumn* c : columns_)
        if (c->Visible) out.append(c);
    return out;
}

void TcxGridDBTableView::ApplyOptions() {
    site_->setSelectionBehavior(OptionsSelection.CellSelect ? QAbstractItemView::SelectItems
                                                            : QAbstractItemView::SelectRows);
    site_->setSelectionMode(QAbstractItemView::SingleSelection);
    // Without inverted selection the focused row is marked by the indicator and focus frame only.
    QPalette pal = site_->palette();
    // Transparent highlight with unchanged text colour, so selection does not recolour cells.
    if (!OptionsSelection.InvertSelect) {
        pal.setColor(QPalette::Highlight, Qt::transparent);
        pal.setColor(QPalette::HighlightedText, pal.color(QPalette::Text));
    } else {
        pal.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Highlight));
        pal.setColor(QPalette::HighlightedText, QApplication::palette().color(QPalette::HighlightedText));
    }
    site_->setPalette(pal);
    site_->verticalHeader()->setVisible(OptionsView.Indicator);
    footer_->setVisible(OptionsView.Footer);
    // A detail clone never shows a find panel.
    findEdit_->setVisible(FindPanel.Visible && !IsDetailClone());
}

// --- find panel --------------------------------------------------------------------------------------------

namespace {

// The words of a find text in the extended syntax, letter case folded: blanks separate words, double quotes
// hold a word with blanks, and a leading "-" moves the word to the excluded ones (a lone "-" is a word).
void FindWords(const QString& text, QStringList& all, QStringList& none) {
    // For the text 'Ana "São Paulo" -rj -', all becomes [ana, são paulo, -] and none becomes [rj].
    // An unclosed quote takes the rest of the text, and "" gives an empty word, which is dropped.
    const QString t = text.toCaseFolded();
    int i = 0;
    while (i < t.size()) {
        if (t[i].isSpace()) {
            ++i;
            continue;
        }
        bool exclude = false;
        // A "-" followed by a blank or ending the text is kept as a word, not read as an
        // exclusion.
        if (t[i] == QLatin1Char('-') && i + 1 < t.size() && !t[i + 1].isSpace()) exclude = true, ++i;
        QString word;
        if (t[i] == QLatin1Char('"')) {
            const qsizetype end = t.indexOf(QLatin1Char('"'), i + 1);
            word = end < 0 ? t.mid(i + 1) : t.mid(i + 1, end - i - 1);
            i = end < 0 ? int(t.size()) : int(end) + 1;
        } else {
            const int start = i;
            while (i < t.size() && !t[i].isSpace()) ++i;
            word = t.mid(start, i - start);
        }
        if (!word.isEmpty()) (exclude ? none : all) << word;
    }
}

} // namespace

QString TcxGridDBTableView::FindText() const { return findEdit_->text(); }

void TcxGridDBTableView::SetFindText(const QString& text) { findEdit_->setText(text); }

void TcxGridDBTableView::ApplyFindFilter() {
    // Stops the timer so a direct call does not run the filter a second time when the timer fires.
    findTimer_->stop();
    QStringList all, none;
    FindWords(findEdit_->text(), all, none);
    model_->SetFindWords(all, none);
    ReloadInSight();
}

void TcxGridDBTableView::ApplyPendingFindFilter() {
    // Applies the text at once only while a change is still waiting on the timer.
    if (findTimer_->isActive()) ApplyFindFilter();
}

QList<int> TcxGridDBTableView::ShownDataRows() const {
    // Data rows in shown order; detail rows are left out.
    QList<int> out;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (!model_->IsDetailRow(r)) out.append(model_->DataRowOf(r));
    return out;
}

// A tick in an editable check-box column: the row becomes current, takes the value, the column's OnChange
// runs and the row is posted (unless OnChange posted it already). A refused post is shown and undone.
void TcxGridDBTableView::ToggleCheck(int dataRow, TcxGridDBColumn* column, bool checked) {
    dal::TDataSet* ds = DataSet();
    dal::TField* f = ds && ds->Active() ? ds->FindField(column->FieldName) : nullptr;
    if (!f) return;
    try {
        // The row is made current first, since the field writes to the current record.
        if (ds->CurrentViewRow() != dataRow) ds->GotoViewRow(dataRow);
        if (ds->State() != dal::dsEdit && ds->State() != dal::dsInsert) ds->Edit();
        f->SetAsBoolean(checked);
        if (column->OnChange) column->OnChange(column);
        // Posts only if still editing, because OnChange may already have posted or cancelled.
        if (ds->State() == dal::dsEdit || ds->State() == dal::dsInsert) ds->Post();
    } catch (const rtl::Exception& e) {
        // Cancel drops the tick and any change OnChange made. The cursor stays on the ticked row.
        if (ds->State() == dal::dsEdit || ds->State() == dal::dsInsert) ds->Cancel();
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}

void TcxGridDBTableView::StylesChanged() {
    // Qt::UniqueConnection lets repeated calls connect each style once.
    for (TcxStyle* s : {Styles.Content.data(), Styles.ContentOdd.data(), Styles.Header.data(), Styles.Group.data(),
                        Styles.Footer.data()})
        if (s) connect(s, &TcxStyle::Changed, this, &TcxGridDBTableView::RefreshDecorations, Qt::UniqueConnection);
    RefreshDecorations();
}

void TcxGridDBTableView::RefreshDecorations() {
    const QColor header = Styles.Header ? ColorToQColor(Styles.Header->Color()) : QColor();
    site_->horizontalHeader()->setStyleSheet(
        header.isValid() ? QStringLiteral("QHeaderView::section { background-color: %1; }").arg(header.name())
                         : QString());
    site_->viewport()->update();
    footer_->update();
    // Detail views sit in column 0 of detail rows and are refreshed with their master.
    if (!IsDetailClone())
        for (int r = 0; r < model_->rowCount(); ++r)
            if (auto* d = qobject_cast<TcxGridDBTableView*>(site_->indexWidget(model_->index(r, 0))))
                d->RefreshDecorations();
}

TcxGridDBTableView* TcxGridDBTableView::DetailPattern() const {
    if (!level_) return nullptr;
    // The first child level's view, if it is a table view.
    const QList<TcxGridLevel*> details = level_->Levels();
    return details.isEmpty() ? nullptr : qobject_cast<TcxGridDBTableView*>(details.first()->GridView());
}

// masterRow is a shown row number, not a model or data row.
bool TcxGridDBTableView::Expanded(int masterRow) const {
    return model_->Expanded(model_->ModelRowOfShownRow(masterRow));
}

void TcxGridDBTableView::SetExpanded(int masterRow, bool expanded) {
    model_->SetExpanded(model_->ModelRowOfShownRow(masterRow), expanded);
    PlaceDetails();
    EnsureFocusedVisible();
}

void TcxGridDBTableView::FullExpand() { SetAllExpanded(true); }

void TcxGridDBTableView::FullCollapse() { SetAllExpanded(false); }

// The model changes every master row at once; the focused cell and the scroll position stay as they were.
void TcxGridDBTableView::SetAllExpanded(bool expanded) {
    const QModelIndex current = site_->currentIndex();
    // When the focus is on a detail row, its master (the row above) is kept instead.
    const int focused = model_->ShownRowOf(model_->IsDetailRow(current.row()) ? current.row() - 1 : current.row());
    const int scroll = site_->verticalScrollBar()->value();
    if (!model_->SetAllExpanded(expanded)) return;
    PlaceDetails();
    const int r = model_->ModelRowOfShownRow(focused);
    if (r >= 0) {
        // Set so this focus change does not move the data set through SyncToDataSet; the focused
        // record is unchanged.
        syncing_ = true;
        site_->setCurrentIndex(model_->index(r, std::max(current.column(), model_->HasExpander() ? 1 : 0)));
        syncing_ = false;
    }
    // The old scroll value is restored first, then the focused row is scrolled into sight only if
    // it left the screen.
    site_->verticalScrollBar()->setValue(scroll);
    EnsureFocusedVisible();
}

QVariant TcxGridTableDataCellViewInfo::Value(int columnIndex) const {
    // columnIndex counts columns in creation order (created_), not shown positions; RecordIndex is
    // a data set view row.
    if (!GridView || RecordIndex < 0 || columnIndex < 0 || columnIndex >= GridView->created_.size()) return QVariant();
    dal::TDataSet* ds = GridView->DataSet();
    dal::TField* f = ds ? ds->FindField(GridView->created_.at(columnIndex)->FieldName) : nullptr;
    return f ? ds->ViewValue(RecordIndex, f) : QVariant();
}

TColor TcxGridDBTableView::CellFontColor(int dataRow, TcxGridDBColumn* column) const {
    if (!OnCustomDrawCell) return clDefault;
    TcxCanvas canvas;
    // A new canvas for each cell; only the FontColor the handler sets is read back.
    OnCustomDrawCell(const_cast<TcxGridDBTableView*>(this), canvas, {this, column, dataRow});
    return canvas.FontColor;
}

TcxGridDBTableView* TcxGridDBTableView::DetailView(int masterRow) const {
    const int r = model_->ModelRowOfShownRow(masterRow);
    if (r < 0 || !model_->Expanded(r)) return nullptr;
    // The detail view is the index widget of the row below the master.
    return qobject_cast<TcxGridDBTableView*>(site_->indexWidget(model_->index(r + 1, 0)));
}

dal::TField* TcxGridDBTableView::ColumnField(const TcxGridDBColumn* column) const {
    const int col = column ? model_->ModelColumnOf(column) : -1;
    return col < 0 ? nullptr : model_->FieldAt(col);
}

int TcxGridDBTableView::SectionOfColumn(const TcxGridDBColumn* column) const { return model_->ModelColumnOf(column); }

// Data rows only; detail rows are not counted.
int TcxGridDBTableView::RowCount() const { return model_->DataRowCount(); }

QVariant TcxGridDBTableView::Value(int row, const QString& columnName) const {
    return Value(row, ColumnByName(columnName));
}

QString TcxGridDBTableView::DisplayText(int row, const QString& columnName) const {
    return DisplayText(row, ColumnByName(columnName));
}

QVariant TcxGridDBTableView::Value(int row, const TcxGridDBColumn* column) const {
    const int r = model_->ModelRowOfShownRow(row);
    const int col = column ? model_->ModelColumnOf(column) : -1;
    // row is a shown row; unknown rows, or columns not shown, give a null value.
    return r < 0 || col < 0 ? QVariant() : model_->ValueAt(model_->DataRowOf(r), col);
}

QString TcxGridDBTableView::DisplayText(int row, const TcxGridDBColumn* column) const {
    const int r = model_->ModelRowOfShownRow(row);
    const int col = column ? model_->ModelColumnOf(column) : -1;
    // A check-box column gives an empty text here, since the model gives no display text for it.
    return r < 0 || col < 0 ? QString() : model_->data(model_->index(r, col)).toString();
}

QString TcxGridDBTableView::DisplayText(int row, const TcxGridDBColumn* column, QVariant& value) const {
    const int r = model_->ModelRowOfShownRow(row);
    const int col = column ? model_->ModelColumnOf(column) : -1;
    if (r >= 0 && col >= 0) return model_->TextAt(r, col, value);
    value = QVariant();
    return QString();
}

int TcxGridDBTableView::FocusedRow() const {
    // Any pending cursor catch-up is done first, so the answer matches the data set's current
    // record.
    const_cast<TcxGridDBTableView*>(this)->FlushSync();
    return model_->ShownRowOf(site_->currentIndex().row());
}

void TcxGridDBTableView::SetFocusedRow(int row) {
    const int r = model_->ModelRowOfShownRow(row);
    // An unknown row is ignored. Otherwise the focus change reaches SyncToDataSet, which moves the
    // data set.
    if (r >= 0) site_->setCurrentIndex(model_->index(r, model_->HasExpander() ? 1 : 0));
}

void TcxGridDBTableView::DataChanged() {
    ReloadInSight();
}

// The rows shown again after a change the user sees happen (a find, a filter, a sort, a layout, another data set):
// the current record made a shown row at once, and the focused row kept in sight.
void TcxGridDBTableView::ReloadInSight() {
    Reload();
    FlushSync();
    EnsureFocusedVisible();
}

// Told in the middle of the data set's own operation: the cursor is not moved until that operation is over.
void TcxGridDBTableView::DataChangedInDataSet() {
    // Neither the cursor nor the scroll position is touched, unlike ReloadInSight.
    Reload();
}

void TcxGridDBTableView::CurrentChanged() {
    ScheduleSync();
}

// The view brought up to date with the data set's cursor (once per turn of the event loop, or when asked).
void TcxGridDBTableView::CatchUp() {
    // ShowCurrentRecord runs first so its cursor move is picked up by SyncFromDataSet in the same
    // call.
    if (showCurrent_) ShowCurrentRecord();
    if (SyncFromDataSet()) EnsureFocusedVisible();
    site_->viewport()->update();
}

// After the shown rows changed: a current record they leave out gives way to the first shown row (the data set
// follows), unless the cursor was moved since or a record is being edited. With no row shown it stays where it
// is, and the view has no focused row.
void TcxGridDBTableView::ShowCurrentRecord() {
    showCurrent_ = false;
    dal::TDataSet* ds = DataSet();
    // Skipped when the cursor moved after the reload (the bookmark differs), while editing or
    // inserting, and in detail clones.
    if (IsDetailClone() || !ds || !ds->Active() || ds->State() != dal::dsBrowse || ds->Bookmark() != reloadBookmark_)
        return;
    if (model_->ModelRowOfDataRow(ds->CurrentViewRow()) >= 0) return;
    // With no shown rows, ModelRowOfShownRow gives -1 and DataRowOf turns that into -1.
    const int first = model_->DataRowOf(model_->ModelRowOfShownRow(0));
    if (first < 0) return;
    try {
        ds->GotoViewRow(first);
    } catch (const rtl::Exception&) {
        // A record that cannot be left (a refused event) keeps the cursor where it is.
    }
}

void TcxGridDBTableView::EnsureFocusedVisible() {
    const QModelIndex current = site_->currentIndex();
    if (current.isValid()) site_->scrollTo(current, QAbstractItemView::EnsureVisible);
}

void TcxGridDBTableView::Reload() {
    reloading_ = true;
    // Saved before the model reset moves the scroll bar, and restored once the rows and focus are
    // back.
    const int scroll = site_->verticalScrollBar()->value();
    const QList<TcxGridDBColumn*> before = model_->ShownColumns();
    const bool expanderBefore = model_->HasExpander();
    model_->Reload();
    if (before != model_->ShownColumns() || expanderBefore != model_->HasExpander()) {
        // Other columns: the header's own moves no longer apply.
        QHeaderView* header = site_->horizontalHeader();
        // Moves each section back to its own logical place.
        for (int v = 0; v < header->count(); ++v) header->moveSection(header->visualIndex(v), v);
    }
    const int first = model_->HasExpander() ? 1 : 0;
    // Fixed width of the expander column; the other columns take their stored widths.
    if (model_->HasExpander()) site_->setColumnWidth(0, 18);
    for (int c = first; c < model_->columnCount(); ++c)
        if (TcxGridDBColumn* col = model_->ColumnAt(c)) site_->setColumnWidth(c, col->Width);
    // The sort mark of the first sorted column.
    TcxGridDBColumn* sorted = nullptr;
    // Only the column with the lowest SortIndex gets the indicator, and none shows if that column
    // is hidden.
    for (TcxGridDBColumn* c : columns_)
        if (c->SortOrder != soNone && (!sorted || c->SortIndex < sorted->SortIndex)) sorted = c;
    const int sortedSection = sorted ? model_->ModelColumnOf(sorted) : -1;
    site_->horizontalHeader()->setSortIndicatorShown(sortedSection >= 0);
    if (sortedSection >= 0)
        site_->horizontalHeader()->setSortIndicator(
            sortedSection, sorted->SortOrder == soAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
    PlaceDetails();
    SyncFromDataSet();
    site_->verticalScrollBar()->setValue(scroll);
    reloading_ = false;
    dal::TDataSet* ds = DataSet();
    // Arms ShowCurrentRecord with the bookmark as it is now, so a later cursor move cancels it.
    showCurrent_ = ds && ds->Active();
    reloadBookmark_ = showCurrent_ ? ds->Bookmark() : 0;
    if (showCurrent_) ScheduleSync();
    RefreshDecorations();
    // A master view listens to this (see PlaceDetails) to resize the row holding this view.
    emit SizeChanged();
}

// Each expanded master row is followed by a row that holds a detail view of its own, as wide as the row.
void TcxGridDBTableView::PlaceDetails() {
    TcxGridDBTableView* pattern = DetailPattern();
    // Spans and heights are rebuilt from scratch, because row positions change with every
    // expansion.
    site_->clearSpans();
    if (!pattern || IsDetailClone()) return;
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (!model_->IsDetailRow(r)) {
            site_->setRowHeight(r, site_->verticalHeader()->defaultSectionSize());
            continue;
        }
        const QModelIndex at = model_->index(r, 0);
        // A detail row's key values come from the master row just above it.
        const QVariantList keys = model_->MasterKeyValues(model_->DataRowOf(r - 1));
        auto* detail = qobject_cast<TcxGridDBTableView*>(site_->indexWidget(at));
        // The existing detail widget is kept while its key values still match; otherwise a new
        // clone replaces it, and Qt deletes the replaced index widget.
        if (!detail || detail->DetailKeyValues() != keys) {
            detail = pattern->CloneForDetail(keys, site_->viewport());
            site_->setIndexWidget(at, detail);
            connect(detail, &TcxGridDBTableView::SizeChanged, this, [this] { PlaceDetails(); });
        }
        // Spans all columns so the detail takes the full row width; a single column needs no span.
        if (model_->columnCount() > 1) site_->setSpan(r, 0, 1, model_->columnCount());
        site_->setRowHeight(r, detail->PreferredHeight());
    }
}

int TcxGridDBTableView::PreferredHeight() const {
    // Frame, header, every row (detail rows at their own heights) and the visible footer, plus 2
    // pixels.
    int h = 2 * site_->frameWidth() + site_->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < model_->rowCount(); ++r) h += site_->rowHeight(r);
    if (footer_->isVisible()) h += footer_->height();
    return h + 2;
}

void TcxGridDBTableView::CopyDefinitionTo(TcxGridDBTableView* other) const {
    // Columns are matched by name: existing ones are overwritten and missing ones are created in
    // the other view.
    for (const TcxGridDBColumn* c : created_) {
        TcxGridDBColumn* copy = other->ColumnByName(c->Name());
        if (!copy) {
            copy = new TcxGridDBColumn(other, c->Name());
            other->columns_.append(copy);
            other->created_.append(copy);
        }
        copy->Caption = c->Caption;
        copy->FieldName = c->FieldName;
        copy->Visible = c->Visible;
        copy->Width = c->Width;
        copy->SortOrder = c->SortOrder;
        copy->SortIndex = c->SortIndex;
        copy->Summary = c->Summary;
        copy->BandIndex = c->BandIndex;
        copy->CheckBox = c->CheckBox;
        copy->Editing = c->Editing;
        copy->OnChange = c->OnChange;
    }
    QList<TcxGridDBColumn*> order;
    // The other view takes this view's order, and its own extra columns follow in their previous
    // order.
    for (const TcxGridDBColumn* c : columns_)
        order.append(other->ColumnByName(c->Name()));
    for (TcxGridDBColumn* c : other->columns_)
        if (!order.contains(c)) order.append(c);
    other->columns_ = order;
    other->OptionsSelection.CellSelect = OptionsSelection.CellSelect;
    other->OptionsSelection.InvertSelect = OptionsSelection.InvertSelect;
    other->OptionsView = {OptionsView.Indicator, OptionsView.Footer};
    other->Styles.Content = Styles.Content;
    other->Styles.ContentOdd = Styles.ContentOdd;
    other->Styles.Header = Styles.Header;
    other->Styles.Group = Styles.Group;
    other->Styles.Footer = Styles.Footer;
    other->MasterKeyFieldNames = MasterKeyFieldNames;
    other->DetailKeyFieldNames = DetailKeyFieldNames;
    other->filterText_ = filterText_;
    other->popup_ = popup_;
}

TcxGridDBTableView* TcxGridDBTableView::CloneForDetail(const QVariantList& keyValues, QWidget* parent) const {
    auto* clone = new TcxGridDBTableView(parent, Name());
    // A clone never gets an empty fixed key list; an empty list becomes one null value.
    clone->fixedKeys_ = keyValues.isEmpty() ? QVariantList{QVariant()} : keyValues;
    CopyDefinitionTo(clone);
    clone->ApplyOptions();
    // No vertical scroll bar, since the master makes the row as tall as PreferredHeight.
    clone->site_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The data source is set after the definition is copied, so the clone's rows use the copied
    // columns.
    clone->SetDataSource(dataSource_);
    clone->StylesChanged();
    return clone;
}

// The focused row becomes the data set's current record, or none when that record is not shown.
bool TcxGridDBTableView::SyncFromDataSet() {
    if (syncing_) {
        // Returning false here keeps CatchUp from scrolling.
        ScheduleSync(); // the view is moving the data set itself: it catches up afterwards
        return false;
    }
    dal::TDataSet* ds = DataSet();
    const int dataRow = ds && ds->Active() ? ds->CurrentViewRow() : -1;
    model_->SetCurrentDataRow(dataRow);
    const int r = model_->ModelRowOfDataRow(dataRow);
    const QModelIndex current = site_->currentIndex();
    // Nothing to do when the focus already matches. The result is true only when the focus moved.
    if (r < 0 ? !current.isValid() : r == current.row()) return false;
    syncing_ = true;
    // Keeps the focused column, but never the expander column.
    site_->setCurrentIndex(r < 0 ? QModelIndex()
                                 : model_->index(r, std::max(current.column(), model_->HasExpander() ? 1 : 0)));
    syncing_ = false;
    return true;
}

void TcxGridDBTableView::SyncToDataSet(int modelRow) {
    dal::TDataSet* ds = DataSet();
    const int dataRow = model_->DataRowOf(modelRow);
    // Ignored during reloads and its own syncs, and for detail rows.
    if (syncing_ || reloading_ || !ds || !ds->Active() || dataRow < 0) return;
    syncing_ = true;
    try {
        if (ds->CurrentViewRow() != dataRow) ds->GotoViewRow(dataRow);
    } catch (const rtl::Exception&) {
        // A record that cannot be left (a refused post) keeps the cursor where it is, and the focus goes back to it.
        ScheduleSync();
    }
    syncing_ = false;
    // The indicator follows where the cursor really is, which is the old record after a refused
    // move.
    model_->SetCurrentDataRow(ds->CurrentViewRow());
}

void TcxGridDBTableView::HeaderClicked(int section) {
    TcxGridDBColumn* c = model_->ColumnAt(section);
    if (!c) return;
    // A single-column sort: clicking an unsorted column sorts it ascending, and clicking it again
    // flips the order. The expander section has no column and does nothing.
    const TcxSortOrder next = c->SortOrder == soAscending ? soDescending : soAscending;
    for (TcxGridDBColumn* other : columns_) other->SortOrder = soNone, other->SortIndex = -1;
    c->SortOrder = next;
    c->SortIndex = 0;
    ReloadInSight();
    emit LayoutChanged();
}

void TcxGridDBTableView::ContextMenu(const QPoint& pos) {
    const QModelIndex at = site_->indexAt(pos);
    // Right-clicking a data row focuses it, which moves the data set before the menu opens.
    if (at.isValid() && !model_->IsDetailRow(at.row())) site_->setCurrentIndex(at);
    if (popup_) popup_->popup(site_->viewport()->mapToGlobal(pos));
}

QJsonObject TcxGridDBTableView::StoreLayout() const {
    QJsonArray cols;
    const QList<TcxGridDBColumn*> shown = ShownColumnOrder();
    for (TcxGridDBColumn* c : columns_) {
        const int place = int(shown.indexOf(c));
        // Hidden columns get their columns_ index plus 1000, so they sort after the shown ones on
        // restore. For [A, h, B] with h hidden, the positions are 0, 1001 and 1, and restoring
        // gives [A, B, h].
        const int position = place >= 0 ? place : int(columns_.indexOf(c)) + 1000;
        cols.append(QJsonObject{{"name", c->Name()},
                                {"field", c->FieldName},
                                {"caption", c->Caption},
                                {"visible", c->Visible},
                                {"width", c->Width},
                                {"position", position},
                                {"sortOrder", int(c->SortOrder)},
                                {"sortIndex", c->SortIndex},
                                {"summary", int(c->Summary)},
                                {"band", c->BandIndex}});
    }
    return QJsonObject{{"columns", cols}, {"footer", OptionsView.Footer}};
}

void TcxGridDBTableView::RestoreLayout(const QJsonObject& layout) {
    const QJsonArray cols = layout.value(QStringLiteral("columns")).toArray();
    QList<QPair<int, TcxGridDBColumn*>> placed;
    for (const QJsonValue& v : cols) {
        const QJsonObject o = v.toObject();
        const QString name = o.value(QStringLiteral("name")).toString();
        // Entries without a name are skipped. A name not found creates a new column.
        if (name.isEmpty()) continue;
        TcxGridDBColumn* c = ColumnByName(name);
        if (!c) {
            c = new TcxGridDBColumn(this, name);
            columns_.append(c);
            created_.append(c);
        }
        // Missing field, caption, visibility, width and band keep the current values. Missing sort
        // order, sort index and summary reset to none, -1 and 0.
        c->FieldName = o.value(QStringLiteral("field")).toString(c->FieldName);
        c->Caption = o.value(QStringLiteral("caption")).toString(c->Caption);
        c->Visible = o.value(QStringLiteral("visible")).toBool(c->Visible);
        c->Width = std::max(0, o.value(QStringLiteral("width")).toInt(c->Width));
        // Out-of-range enum numbers are clamped to the enum's range.
        c->SortOrder = TcxSortOrder(std::clamp(o.value(QStringLiteral("sortOrder")).toInt(0), 0, 2));
        c->SortIndex = o.value(QStringLiteral("sortIndex")).toInt(-1);
        c->Summary = TcxSummaryKind(std::clamp(o.value(QStringLiteral("summary")).toInt(0), 0, 5));
        c->BandIndex = std::max(0, o.value(QStringLiteral("band")).toInt(c->BandIndex));
        placed.append({o.value(QStringLiteral("position")).toInt(0), c});
    }
    // Columns the layout names take its order; the others follow in their own.
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<TcxGridDBColumn*> order;
    for (const auto& p : placed) order.append(p.second);
    for (TcxGridDBColumn* c : columns_)
        if (!order.contains(c)) order.append(c);
    columns_ = order;
    OptionsView.Footer = layout.value(QStringLiteral("footer")).toBool(OptionsView.Footer);
    // The header's own moves give way to the new order.
    QHeaderView* header = site_->horizontalHeader();
    placingSections_ = true;
    // placingSections_ keeps these moves from being taken as user drags.
    for (int v = 0; v < header->count(); ++v) header->moveSection(header->visualIndex(v), v);
    placingSections_ = false;
    ApplyOptions();
}
