#pragma once

#include <QList>
#include <QPointer>
#include <QStringList>

#include "components/cx_grid_view.h"

class QComboBox;
class QToolButton;
class QFrame;
class TcxGridChartCanvas;

// The kinds of diagram a chart view draws.
enum class TcxChartDiagramKind { Column = 0, Bar = 1, Line = 2, Area = 3, Pie = 4 };

// Where the value captions of a diagram stand, numbered per kind of diagram:
//   column and bar: 0 none, 1 inside at the base, 2 centre, 3 inside at the end, 4 outside the end;
//   pie: 0 none, 1 centre, 2 inside at the end, 3 outside the end, 4 outside with leader lines;
//   line and area: 0 none, 1 left, 2 above, 3 right, 4 below, 5 centre.
struct TcxGridChartDiagram {
    TcxChartDiagramKind Kind = TcxChartDiagramKind::Column;
    int ValueCaptionPosition = 0;
};

// A data group (the categories along the axis) or a series (the values drawn) of a chart view.
class TcxGridDBChartItem : public QObject {
    Q_OBJECT
public:
    TcxGridDBChartItem(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }
    QString Name() const { return objectName(); }
    QString FieldName;
    QString Caption;
    bool Visible = true;
};

// The chart view of the grid, drawn with Qt's own painting: the rows of the data set grouped by the first
// visible data group, each visible series summed per group and drawn as columns, bars, lines, areas or a
// pie; a legend and a tool box with the diagram selector and a customize button (series shown).
class TcxGridDBChartView : public TcxCustomGridView {
    Q_OBJECT
public:
    explicit TcxGridDBChartView(QWidget* parent = nullptr, const QString& name = QString());

    TcxGridViewKind Kind() const override { return TcxGridViewKind::Chart; }

    TcxGridDBChartItem* CreateDataGroup(const QString& name, const QString& fieldName, const QString& caption = {});
    TcxGridDBChartItem* CreateSeries(const QString& name, const QString& fieldName, const QString& caption = {});
    const QList<TcxGridDBChartItem*>& DataGroups() const { return groups_; }
    const QList<TcxGridDBChartItem*>& Series() const { return series_; }

    TcxGridChartDiagram& Diagram(TcxChartDiagramKind kind) { return diagrams_[int(kind)]; }
    const TcxGridChartDiagram& Diagram(TcxChartDiagramKind kind) const { return diagrams_[int(kind)]; }
    TcxChartDiagramKind ActiveDiagram() const { return active_; }
    void SetActiveDiagram(TcxChartDiagramKind kind);

    struct {
        bool Visible = true;
    } Legend;
    struct {
        bool Border = true;
        bool CustomizeButton = false;
        bool DiagramSelector = false;
    } ToolBox;
    // Legend, tool box and diagram changed by code: shows them again.
    void OptionsChanged();
    // Series shown or hidden by code: draws the chart again.
    void SeriesChanged();

    struct {
        QPointer<TcxStyle> Legend;
    } Styles;

    // What the chart draws: the group captions and, per visible series, the sum for each group.
    QStringList Categories() const { return categories_; }
    QList<double> SeriesValues(int visibleSeries) const { return values_.value(visibleSeries); }
    QList<TcxGridDBChartItem*> VisibleSeries() const;

    QComboBox* DiagramSelector() const { return selector_; }
    QToolButton* CustomizeButton() const { return customize_; }
    QWidget* Canvas() const;

protected:
    void DataChanged() override;
    QJsonObject StoreLayout() const override;
    void RestoreLayout(const QJsonObject& layout) override;

private:
    void Recalculate();
    void FillCustomizeMenu();

    QList<TcxGridDBChartItem*> groups_, series_;
    TcxGridChartDiagram diagrams_[5];
    TcxChartDiagramKind active_ = TcxChartDiagramKind::Column;
    QStringList categories_;
    QList<QList<double>> values_;
    QFrame* toolBox_;
    QComboBox* selector_;
    QToolButton* customize_;
    TcxGridChartCanvas* canvas_;
};
