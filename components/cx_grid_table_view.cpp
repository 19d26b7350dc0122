#include "components/cx_grid_table_view.h"

#include <QApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

#include "components/cx_grid_table_model.h"
#include "platform/data/dataset.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"

// The footer under a table view: each column's total, aligned with the column, in the footer style's colour.
class TcxGridFooter : public QWidget {
public:
    TcxGridFooter(TcxGridDBTableView* view, QTableView* site, TcxGridTableModel* model)
        : QWidget(view), view_(view), site_(site), model_(model) {
        setFixedHeight(site->fontMetrics().height() + 8);
    }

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
        const int x0 = site_->viewport()->x() + site_->frameWidth();
        for (int c = 0; c < model_->columnCount(); ++c) {
            TcxGridDBColumn* col = model_->ColumnAt(c);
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

TcxGridDBTableView::TcxGridDBTableView(QWidget* parent, const QString& name) : TcxCustomGridView(parent, name) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
    site_ = new QTableView(this);
    site_->setObjectName(name + QStringLiteral("Site"));
    model_ = new TcxGridTableModel(this);
    site_->setModel(model_);
    site_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    site_->setContextMenuPolicy(Qt::CustomContextMenu);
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
        if (reloading_) return;
        if (TcxGridDBColumn* c = model_->ColumnAt(section)) c->Width = size;
        footer_->update();
        emit LayoutChanged();
    });
    connect(site_->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] {
        footer_->update();
        emit LayoutChanged();
    });
    connect(site_->horizontalScrollBar(), &QScrollBar::valueChanged, footer_, qOverload<>(&QWidget::update));
    connect(site_, &QTableView::customContextMenuRequested, this, &TcxGridDBTableView::ContextMenu);
    connect(site_, &QTableView::clicked, this, [this](const QModelIndex& index) {
        if (model_->HasExpander() && index.column() == 0 && !model_->IsDetailRow(index.row()))
            model_->SetExpanded(index.row(), !model_->Expanded(index.row())), PlaceDetails();
    });
    ApplyOptions();
    Reload();
}

TcxGridDBTableView::~TcxGridDBTableView() = default;

TcxGridDBColumn* TcxGridDBTableView::CreateColumn(const QString& name, const QString& fieldName,
                                                  const QString& caption) {
    auto* c = new TcxGridDBColumn(this, name);
    c->FieldName = fieldName;
    c->Caption = caption;
    columns_.append(c);
    ColumnsChanged();
    return c;
}

