// TDBGridZubo: the table, its columns, the fixed columns, drawing, mouse and keys.

#include "components/db_grid_zubo.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>

#include "components/tcolor.h"
#include "connection/conexao_server_client.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_model.h"
#include "platform/data/sql_dataset.h"
#include "platform/ui/dialog_service.h"
#include "utilities/zubo_utils.h"

namespace {

// Name of the selection field, matched case-insensitively.
const QString kSel = QStringLiteral("SEL");

} // namespace

// --- the model: the grid's titles over the data set's rows ----------------------------------------------------

class TDBGridZuboModel : public dal::TDataSetModel {
public:
    // The grid's model: header titles and alignments come from the grid's columns_, which are
    // matched to sections by field name.
    TDBGridZuboModel(dal::TDataSet* dataSet, TDBGridZubo* grid) : dal::TDataSetModel(dataSet, grid), grid_(grid) {}

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation == Qt::Vertical) return QVariant(); // the indicator column
        const int c = grid_->ColumnOfLogical(section);
        // A field with no grid column falls back to the data set model's header.
        if (c < 0) return dal::TDataSetModel::headerData(section, orientation, role);
        // The title comes from columns_, so renaming a column changes only the header, not the
        // field's DisplayLabel.
        if (role == Qt::DisplayRole) return grid_->columns_[c].Title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(grid_->columns_[c].TitleAlignment | Qt::AlignVCenter);
        return QVariant();
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // The selection column shows its picture only.
        if (role == Qt::DisplayRole && grid_->IsSelectionField(FieldOfColumn(index.column()))) return QVariant();
        return dal::TDataSetModel::data(index, role);
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        Qt::ItemFlags f = dal::TDataSetModel::flags(index);
        // The selection cell opens no editor, so a click reaches CellClick, which toggles the
        // value.
        if (grid_->IsSelectionField(FieldOfColumn(index.column()))) f &= ~Qt::ItemIsEditable; // a click toggles it
        return f;
    }

private:
    TDBGridZubo* grid_;
};

// --- drawing of the cells -----------------------------------------------------------------------------------

class TDBGridZuboDelegate : public QStyledItemDelegate {
public:
    // Shared by the grid and the fixed-column view, so both paint cells the same way.
    explicit TDBGridZuboDelegate(TDBGridZubo* grid) : QStyledItemDelegate(grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Every paint reports to the grid; FirstCellDrawn decides whether the saved layout must
        // still be read.
        grid_->FirstCellDrawn();
        auto* model = static_cast<dal::TDataSetModel*>(const_cast<QAbstractItemModel*>(index.model()));
        dal::TField* field = model->FieldOfColumn(index.column());
        const bool fixed = grid_->IsFixedLogical(index.column());
        const bool selected = option.state & QStyle::State_Selected;
        // Record numbers count from 1: the even ones are the odd view rows.
        const bool zebra = grid_->Zebrar && !fixed && !selected && index.row() % 2 == 1;
        // The selection column's title is cleared at its first paint and the header is told, so
        // the title row shows no caption over the pictures.
        if (grid_->IsSelectionField(field)) {
            const int c = grid_->ColumnOfLogical(index.column());
            if (c >= 0 && !grid_->columns_[c].Title.isEmpty()) {
                grid_->columns_[c].Title.clear();
                emit model->headerDataChanged(Qt::Horizontal, index.column(), index.column());
            }
            // Selected selection cells get a white background instead of the highlight.
            painter->fillRect(option.rect, selected ? QColor(Qt::white)
                                           : zebra  ? TDBGridZubo::ZebraColor()
                                                    : option.palette.base().color());
            if (TImageList* images = grid_->ImageListSelecao) {
                const bool checked = model->data(index, Qt::EditRole).toBool();
                // Picture 0 is the unchecked box and 1 the checked one; it is drawn 10 pixels from
                // the left and 1 from the top, and nothing is drawn when the list is shorter.
                const int i = checked ? 1 : 0;
                if (i < images->Count()) painter->drawPixmap(option.rect.left() + 10, option.rect.top() + 1, images->Images[i]);
            }
            return;
        }
        if (!zebra) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The fill and the background brush both carry the zebra colour, so the default painting
        // keeps it.
        QStyleOptionViewItem o(option);
        painter->fillRect(option.rect, TDBGridZubo::ZebraColor());
        o.backgroundBrush = TDBGridZubo::ZebraColor();
        QStyledItemDelegate::paint(painter, o, index);
    }

private:
    TDBGridZubo* grid_;
};

