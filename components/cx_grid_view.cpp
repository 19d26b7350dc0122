/*
 * Base class of the grid's views, layout persistence helpers, and the level tree that places each
 * view. A view follows its data source and rebinds whenever the source gets another data set. It
 * forwards that data set's change and current-record signals to virtual hooks that subclasses
 * implement. The filter text is parsed against the bound data set into an expression, which is
 * then tested row by row. The stored layout is the subclass's JSON with the view kind and filter
 * added; restoring it checks the kind and accepts the filter before any layout changes.
 */
#include "components/cx_grid_view.h"

#include <QJsonDocument>

#include "platform/data/filter_expression.h"
#include "platform/rtl/exceptions.h"

namespace {

// The tag written under "kind"; RestoreFromStream compares against it, so changing a string makes
// layouts stored under the previous string refuse to restore.
const char* KindName(TcxGridViewKind kind) {
    switch (kind) {
    case TcxGridViewKind::Table: return "table";
    case TcxGridViewKind::BandedTable: return "banded";
    case TcxGridViewKind::Chart: return "chart";
    }
    return "";
}

} // namespace

TcxCustomGridView::TcxCustomGridView(QWidget* parent, const QString& name) : QWidget(parent) { setObjectName(name); }

// Setting the same source does nothing, not even a Rebind. Otherwise every connection from the old
// source to this view is cut, and Rebind runs even for a null source so the view drops its data
// set.
void TcxCustomGridView::SetDataSource(TDataSource* source) {
    if (dataSource_ == source) return;
    if (dataSource_) disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = source;
    if (source) connect(source, &TDataSource::DataSetReplaced, this, &TcxCustomGridView::Rebind);
    Rebind();
}

void TcxCustomGridView::Rebind() {
    // boundDataSet_ is a QPointer, so a data set already deleted reads as null and needs no
    // disconnect.
    if (boundDataSet_) disconnect(boundDataSet_, nullptr, this, nullptr);
    boundDataSet_ = DataSet();
    if (boundDataSet_) {
        // Changes announced by the data set go through DataChangedInDataSet, so a subclass can
        // treat them apart from a rebind.
        connect(boundDataSet_, &dal::TDataSet::DataSetChanged, this, [this] { DataChangedInDataSet(); });
        connect(boundDataSet_, &dal::TDataSet::CurrentRecordChanged, this, [this] { CurrentChanged(); });
    }
    // Runs even with no data set, so the view can empty itself.
    DataChanged();
}

// Only marks the data changed; the parsing happens when the subclass calls PrepareFilter or
// PrepareFilterQuietly.
void TcxCustomGridView::SetFilterText(const QString& text) {
    if (filterText_ == text) return;
    filterText_ = text;
    DataChanged();
}

// After a parse error filterExpr_ is empty, so PassesFilter lets every row through.
void TcxCustomGridView::PrepareFilterQuietly() {
    try {
        PrepareFilter();
    } catch (const rtl::Exception&) {
        filterExpr_.reset();  // an unreadable filter shows every row
    }
}

void TcxCustomGridView::PrepareFilter() {
    // Reset first so an early return or a throw never leaves an expression built for an earlier
    // data set or text.
    filterExpr_.reset();
    dal::TDataSet* ds = DataSet();
    // Whitespace-only text, no data set, or an inactive one: no expression, every row shown.
    if (filterText_.trimmed().isEmpty() || !ds || !ds->Active()) return;
    // The field-type resolver captures this data set, so the expression belongs to it; after a
    // Rebind the filter must be prepared again.
    filterExpr_ = std::make_shared<dal::TFilterExpression>(
        filterText_, [ds](const QString& name) { return ds->FieldByName(name)->DataType; });
}

// Values are read by view row through ViewValue; an error while evaluating one row shows that row
// instead of failing the pass.
bool TcxCustomGridView::PassesFilter(int viewRow) const {
    dal::TDataSet* ds = DataSet();
    if (!filterExpr_ || !ds) return true;
    try {
        return filterExpr_->Evaluate(
            [&](const QString& name) { return ds->ViewValue(viewRow, ds->FieldByName(name)); }, dal::TFilterOptions());
    } catch (const rtl::Exception&) {
        return true;
    }
}

// kind and filter are inserted after StoreLayout, so they replace any keys of the same names in
// the subclass's layout.
QByteArray TcxCustomGridView::StoreToStream() const {
    QJsonObject o = StoreLayout();
    o.insert(QStringLiteral("kind"), QString::fromLatin1(KindName(Kind())));
    o.insert(QStringLiteral("filter"), filterText_);
    return LayoutToBytes(o);
}

void TcxCustomGridView::RestoreFromStream(const QByteArray& stream) {
    const QJsonObject o = LayoutFromBytes(stream);
    // A layout of another kind is refused before anything is touched.
    if (o.value(QStringLiteral("kind")).toString() != QString::fromLatin1(KindName(Kind())))
        throw rtl::Exception(QStringLiteral("Configuração de outro tipo de visão: '%1'")
                                 .arg(o.value(QStringLiteral("kind")).toString()));
    // A stored filter that does not read is reported here, before anything of the view changes.
    const QString previous = filterText_;
    // A stored layout without "filter" reads as no filter.
    filterText_ = o.value(QStringLiteral("filter")).toString();
    try {
        PrepareFilter();
    } catch (const rtl::Exception&) {
        // The previous text comes back, but its expression is not rebuilt; the next PrepareFilter
        // does that.
        filterText_ = previous;
        filterExpr_.reset();
        throw;
    }
    // The layout is applied only once the filter has been accepted, then the rows are redone and
    // listeners told.
    RestoreLayout(o);
    DataChanged();
    emit LayoutChanged();
}

QByteArray LayoutToBytes(const QJsonObject& layout) { return QJsonDocument(layout).toJson(QJsonDocument::Compact); }

QJsonObject LayoutFromBytes(const QByteArray& bytes) {
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    // Rejects both unparsable bytes and valid JSON that is not an object, such as an array.
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        throw rtl::Exception(QStringLiteral("Layout da grade ilegível (posição %1): %2")
                                 .arg(err.offset)
                                 .arg(err.error != QJsonParseError::NoError ? err.errorString()
                                                                            : QStringLiteral("not an object")));
    return doc.object();
}

// Records itself as the view's level; a level created by Add has a level as parent, so Parent()
// finds it, while a root level owned by a non-level returns null.
TcxGridLevel::TcxGridLevel(QObject* owner, TcxCustomGridView* view, const QString& caption)
    : QObject(owner), view_(view), caption_(caption) {
    if (view) view->level_ = this;
}

// Non-level children are skipped; Qt keeps children in insertion order, which gives creation
// order.
QList<TcxGridLevel*> TcxGridLevel::Levels() const {
    QList<TcxGridLevel*> out;
    for (QObject* c : children())
        if (auto* l = qobject_cast<TcxGridLevel*>(c)) out.append(l);
    return out;
}

// The new level is a child of this one and is deleted with it.
TcxGridLevel* TcxGridLevel::Add(TcxCustomGridView* view, const QString& caption) {
    return new TcxGridLevel(this, view, caption);
}