TcxGridDBColumn* TcxGridDBTableView::ColumnByName(const QString& name) const {
    for (TcxGridDBColumn* c : columns_)
        if (c->Name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

TcxGridDBColumn* TcxGridDBTableView::ColumnByFieldName(const QString& fieldName) const {
    for (TcxGridDBColumn* c : columns_)
        if (c->FieldName.compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TcxGridDBTableView::ColumnsChanged() { Reload(); }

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
}

void TcxGridDBTableView::StylesChanged() {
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
    if (!IsDetailClone())
        for (int r = 0; r < model_->rowCount(); ++r)
            if (auto* d = qobject_cast<TcxGridDBTableView*>(site_->indexWidget(model_->index(r, 0))))
                d->RefreshDecorations();
}

TcxGridDBTableView* TcxGridDBTableView::DetailPattern() const {
    if (!level_) return nullptr;
    const QList<TcxGridLevel*> details = level_->Levels();
    return details.isEmpty() ? nullptr : qobject_cast<TcxGridDBTableView*>(details.first()->GridView());
}

int TcxGridDBTableView::ModelRowOfShownRow(int row) const {
    int n = -1;
    for (int r = 0; r < model_->rowCount(); ++r)
        if (!model_->IsDetailRow(r) && ++n == row) return r;
    return -1;
}

bool TcxGridDBTableView::Expanded(int masterRow) const { return model_->Expanded(ModelRowOfShownRow(masterRow)); }

void TcxGridDBTableView::SetExpanded(int masterRow, bool expanded) {
    model_->SetExpanded(ModelRowOfShownRow(masterRow), expanded);
    PlaceDetails();
}

TcxGridDBTableView* TcxGridDBTableView::DetailView(int masterRow) const {
    const int r = ModelRowOfShownRow(masterRow);
    if (r < 0 || !model_->Expanded(r)) return nullptr;
    return qobject_cast<TcxGridDBTableView*>(site_->indexWidget(model_->index(r + 1, 0)));
}

int TcxGridDBTableView::SectionOfColumn(const TcxGridDBColumn* column) const { return model_->ModelColumnOf(column); }

int TcxGridDBTableView::RowCount() const { return model_->DataRowCount(); }

QVariant TcxGridDBTableView::Value(int row, const QString& columnName) const {
    const TcxGridDBColumn* c = ColumnByName(columnName);
    const int r = ModelRowOfShownRow(row);
    const int col = c ? model_->ModelColumnOf(c) : -1;
    return r < 0 || col < 0 ? QVariant() : model_->ValueAt(model_->DataRowOf(r), col);
}

QString TcxGridDBTableView::DisplayText(int row, const QString& columnName) const {
    const TcxGridDBColumn* c = ColumnByName(columnName);
    const int r = ModelRowOfShownRow(row);
    const int col = c ? model_->ModelColumnOf(c) : -1;
    return r < 0 || col < 0 ? QString() : model_->data(model_->index(r, col)).toString();
}

int TcxGridDBTableView::FocusedRow() const {
    const int current = site_->currentIndex().row();
    if (current < 0 || model_->IsDetailRow(current)) return -1;
    int n = 0;
    for (int r = 0; r < current; ++r)
        if (!model_->IsDetailRow(r)) ++n;
    return n;
}

void TcxGridDBTableView::SetFocusedRow(int row) {
    const int r = ModelRowOfShownRow(row);
    if (r >= 0) site_->setCurrentIndex(model_->index(r, model_->HasExpander() ? 1 : 0));
}

void TcxGridDBTableView::DataChanged() { Reload(); }

void TcxGridDBTableView::CurrentChanged() {
    SyncFromDataSet();
    site_->viewport()->update();
}

void TcxGridDBTableView::Reload() {
    reloading_ = true;
    const int scroll = site_->verticalScrollBar()->value();
    const QList<TcxGridDBColumn*> before = model_->ShownColumns();
    const bool expanderBefore = model_->HasExpander();
    model_->Reload();
    if (before != model_->ShownColumns() || expanderBefore != model_->HasExpander()) {
        // Other columns: the header's own moves no longer apply.
        QHeaderView* header = site_->horizontalHeader();
        for (int v = 0; v < header->count(); ++v) header->moveSection(header->visualIndex(v), v);
    }
    const int first = model_->HasExpander() ? 1 : 0;
    if (model_->HasExpander()) site_->setColumnWidth(0, 18);
    for (int c = first; c < model_->columnCount(); ++c)
        if (TcxGridDBColumn* col = model_->ColumnAt(c)) site_->setColumnWidth(c, col->Width);
    // The sort mark of the first sorted column.
    TcxGridDBColumn* sorted = nullptr;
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
    RefreshDecorations();
    emit SizeChanged();
}

// Each expanded master row is followed by a row that holds a detail view of its own, as wide as the row.
void TcxGridDBTableView::PlaceDetails() {
    TcxGridDBTableView* pattern = DetailPattern();
    site_->clearSpans();
    if (!pattern || IsDetailClone()) return;
    for (int r = 0; r < model_->rowCount(); ++r) {
        if (!model_->IsDetailRow(r)) {
            site_->setRowHeight(r, site_->verticalHeader()->defaultSectionSize());
            continue;
        }
        const QModelIndex at = model_->index(r, 0);
        const QVariantList keys = model_->MasterKeyValues(model_->DataRowOf(r - 1));
        auto* detail = qobject_cast<TcxGridDBTableView*>(site_->indexWidget(at));
        if (!detail || detail->DetailKeyValues() != keys) {
            detail = pattern->CloneForDetail(keys, site_->viewport());
            site_->setIndexWidget(at, detail);
            connect(detail, &TcxGridDBTableView::SizeChanged, this, [this] { PlaceDetails(); });
        }
        if (model_->columnCount() > 1) site_->setSpan(r, 0, 1, model_->columnCount());
        site_->setRowHeight(r, detail->PreferredHeight());
    }
}

int TcxGridDBTableView::PreferredHeight() const {
    int h = 2 * site_->frameWidth() + site_->horizontalHeader()->sizeHint().height();
    for (int r = 0; r < model_->rowCount(); ++r) h += site_->rowHeight(r);
    if (footer_->isVisible()) h += footer_->height();
    return h + 2;
}

void TcxGridDBTableView::CopyDefinitionTo(TcxGridDBTableView* other) const {
    for (const TcxGridDBColumn* c : columns_) {
        TcxGridDBColumn* copy = other->ColumnByName(c->Name());
        if (!copy) {
            copy = new TcxGridDBColumn(other, c->Name());
            other->columns_.append(copy);
        }
        copy->Caption = c->Caption;
        copy->FieldName = c->FieldName;
        copy->Visible = c->Visible;
        copy->Width = c->Width;
        copy->SortOrder = c->SortOrder;
        copy->SortIndex = c->SortIndex;
        copy->Summary = c->Summary;
        copy->BandIndex = c->BandIndex;
    }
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
    clone->fixedKeys_ = keyValues.isEmpty() ? QVariantList{QVariant()} : keyValues;
    CopyDefinitionTo(clone);
    clone->ApplyOptions();
    clone->site_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    clone->SetDataSource(dataSource_);
    clone->StylesChanged();
    return clone;
}

void TcxGridDBTableView::SyncFromDataSet() {
    dal::TDataSet* ds = DataSet();
    if (syncing_ || !ds || !ds->Active()) {
        model_->SetCurrentDataRow(-1);
        return;
    }
    const int dataRow = ds->CurrentViewRow();
    model_->SetCurrentDataRow(dataRow);
    const int r = model_->ModelRowOfDataRow(dataRow);
    if (r < 0 || r == site_->currentIndex().row()) return;
    syncing_ = true;
    site_->setCurrentIndex(model_->index(r, std::max(site_->currentIndex().column(), model_->HasExpander() ? 1 : 0)));
    syncing_ = false;
}

void TcxGridDBTableView::SyncToDataSet(int modelRow) {
    dal::TDataSet* ds = DataSet();
    const int dataRow = model_->DataRowOf(modelRow);
    if (syncing_ || reloading_ || !ds || !ds->Active() || dataRow < 0) return;
    syncing_ = true;
    try {
        if (ds->CurrentViewRow() != dataRow) ds->GotoViewRow(dataRow);
    } catch (const rtl::Exception&) {
        // A record that cannot be left (a refused post) keeps the cursor where it is.
    }
    syncing_ = false;
    model_->SetCurrentDataRow(ds->CurrentViewRow());
}

void TcxGridDBTableView::HeaderClicked(int section) {
    TcxGridDBColumn* c = model_->ColumnAt(section);
    if (!c) return;
    const TcxSortOrder next = c->SortOrder == soAscending ? soDescending : soAscending;
    for (TcxGridDBColumn* other : columns_) other->SortOrder = soNone, other->SortIndex = -1;
    c->SortOrder = next;
    c->SortIndex = 0;
    Reload();
    emit LayoutChanged();
}

void TcxGridDBTableView::ContextMenu(const QPoint& pos) {
    const QModelIndex at = site_->indexAt(pos);
    if (at.isValid() && !model_->IsDetailRow(at.row())) site_->setCurrentIndex(at);
    if (popup_) popup_->popup(site_->viewport()->mapToGlobal(pos));
}

QJsonObject TcxGridDBTableView::StoreLayout() const {
    QJsonArray cols;
    for (const TcxGridDBColumn* c : columns_) {
        const int section = model_->ModelColumnOf(c);
        const int first = model_->HasExpander() ? 1 : 0;
        const int position =
            section >= 0 ? site_->horizontalHeader()->visualIndex(section) - first : int(columns_.indexOf(c)) + 1000;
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
        if (name.isEmpty()) continue;
        TcxGridDBColumn* c = ColumnByName(name);
        if (!c) {
            c = new TcxGridDBColumn(this, name);
            columns_.append(c);
        }
        c->FieldName = o.value(QStringLiteral("field")).toString(c->FieldName);
        c->Caption = o.value(QStringLiteral("caption")).toString(c->Caption);
        c->Visible = o.value(QStringLiteral("visible")).toBool(c->Visible);
        c->Width = std::max(0, o.value(QStringLiteral("width")).toInt(c->Width));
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
    // The header's own moves are folded into the new order.
    QHeaderView* header = site_->horizontalHeader();
    for (int v = 0; v < header->count(); ++v) header->moveSection(header->visualIndex(v), v);
    ApplyOptions();
}