// --- the title row ------------------------------------------------------------------------------------------

class TDBGridZuboTitles : public QHeaderView {
public:
    // Clickable titles that are not highlighted with the current cell.
    TDBGridZuboTitles(TDBGridZubo* grid, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid) {
        setSectionsClickable(true);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override {
        if (!grid_->IsFixedLogical(logical)) {
            QHeaderView::paintSection(painter, rect, logical);
            return;
        }
        // A fixed title: filled, its caption 2 pixels below the top, placed by its alignment.
        const int c = grid_->ColumnOfLogical(logical);
        const Qt::Alignment a = c >= 0 ? grid_->columns_[c].TitleAlignment : Qt::AlignLeft;
        const QString text = model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
        // The caption starts 2 pixels in for left alignment, at the left edge for right alignment
        // and at the middle when centred; it is then drawn left-aligned from that x.
        int x = rect.left() + 2;
        if (a & Qt::AlignRight) x = rect.left();
        else if (a & Qt::AlignHCenter) x = rect.left() + rect.width() / 2;
        painter->save();
        painter->fillRect(rect, palette().button());
        painter->setPen(palette().mid().color());
        // Right and bottom borders in the palette's mid colour.
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->setPen(palette().buttonText().color());
        painter->setClipRect(rect);
        // qMax keeps the width from going negative when x lies past the section's right edge.
        painter->drawText(QRect(x, rect.top() + 2, qMax(0, rect.right() - x), rect.height() - 2),
                          Qt::AlignLeft | Qt::AlignTop, text);
        painter->restore();
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The grid decides when the header's own release handling runs, by calling the lambda from
        // MouseUp.
        grid_->TitleReleased(event, this, [&] { QHeaderView::mouseReleaseEvent(event); });
    }

private:
    TDBGridZubo* grid_;
};

// --- the view over the fixed columns --------------------------------------------------------------------------

class TDBGridZuboFrozenView : public QTableView {
public:
    // No focus, no scroll bars and unmovable sections: the grid drives its scrolling, column order
    // and widths, and keeps it hidden until SyncFrozen shows it.
    explicit TDBGridZuboFrozenView(TDBGridZubo* grid) : QTableView(grid), grid_(grid) {
        setObjectName(QStringLiteral("FixedColumns"));
        setHorizontalHeader(new TDBGridZuboTitles(grid, this));
        horizontalHeader()->setSectionsMovable(false);
        verticalHeader()->hide();
        setFocusPolicy(Qt::NoFocus);
        setFrameShape(QFrame::NoFrame);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setHorizontalScrollMode(ScrollPerPixel);
        setSelectionMode(SingleSelection);
        setSelectionBehavior(SelectItems);
        hide();
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Releases inside the fixed columns go through the same MouseUp as the grid's own.
        grid_->ViewReleased(event, this, [&] { QTableView::mouseReleaseEvent(event); });
    }

private:
    TDBGridZubo* grid_;
};

// --- the grid -----------------------------------------------------------------------------------------------

TDBGridZubo::TDBGridZubo(QWidget* parent, const QString& name) : QTableView(parent) {
    setObjectName(name);
    // Connection settings start from the cnx defaults.
    Tecnologia = cnx::TecnologiaPadrao;
    RemoteServer = cnx::RemoteServerPadrao;
    ConexaoServerClient = cnx::ConexaoServerClientPadrao;
    sdsAAux = new dal::TSQLDataSet(this, QStringLiteral("sdsAAux"));
    sdsAAux->GetMetadata = false;
    sdsAAux->ParamCheck = false; // the layout statements carry their values as text
    fcdsDBGridZubo = new dal::TClientDataSet(this, QStringLiteral("fcdsDBGridZubo"));

    titles_ = new TDBGridZuboTitles(this, this);
    setHorizontalHeader(titles_);
    // Movable sections: a drag is written back into columns_ by SectionMoved.
    titles_->setSectionsMovable(true);
    // Row height: font height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    verticalHeader()->setMinimumWidth(12);
    setSelectionMode(SingleSelection);
    setSelectionBehavior(SelectItems); // a title click does not select the column
    setHorizontalScrollMode(ScrollPerPixel);
    setItemDelegate(new TDBGridZuboDelegate(this));

    // The fixed view shares the delegate and row height, and the viewport is stacked under it, so
    // it draws over the left of the grid.
    frozen_ = new TDBGridZuboFrozenView(this);
    frozen_->setItemDelegate(itemDelegate());
    frozen_->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    viewport()->stackUnder(frozen_);
    // Two-way scroll sync; a scroll bar emits valueChanged only when its value changes, so the
    // pair does not loop.
    connect(frozen_->verticalScrollBar(), &QScrollBar::valueChanged, verticalScrollBar(), &QScrollBar::setValue);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, frozen_->verticalScrollBar(), &QScrollBar::setValue);
    // Size changes from either title row go through SectionResized.
    connect(titles_, &QHeaderView::sectionMoved, this, &TDBGridZubo::SectionMoved);
    connect(titles_, &QHeaderView::sectionResized, this, &TDBGridZubo::SectionResized);
    connect(frozen_->horizontalHeader(), &QHeaderView::sectionResized, this, &TDBGridZubo::SectionResized);
    for (QHeaderView* h : {static_cast<QHeaderView*>(titles_), frozen_->horizontalHeader()})
        connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
            // Title clicks count only while MouseUp runs the default handling for a left release;
            // the column is 1-based, and 0 when the field has no grid column.
            if (releasing_ == Qt::LeftButton) TitleClick(ColumnOfLogical(logical) + 1);
        });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (releasing_ == Qt::LeftButton) CellClick(ColumnOfLogical(i.column()) + 1);
    });
    connect(frozen_, &QAbstractItemView::clicked, this, [this](const QModelIndex& i) {
        if (releasing_ == Qt::LeftButton) CellClick(ColumnOfLogical(i.column()) + 1);
    });
}

