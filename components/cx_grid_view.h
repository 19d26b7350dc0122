#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "components/cx_grid_style.h"
#include "components/data_source.h"

class TcxGridLevel;
namespace dal {
class TFilterExpression;
}

enum class TcxGridViewKind { Table, BandedTable, Chart };

// What every view of the grid has: a name, a data source, and its own layout form. The layout form is a
// compact JSON text (layout, filter and summary); restoring it changes the items it names, creates the
// ones the view lacks and deletes none.
class TcxCustomGridView : public QWidget {
    Q_OBJECT
public:
    TcxCustomGridView(QWidget* parent, const QString& name);

    virtual TcxGridViewKind Kind() const = 0;
    QString Name() const { return objectName(); }

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* source);
    dal::TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }

    // A filter of the shown rows in the data layer's filter syntax ("CATEGORIA = 3"); empty: every row.
    QString FilterText() const { return filterText_; }
    void SetFilterText(const QString& text);

    QByteArray StoreToStream() const;
    // Throws rtl::Exception for a text that is not a layout of this kind of view.
    void RestoreFromStream(const QByteArray& stream);

    // The level that shows this view (null until a grid takes it).
    TcxGridLevel* Level() const { return level_; }

signals:
    void LayoutChanged();

protected:
    friend class TcxGridLevel;
    virtual void DataChanged() = 0;  // the data set was replaced, reopened or its rows changed
    // The same, told by the data set itself in the middle of one of its operations (an open, a post...).
    virtual void DataChangedInDataSet() { DataChanged(); }
    virtual void CurrentChanged() {}  // the data set's current record moved or its values changed
    virtual QJsonObject StoreLayout() const = 0;
    virtual void RestoreLayout(const QJsonObject& layout) = 0;
    // Parses the filter for the bound data set (before a pass over the rows); throws rtl::Exception for a
    // filter that does not read. PassesFilter then tells whether a row of the data set is shown (every row
    // when there is no usable filter).
    void PrepareFilter();
    bool PassesFilter(int viewRow) const;
    void PrepareFilterQuietly();
    void Rebind();

    QPointer<TDataSource> dataSource_;
    QPointer<dal::TDataSet> boundDataSet_;
    QString filterText_;
    std::shared_ptr<dal::TFilterExpression> filterExpr_;
    TcxGridLevel* level_ = nullptr;
};

// A level of the grid: one view, shown on a tab of its own at the root, or under each row of its master
// view's rows (the detail level of a master view).
class TcxGridLevel : public QObject {
    Q_OBJECT
public:
    TcxGridLevel(QObject* owner, TcxCustomGridView* view, const QString& caption);

    TcxCustomGridView* GridView() const { return view_; }
    QString Caption() const { return caption_; }
    TcxGridLevel* Parent() const { return qobject_cast<TcxGridLevel*>(parent()); }
    QList<TcxGridLevel*> Levels() const;  // detail levels in creation order
    TcxGridLevel* Add(TcxCustomGridView* view, const QString& caption = QString());

private:
    QPointer<TcxCustomGridView> view_;
    QString caption_;
};

// The JSON text of a layout and back (throws rtl::Exception when the bytes are not one).
QByteArray LayoutToBytes(const QJsonObject& layout);
QJsonObject LayoutFromBytes(const QByteArray& bytes);