TDBGridZubo::~TDBGridZubo() = default;

QColor TDBGridZubo::ZebraColor() {
    return ColorToQColor(TColor(16773087)); // $FFEFDF
}

// Two 13×13 images: index 0 an empty box and index 1 a checked box, the indexes the delegate reads
// from the boolean value.
TImageList* TDBGridZubo::ImagensSelecaoPadrao(QObject* owner) {
    auto* lista = new TImageList(owner, QStringLiteral("ImageListSelecao"));
    for (bool marcado : {false, true}) {
        QPixmap p(13, 13);
        p.fill(Qt::white);
        QPainter g(&p);
        g.setRenderHint(QPainter::Antialiasing, false);
        g.setPen(QColor(0x60, 0x60, 0x60));
        // With a 1-pixel pen, a 12×12 rectangle covers all 13 pixels.
        g.drawRect(0, 0, 12, 12);
        if (marcado) {
            g.setPen(QPen(Qt::black, 2));
            g.drawPolyline(QPolygon({QPoint(3, 6), QPoint(5, 9), QPoint(10, 3)}));
        }
        lista->Images << p;
    }
    return lista;
}

// --- data source and columns ----------------------------------------------------------------------------------

dal::TDataSet* TDBGridZubo::DataSet() const {
    return dataSource_ ? dataSource_->DataSet() : nullptr;
}

// Setting the same source does nothing. The old source's connections to the grid are dropped, and
// a replaced data set on the new source reattaches.
void TDBGridZubo::SetDataSource(TDataSource* source) {
    if (dataSource_ == source) return;
    if (dataSource_) disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = source;
    if (source) connect(source, &TDataSource::DataSetReplaced, this, &TDBGridZubo::AttachDataSet);
    AttachDataSet();
}

// The same data set keeps the current model. Otherwise a new model is built, and the old model and
// selection models are deleted later rather than at once, since the views may still use them
// during the current event.
void TDBGridZubo::AttachDataSet() {
    dal::TDataSet* ds = DataSet();
    if (model_ && model_->DataSet() == ds) return;
    TDBGridZuboModel* old = model_;
    QItemSelectionModel* oldSelection = selectionModel();
    QItemSelectionModel* oldFrozenSelection = frozen_->selectionModel();
    // Drops the old data set's record-move connection to the grid.
    if (old && old->DataSet()) disconnect(old->DataSet(), nullptr, this, nullptr);
    model_ = ds ? new TDBGridZuboModel(ds, this) : nullptr;
    setModel(model_);
    frozen_->setModel(model_);
    if (model_) {
        // The fixed view shares the grid's selection model, so the current cell and selection
        // agree in both views.
        frozen_->setSelectionModel(selectionModel());
        connect(model_, &QAbstractItemModel::modelReset, this, &TDBGridZubo::ModelReset);
        connect(selectionModel(), &QItemSelectionModel::currentChanged, this, &TDBGridZubo::CurrentCellChanged);
        // Record moves are followed through followCurrent_.Schedule instead of syncing at once.
        connect(ds, &dal::TDataSet::CurrentRecordChanged, this, [this] { followCurrent_.Schedule(); });
    }
    for (QItemSelectionModel* s : {oldSelection, oldFrozenSelection})
        if (s && s != selectionModel()) s->deleteLater();
    if (old) old->deleteLater();
    // Shows the columns for the new model at once, with no wait for a reset signal.
    ModelReset();
}

// After every reset of the model (new rows, order, state) the columns are shown again as the grid keeps
// them; a data set with other fields gets new columns.
void TDBGridZubo::ModelReset() {
    // Without columns the fixed view is hidden and columns_ is kept as it is.
    if (!model_ || model_->columnCount() == 0) {
        frozen_->hide();
        return;
    }
    QStringList campos;
    for (int c = 0; c < model_->columnCount(); ++c) campos << model_->FieldOfColumn(c)->FieldName.toUpper();
    QStringList atuais;
    for (const Column& c : columns_) atuais << c.FieldName.toUpper();
    // Sorted, upper-cased field lists are compared, so the same fields in any order keep the
    // grid's columns, titles and widths. Example: fields B,A against columns A,B are equal and
    // kept; any added or removed field rebuilds every column from DisplayLabel and the default
    // width.
    QStringList a = campos, b = atuais;
    a.sort();
    b.sort();
    if (a != b) {
        columns_.clear();
        for (int c = 0; c < model_->columnCount(); ++c) {
            dal::TField* f = model_->FieldOfColumn(c);
            Column col;
            col.FieldName = f->FieldName;
            col.Title = f->DisplayLabel();
            col.Width = titles_->defaultSectionSize();
            columns_ << col;
        }
    }
    ApplyColumns();
    SyncCurrentFromDataSet();
}

// Each column's section is moved to the visual position equal to its index in columns_ and given
// its width. applying_ keeps SectionMoved and SectionResized from writing these back. Example:
// columns_ [B, A] over logical A=0, B=1 moves section 1 to visual 0 and section 0 to visual 1.
void TDBGridZubo::ApplyColumns() {
    if (!model_ || model_->columnCount() == 0) return;
    applying_ = true;
    for (int i = 0; i < columns_.size(); ++i) {
        const int l = LogicalOfColumn(i);
        // A column whose field is not in the data set is skipped.
        if (l < 0) continue;
        titles_->moveSection(titles_->visualIndex(l), i);
        titles_->resizeSection(l, columns_[i].Width);
    }
    applying_ = false;
    emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
    SyncFrozen();
}

// Linear, case-insensitive search by field name; -1 for an index out of range or a field the model
// lacks.
int TDBGridZubo::LogicalOfColumn(int index) const {
    if (!model_ || index < 0 || index >= columns_.size()) return -1;
    for (int c = 0; c < model_->columnCount(); ++c)
        if (model_->FieldOfColumn(c)->FieldName.compare(columns_[index].FieldName, Qt::CaseInsensitive) == 0) return c;
    return -1;
}

int TDBGridZubo::ColumnOfLogical(int logical) const {
    dal::TField* f = model_ ? model_->FieldOfColumn(logical) : nullptr;
    return f ? ColumnIndexOfField(f->FieldName) : -1;
}

int TDBGridZubo::ColumnIndexOfField(const QString& fieldName) const {
    for (int i = 0; i < columns_.size(); ++i)
        if (columns_[i].FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int TDBGridZubo::ColumnCount() const {
    // 0 while there is no model with columns, even when columns_ still holds entries.
    return model_ && model_->columnCount() > 0 ? int(columns_.size()) : 0;
}

QString TDBGridZubo::ColumnFieldName(int index) const {
    return index >= 0 && index < columns_.size() ? columns_[index].FieldName : QString();
}

dal::TField* TDBGridZubo::ColumnField(int index) const {
    dal::TDataSet* ds = DataSet();
    // Looked up by name in the current data set; null when the field is not there.
    return ds && index >= 0 && index < columns_.size() ? ds->FindField(columns_[index].FieldName) : nullptr;
}

QString TDBGridZubo::ColumnTitle(int index) const {
    return index >= 0 && index < columns_.size() ? columns_[index].Title : QString();
}

void TDBGridZubo::SetColumnTitle(int index, const QString& title) {
    if (index < 0 || index >= columns_.size()) return;
    columns_[index].Title = title;
    if (model_ && model_->columnCount() > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

int TDBGridZubo::ColumnWidth(int index) const {
    return index >= 0 && index < columns_.size() ? columns_[index].Width : 0;
}

// Reapplying moves and resizes every section, not only this one.
void TDBGridZubo::SetColumnWidth(int index, int width) {
    if (index < 0 || index >= columns_.size()) return;
    columns_[index].Width = width;
    ApplyColumns();
}

Qt::Alignment TDBGridZubo::ColumnTitleAlignment(int index) const {
    return index >= 0 && index < columns_.size() ? columns_[index].TitleAlignment : Qt::AlignLeft;
}

void TDBGridZubo::SetColumnTitleAlignment(int index, Qt::Alignment alignment) {
    if (index < 0 || index >= columns_.size()) return;
    columns_[index].TitleAlignment = alignment;
    // Alignment is read while painting, so both title rows are repainted.
    titles_->viewport()->update();
    frozen_->horizontalHeader()->viewport()->update();
}

void TDBGridZubo::MoveColumn(int from, int to) {
    // Out-of-range or equal indexes are ignored.
    if (from < 0 || from >= columns_.size() || to < 0 || to >= columns_.size() || from == to) return;
    columns_.move(from, to);
    ApplyColumns();
}

// A user drag. Visual positions match the indexes of columns_ because ApplyColumns keeps them in
// line, and the same move keeps them so. The fixed view then takes the new order.
void TDBGridZubo::SectionMoved(int, int oldVisual, int newVisual) {
    if (applying_) return;
    if (oldVisual >= 0 && oldVisual < columns_.size() && newVisual >= 0 && newVisual < columns_.size())
        columns_.move(oldVisual, newVisual);
    nao_ordena = true;
    SyncFrozen();
}

// The new width is stored, and both title rows get the same size under applying_, so the other
// header's echo returns early. The fixed view's width is then recomputed.
void TDBGridZubo::SectionResized(int logical, int, int newSize) {
    if (applying_) return;
    const int c = ColumnOfLogical(logical);
    if (c < 0) return;
    columns_[c].Width = newSize;
    nao_ordena = true;
    applying_ = true;
    titles_->resizeSection(logical, newSize);
    frozen_->horizontalHeader()->resizeSection(logical, newSize);
    applying_ = false;
    PlaceFrozen();
}

bool TDBGridZubo::IsSelectionField(const dal::TField* field) const {
    // Only when GridSelecao is on and the field is named SEL.
    return GridSelecao && field && field->FieldName.compare(kSel, Qt::CaseInsensitive) == 0;
}

// --- fixed columns --------------------------------------------------------------------------------------------

void TDBGridZubo::SetFixedCols(int value) {
    // fixedCols_ counts one more than the fixed data columns and never goes below 1. Example: 3
    // fixes the first two columns; 1 fixes none.
    fixedCols_ = qMax(1, value);
    SyncFrozen();
    titles_->viewport()->update();
    viewport()->update();
}

bool TDBGridZubo::IsFixedLogical(int logical) const {
    const int c = ColumnOfLogical(logical);
    // True for grid column indexes below fixedCols_ - 1.
    return c >= 0 && c < fixedCols_ - 1;
}

QTableView* TDBGridZubo::FrozenView() const {
    return frozen_;
}

// The fixed columns are shown by a second view over the same model and selection, laid over the left of this
// one: it shows the same columns in the same order and hides all but the fixed ones.
void TDBGridZubo::SyncFrozen() {
    // n is capped by the column count. The fixed view mirrors the grid's order and widths and
    // hides every column from index n on. Example: fixedCols_ 3 over 5 columns shows columns 0 and
    // 1.
    const int n = qMin(fixedCols_ - 1, ColumnCount());
    if (n <= 0) {
        frozen_->hide();
        return;
    }
    QHeaderView* h = frozen_->horizontalHeader();
    applying_ = true;
    for (int i = 0; i < columns_.size(); ++i) {
        const int l = LogicalOfColumn(i);
        if (l < 0) continue;
        h->moveSection(h->visualIndex(l), i);
        h->resizeSection(l, columns_[i].Width);
        frozen_->setColumnHidden(l, i >= n);
    }
    applying_ = false;
    frozen_->show();
    PlaceFrozen();
}

// The width is the sum of the first n column widths, capped at the viewport width. The view is
// placed right of the row indicator inside the frame, with the title row's height added, and takes
// the grid's scroll position.
void TDBGridZubo::PlaceFrozen() {
    if (!frozen_ || frozen_->isHidden()) return;
    const int n = qMin(fixedCols_ - 1, ColumnCount());
    int largura = 0;
    for (int i = 0; i < n; ++i) largura += columns_[i].Width;
    frozen_->horizontalHeader()->setFixedHeight(horizontalHeader()->height());
    frozen_->setGeometry(verticalHeader()->width() + frameWidth(), frameWidth(),
                         qMin(largura, viewport()->width()), viewport()->height() + horizontalHeader()->height());
    frozen_->verticalScrollBar()->setValue(verticalScrollBar()->value());
    frozen_->raise();
}

void TDBGridZubo::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Resizing and geometry updates (title row, scroll bars) move the fixed view again.
    PlaceFrozen();
}

void TDBGridZubo::updateGeometries() {
    QTableView::updateGeometries();
    PlaceFrozen();
}

// A cell of a fixed column is never scrolled into view sideways: it is always in view.
void TDBGridZubo::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!IsFixedLogical(index.column())) {
        QTableView::scrollTo(index, hint);
        return;
    }
    // The horizontal position is restored after the base scroll, which could move the view
    // sideways.
    const int h = horizontalScrollBar()->value();
    QTableView::scrollTo(index, hint);
    horizontalScrollBar()->setValue(h);
}

// --- current record -------------------------------------------------------------------------------------------

void TDBGridZubo::SyncCurrentFromDataSet() {
    dal::TDataSet* ds = DataSet();
    // syncing_ stops recursion between this and CurrentCellChanged.
    if (syncing_ || !model_ || !ds || model_->columnCount() == 0) return;
    const int row = ds->Active() ? ds->CurrentViewRow() : -1;
    if (row < 0 || row >= model_->rowCount()) return;
    // The current column is kept; with no current cell the first grid column is used, else logical
    // 0.
    int col = currentIndex().isValid() ? currentIndex().column() : LogicalOfColumn(0);
    if (col < 0) col = 0;
    if (currentIndex().row() == row && currentIndex().column() == col) return;
    syncing_ = true;
    selectionModel()->setCurrentIndex(model_->index(row, col), QItemSelectionModel::ClearAndSelect);
    syncing_ = false;
}

// A user move to another row moves the data set's record; moves within the same row do nothing.
void TDBGridZubo::CurrentCellChanged(const QModelIndex& current) {
    dal::TDataSet* ds = DataSet();
    if (syncing_ || !ds || !current.isValid() || !ds->Active() || current.row() == ds->CurrentViewRow()) return;
    syncing_ = true;
    Guarded([&] { ds->GotoViewRow(current.row()); });
    syncing_ = false;
    SyncCurrentFromDataSet(); // a refused move puts the view back on the data set's record
}

// --- errors of the grid's own handlers ------------------------------------------------------------------------

void TDBGridZubo::ShowError(const QString& message) const {
    ui::Dialogs().messageDlg(message, ui::MsgType::Error, ui::mbOK);
}

// An EAbort is dropped silently, and other rtl and std exceptions are shown as messages.
// Exceptions of any other type propagate.
template <class F> void TDBGridZubo::Guarded(F&& work) const {
    try {
        work();
    } catch (const rtl::EAbort&) {
    } catch (const rtl::Exception& e) {
        ShowError(e.Message);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}

// --- owner form -------------------------------------------------------------------------------------------------

namespace {

// The form that holds a widget: the nearest window above it, or the form an MDI child window shows.
QWidget* FormAcima(QWidget* w) {
    // Starts at the parent, so w itself is never returned; a widget whose parent is an MDI
    // subwindow counts as the form.
    for (w = w ? w->parentWidget() : nullptr; w; w = w->parentWidget())
        if (w->isWindow() || qobject_cast<QMdiSubWindow*>(w->parentWidget())) return w;
    return nullptr;
}

} // namespace

// The form holding the grid, when it is a main form or a form held by one (two levels); empty otherwise.
QString TDBGridZubo::NomeFormulario() const {
    // NomeFormPai, when set, wins.
    if (!NomeFormPai.isEmpty()) return NomeFormPai;
    QWidget* form = FormAcima(const_cast<TDBGridZubo*>(this));
    QWidget* dono = FormAcima(form);
    // Example: a grid on form F held by main form M gives form F and owner M; M has nothing above
    // it, so F's name is returned. A third level returns empty.
    if (!form || (dono && FormAcima(dono))) return QString();
    return form->objectName();
}

// The layout is read once, right after the first cell is drawn, when a form name is known.
void TDBGridZubo::FirstCellDrawn() {
    // Each condition stops the read. readQueued_ allows only one pending read.
    if (!GravarEstado || estado_gravado || readTried_ || readQueued_ || NomeFormulario().trimmed().isEmpty()) return;
    readQueued_ = true;
    // Deferred until drawing is done, since LeEstado changes the columns the delegate is painting.
    QTimer::singleShot(0, this, [this] {
        readQueued_ = false;
        if (estado_gravado || readTried_) return;
        readTried_ = true; // a failing read is shown once, not at every drawing
        Guarded([&] { LeEstado(); });
    });
}

// --- clicks -------------------------------------------------------------------------------------------------------

void TDBGridZubo::CellClick(int column) {
    dal::TDataSet* ds = DataSet();
    dal::TField* f = ColumnField(column - 1);
    // The column is 1-based. Only the selection field with a picture list on a non-empty active
    // data set is toggled; errors are shown by Guarded.
    if (!IsSelectionField(f) || !ImageListSelecao || !ds || !ds->Active() || ds->IsEmpty()) return;
    Guarded([&] {
        ds->Edit();
        f->SetAsBoolean(!f->AsBoolean());
        ds->Post();
    });
}

void TDBGridZubo::TitleClick(int column) {
    // Only marks a sort, for any column but SEL while Ordenar is on; MouseUp performs it and
    // clears the mark.
    bPvOrdenacaoAtiva = Ordenar && ColumnFieldName(column - 1).toUpper() != kSel;
}

void TDBGridZubo::TitleReleased(QMouseEvent* event, QHeaderView* header, const std::function<void()>& base) {
    const int logical = header->logicalIndexAt(event->position().toPoint());
    // Titles are row 0. The column is -1 outside any section and 0 for a section without a grid
    // column.
    MouseUp(event->button(), event->modifiers(), logical < 0 ? -1 : ColumnOfLogical(logical) + 1, 0, base);
}

void TDBGridZubo::ViewReleased(QMouseEvent* event, QTableView* view, const std::function<void()>& base) {
    const QModelIndex i = view->indexAt(event->position().toPoint());
    // Rows count from 1, so a cell never looks like a title.
    MouseUp(event->button(), event->modifiers(), i.isValid() ? ColumnOfLogical(i.column()) + 1 : -1,
            i.isValid() ? i.row() + 1 : -1, base);
}

void TDBGridZubo::mouseReleaseEvent(QMouseEvent* event) {
    ViewReleased(event, this, [&] { QTableView::mouseReleaseEvent(event); });
}

void TDBGridZubo::MouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, int gridCol, int gridRow,
                          const std::function<void()>& defaultHandling) {
    // releasing_ tells the click signals raised by the default handling which button was released.
    releasing_ = button;
    if (button == Qt::RightButton) {
        // Ctrl with a right click on a title fixes every column up to the clicked one. Example:
        // the third title gives gridCol 3 and fixedCols_ 4.
        if ((modifiers & Qt::ControlModifier) && gridRow == 0 && gridCol >= 0) {
            SetFixedCols(gridCol + 1);
        } else if (!(modifiers & Qt::ControlModifier) && gridRow == 0 && gridCol > 0 && gridCol <= ColumnCount()) {
            QString titulo = ColumnTitle(gridCol - 1);
            // A right click on a title renames it: the dialog is in Spanish when Idioma is 2, else
            // Portuguese, and cancelling keeps the title.
            const bool es = Idioma == 2;
            if (ui::Dialogs().inputQuery(es ? QStringLiteral("Rótulo de la Columna") : QStringLiteral("Rótulo da Coluna"),
                                         es ? QStringLiteral("Informe el Rótulo de la Columna")
                                            : QStringLiteral("Informe o Rótulo da Coluna"),
                                         titulo))
                SetColumnTitle(gridCol - 1, titulo);
        }
        if (defaultHandling) defaultHandling();
    } else {
        const int fixos = fixedCols_;
        if (defaultHandling) defaultHandling();
        // Any change the default handling makes to fixedCols_ is undone.
        if (fixedCols_ != fixos) SetFixedCols(fixos);
    }
    releasing_ = Qt::NoButton;
    // The sort runs after releasing_ is cleared, and only for a title click that set the mark. The
    // layout is saved after every release while GravarEstado is on.
    if (Ordenar && bPvOrdenacaoAtiva && gridRow == 0 && gridCol > 0) Guarded([&] { Ordena(gridCol); });
    bPvOrdenacaoAtiva = false;
    nao_ordena = true;
    if (GravarEstado) Guarded([&] { GravaEstado(); });
}

// Sorting by the clicked title: the fixed field first (followed by ";" when it names a field, else taken as
// it is), then the column's field by the order-field rules; the mark "[*]" moves to that title.
void TDBGridZubo::Ordena(int gridCol) {
    dal::TDataSet* ds = DataSet();
    if (!ds) return;
    QString prefixo = CamposOrdenacaoFixa;
    // The semicolon is added only when the prefix names a field.
    if (ds->FindField(prefixo)) prefixo += QLatin1Char(';');
    // The mark is removed from every title, so only the sorted column carries it.
    for (Column& c : columns_) c.Title = RemoveMarcaOrdenacao(c.Title);
    dal::TField* f = ColumnField(gridCol - 1);
    // Calculated or missing fields are not sorted and get no mark, though the titles are still
    // refreshed.
    if (f && !f->Calculated()) {
        ds->SetIndexFieldNames(prefixo + CamposOrdenacaoTitulo(ds, f->FieldName));
        columns_[gridCol - 1].Title += QStringLiteral("[*]");
    }
    if (model_ && model_->columnCount() > 0) emit model_->headerDataChanged(Qt::Horizontal, 0, model_->columnCount() - 1);
}

// --- keys -----------------------------------------------------------------------------------------------------------

void TDBGridZubo::keyPressEvent(QKeyEvent* event) {
    // Shift is tracked from its own press until its release. Shift+R runs ApagaEstado and Shift+E
    // runs ExportToTxt, and neither key reaches the base table.
    if (event->key() == Qt::Key_Shift) fTeclaShiftPressionada = true;
    const bool shift = fTeclaShiftPressionada || (event->modifiers() & Qt::ShiftModifier);
    if (shift && event->key() == Qt::Key_R) {
        Guarded([&] { ApagaEstado(); });
        return;
    }
    if (shift && event->key() == Qt::Key_E) {
        Guarded([&] { ExportToTxt(); });
        return;
    }
    QTableView::keyPressEvent(event);
}

void TDBGridZubo::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Shift) fTeclaShiftPressionada = false;
    QTableView::keyReleaseEvent(event);
}
