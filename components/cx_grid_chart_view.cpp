/*
 * Shows a chart of a dataset: groups name the category field and series name the value fields.
 * Recalculate sums the visible series per category into categories_ and values_, and a canvas
 * paints them as column, bar, line, area or pie diagrams. A data change runs Recalculate and then
 * repaints, and paintEvent picks the drawer from the active diagram and places value captions by
 * that diagram's ValueCaptionPosition. A tool box holds a menu that toggles series and a combo box
 * that picks the diagram. The layout (diagram, groups, series and legend) is stored as JSON and
 * restored by item name.
 */
#include "components/cx_grid_chart_view.h"

#include <QComboBox>
#include <QFrame>
#include <QHash>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "platform/data/dataset.h"
#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"

namespace {

// The order matches the diagram kinds set in the constructor and the selector's items, so
// int(active_) indexes all three.
const char* const kDiagramNames[] = {"column", "bar", "line", "area", "pie"};

// Six colours repeat in turn: series 6 takes colour 0 again. Legend entries, bars and pie slices
// use the same index, so they match.
QColor SeriesColor(int i) {
    static const QColor colors[] = {QColor(0x4F, 0x81, 0xBD), QColor(0xC0, 0x50, 0x4D), QColor(0x9B, 0xBB, 0x59),
                                    QColor(0x80, 0x64, 0xA2), QColor(0x4B, 0xAC, 0xC6), QColor(0xF7, 0x96, 0x46)};
    return colors[i % 6];
}

QString ValueText(double v) { return rtl::FormatFloat(QStringLiteral("#,##0.##"), v); }

} // namespace

// The drawing surface of a chart view.
class TcxGridChartCanvas : public QWidget {
public:
    explicit TcxGridChartCanvas(TcxGridDBChartView* view) : QWidget(view), view_(view) {
        setMinimumSize(120, 80);
        setAutoFillBackground(true);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.fillRect(rect(), palette().color(QPalette::Base));
        QRect plot = rect().adjusted(8, 8, -8, -8);
        // The legend is drawn first, and its width is taken off the plot's right side.
        if (view_->Legend.Visible) plot.setRight(plot.right() - DrawLegend(p));
        if (view_->Categories().isEmpty() || view_->VisibleSeries().isEmpty()) return;
        switch (view_->ActiveDiagram()) {
        case TcxChartDiagramKind::Pie: DrawPie(p, plot); break;
        case TcxChartDiagramKind::Line:
        case TcxChartDiagramKind::Area: DrawLines(p, plot); break;
        // Column and any other kind not named above are drawn by DrawBars.
        default: DrawBars(p, plot); break;
        }
    }

private:
    int Position() const { return view_->Diagram(view_->ActiveDiagram()).ValueCaptionPosition; }

    // The legend at the right: the series, or for a pie the groups; returns the width it takes.
    int DrawLegend(QPainter& p) {
        const bool pie = view_->ActiveDiagram() == TcxChartDiagramKind::Pie;
        QStringList items;
        if (pie)
            items = view_->Categories();
        else
            for (auto* s : view_->VisibleSeries()) items << (s->Caption.isEmpty() ? s->FieldName : s->Caption);
        if (items.isEmpty()) return 0;
        const QFontMetrics fm(font());
        int w = 0;
        for (const QString& t : items) w = std::max(w, fm.horizontalAdvance(t));
        w += 28;
        // Each legend line is one text height plus 4, with 8 more for padding; three lines at text
        // height 14 give 3*18+8 = 62.
        const QRect box(width() - w - 8, 8, w, int(items.size()) * (fm.height() + 4) + 8);
        const QColor back = view_->Styles.Legend ? ColorToQColor(view_->Styles.Legend->Color()) : QColor();
        p.fillRect(box, back.isValid() ? back : palette().color(QPalette::Base));
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(box);
        for (int i = 0; i < items.size(); ++i) {
            const int y = box.top() + 4 + i * (fm.height() + 4);
            p.fillRect(QRect(box.left() + 4, y + 2, 12, fm.height() - 4), SeriesColor(i));
            p.setPen(palette().color(QPalette::Text));
            p.drawText(QPoint(box.left() + 22, y + fm.ascent()), items[i]);
        }
        // The 12 extra pixels keep a gap between the legend and the plot.
        return w + 12;
    }

    // Lengths use absolute values, so negatives are drawn as their size. The result is 1 when
    // everything is zero, so the divisions below never divide by zero.
    double MaxValue() const {
        double m = 0;
        for (int s = 0; s < view_->VisibleSeries().size(); ++s)
            for (double v : view_->SeriesValues(s)) m = std::max(m, std::abs(v));
        return m > 0 ? m : 1;
    }

    void Caption(QPainter& p, const QRectF& r, const QString& t) {
        p.setPen(palette().color(QPalette::Text));
        p.drawText(r, Qt::AlignCenter, t);
    }

    // Each category gets an equal slot, with 10% margin on each side and the middle 80% split
    // among the series. For example, width 400, 4 categories and 2 series give slot 100 and bar
    // 40, so series 1 of category 2 starts at 2*100+10+40 = 250. Lengths are scaled to the extent
    // minus one text line so captions above a bar still fit. Category captions are drawn only for
    // vertical bars.
    void DrawBars(QPainter& p, QRect plot) {
        const bool horizontal = view_->ActiveDiagram() == TcxChartDiagramKind::Bar;
        const QStringList cats = view_->Categories();
        const int nSeries = int(view_->VisibleSeries().size());
        const QFontMetrics fm(font());
        // One text line is reserved under the axis for the category captions.
        plot.adjust(0, 0, 0, -fm.height() - 4);
        p.setPen(palette().color(QPalette::Text));
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
        p.drawLine(plot.bottomLeft(), plot.topLeft());
        const double maxV = MaxValue();
        const double slot = double(horizontal ? plot.height() : plot.width()) / cats.size();
        const double bar = slot * 0.8 / nSeries;
        const int th = fm.height();
        for (int c = 0; c < cats.size(); ++c) {
            if (!horizontal)
                Caption(p, QRectF(plot.left() + c * slot, plot.bottom() + 2, slot, th), cats[c]);
            for (int s = 0; s < nSeries; ++s) {
                const double v = view_->SeriesValues(s).value(c);
                const double len = std::abs(v) / maxV * ((horizontal ? plot.width() : plot.height()) - th - 4);
                const double off = c * slot + slot * 0.1 + s * bar;
                const QRectF r = horizontal ? QRectF(plot.left(), plot.top() + off, len, bar)
                                            : QRectF(plot.left() + off, plot.bottom() - len, bar, len);
                p.fillRect(r, SeriesColor(s));
                QRectF at;
                switch (Position()) {
                case 1: at = horizontal ? QRectF(r.left(), r.top(), 60, r.height()) : QRectF(r.left(), r.bottom() - th, r.width(), th); break;
                case 2: at = r; break;
                case 3: at = horizontal ? QRectF(r.right() - 60, r.top(), 60, r.height()) : QRectF(r.left(), r.top(), r.width(), th); break;
                case 4: at = horizontal ? QRectF(r.right() + 2, r.top(), 60, r.height()) : QRectF(r.left() - 20, r.top() - th, r.width() + 40, th); break;
                default: break;
                }
                if (!at.isNull()) Caption(p, at, ValueText(v));
            }
        }
    }

    // Points are spread evenly, first to last edge. For example, width 300 and 4 categories give
    // step 100, and a single category gives step 0, which puts every point at the left edge. A
    // text line is reserved above for captions over the top point and another below for the
    // category captions.
    void DrawLines(QPainter& p, QRect plot) {
        const bool area = view_->ActiveDiagram() == TcxChartDiagramKind::Area;
        const QStringList cats = view_->Categories();
        const QFontMetrics fm(font());
        plot.adjust(0, fm.height(), 0, -fm.height() - 4);
        p.setPen(palette().color(QPalette::Text));
        p.drawLine(plot.bottomLeft(), plot.bottomRight());
        p.drawLine(plot.bottomLeft(), plot.topLeft());
        const double maxV = MaxValue();
        const double step = cats.size() > 1 ? double(plot.width()) / (cats.size() - 1) : 0;
        for (int c = 0; c < cats.size(); ++c)
            Caption(p, QRectF(plot.left() + c * step - 40, plot.bottom() + 2, 80, fm.height()), cats[c]);
        for (int s = 0; s < view_->VisibleSeries().size(); ++s) {
            QPainterPath path;
            QList<QPointF> points;
            for (int c = 0; c < cats.size(); ++c) {
                const double v = view_->SeriesValues(s).value(c);
                points << QPointF(plot.left() + c * step, plot.bottom() - std::abs(v) / maxV * plot.height());
            }
            path.moveTo(points.first());
            for (const QPointF& pt : points) path.lineTo(pt);
            // The area closes the line path down to the baseline at both ends and fills it with
            // the series colour at alpha 120, before the line is drawn on top.
            if (area) {
                QPainterPath fill = path;
                fill.lineTo(points.last().x(), plot.bottom());
                fill.lineTo(points.first().x(), plot.bottom());
                QColor c = SeriesColor(s);
                c.setAlpha(120);
                p.fillPath(fill, c);
            }
            p.setPen(QPen(SeriesColor(s), 2));
            p.drawPath(path);
            const int th = fm.height();
            for (int c = 0; c < points.size(); ++c) {
                const QPointF pt = points[c];
                QRectF at;
                switch (Position()) {
                case 1: at = QRectF(pt.x() - 64, pt.y() - th / 2.0, 60, th); break;
                case 2: at = QRectF(pt.x() - 40, pt.y() - th - 2, 80, th); break;
                case 3: at = QRectF(pt.x() + 4, pt.y() - th / 2.0, 60, th); break;
                case 4: at = QRectF(pt.x() - 40, pt.y() + 2, 80, th); break;
                case 5: at = QRectF(pt.x() - 40, pt.y() - th / 2.0, 80, th); break;
                default: break;
                }
                if (!at.isNull()) Caption(p, at, ValueText(view_->SeriesValues(s).value(c)));
            }
        }
    }

    // Only the first visible series is drawn, each slice taking its share of the absolute total.
    // For example, values 1 and 3 give spans of 90 and 270 degrees. Slices start at 90 degrees
    // (the top, since Qt angles run counterclockwise), and drawPie takes sixteenths of a degree.
    // The side leaves 40 pixels so outside captions fit.
    void DrawPie(QPainter& p, QRect plot) {
        const QList<double> values = view_->SeriesValues(0);
        double total = 0;
        for (double v : values) total += std::abs(v);
        if (total <= 0) return;
        const int side = std::min(plot.width(), plot.height()) - 40;
        if (side <= 0) return;
        const QRectF pie(plot.center().x() - side / 2.0, plot.center().y() - side / 2.0, side, side);
        double start = 90;
        const QFontMetrics fm(font());
        for (int c = 0; c < values.size(); ++c) {
            const double span = std::abs(values[c]) / total * 360.0;
            p.setBrush(SeriesColor(c));
            p.setPen(palette().color(QPalette::Base));
            p.drawPie(pie, int(start * 16), int(span * 16));
            const double mid = (start + span / 2) * M_PI / 180.0;
            const double r = side / 2.0;
            double at = 0;
            // Position 1 puts the caption at half the radius, 2 at 0.8 of it, and 3 and 4 just
            // outside; 4 also draws a line from the rim to the caption.
            switch (Position()) {
            case 1: at = r * 0.5; break;
            case 2: at = r * 0.8; break;
            case 3:
            case 4: at = r + 14; break;
            default: break;
            }
            if (at > 0) {
                const QPointF c0 = pie.center();
                // The sine is subtracted because screen y grows downward while the angle runs
                // counterclockwise.
                const QPointF pt(c0.x() + std::cos(mid) * at, c0.y() - std::sin(mid) * at);
                if (Position() == 4) {
                    p.setPen(palette().color(QPalette::Text));
                    p.drawLine(QPointF(c0.x() + std::cos(mid) * r, c0.y() - std::sin(mid) * r), pt);
                }
                Caption(p, QRectF(pt.x() - 40, pt.y() - fm.height() / 2.0, 80, fm.height()), ValueText(values[c]));
            }
            start += span;
        }
    }

    TcxGridDBChartView* view_;
};

TcxGridDBChartView::TcxGridDBChartView(QWidget* parent, const QString& name) : TcxCustomGridView(parent, name) {
    // Each diagram slot knows its own kind, with index k matching the kind's value.
    for (int k = 0; k < 5; ++k) diagrams_[k].Kind = TcxChartDiagramKind(k);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    toolBox_ = new QFrame(this);
    auto* bar = new QHBoxLayout(toolBox_);
    bar->setContentsMargins(4, 2, 4, 2);
    customize_ = new QToolButton(toolBox_);
    customize_->setObjectName(QStringLiteral("btnPersonalizar"));
    customize_->setText(QStringLiteral("Personalizar"));
    customize_->setPopupMode(QToolButton::InstantPopup);
    customize_->setMenu(new QMenu(customize_));
    // The menu is rebuilt each time it opens, so it lists the series as they are at that moment.
    connect(customize_->menu(), &QMenu::aboutToShow, this, &TcxGridDBChartView::FillCustomizeMenu);
    selector_ = new QComboBox(toolBox_);
    selector_->setObjectName(QStringLiteral("cbxDiagrama"));
    selector_->addItems({QStringLiteral("Colunas"), QStringLiteral("Barras"), QStringLiteral("Linhas"),
                         QStringLiteral("Áreas"), QStringLiteral("Pizza")});
    // activated fires only on a user's choice, and the combo index is the diagram kind.
    connect(selector_, &QComboBox::activated, this, [this](int i) { SetActiveDiagram(TcxChartDiagramKind(i)); });
    bar->addWidget(customize_);
    bar->addWidget(selector_);
    bar->addStretch(1);
    layout->addWidget(toolBox_);
    canvas_ = new TcxGridChartCanvas(this);
    layout->addWidget(canvas_, 1);
    OptionsChanged();
}

QWidget* TcxGridDBChartView::Canvas() const { return canvas_; }

TcxGridDBChartItem* TcxGridDBChartView::CreateDataGroup(const QString& name, const QString& fieldName,
                                                      const QString& caption) {
    auto* g = new TcxGridDBChartItem(this, name);
    g->FieldName = fieldName;
    g->Caption = caption;
    groups_.append(g);
    DataChanged();
    return g;
}

TcxGridDBChartItem* TcxGridDBChartView::CreateSeries(const QString& name, const QString& fieldName,
                                                   const QString& caption) {
    auto* s = new TcxGridDBChartItem(this, name);
    s->FieldName = fieldName;
    s->Caption = caption;
    series_.append(s);
    DataChanged();
    return s;
}

QList<TcxGridDBChartItem*> TcxGridDBChartView::VisibleSeries() const {
    QList<TcxGridDBChartItem*> out;
    for (auto* s : series_)
        if (s->Visible) out.append(s);
    return out;
}

void TcxGridDBChartView::SetActiveDiagram(TcxChartDiagramKind kind) {
    active_ = kind;
    selector_->setCurrentIndex(int(kind));
    canvas_->update();
    emit LayoutChanged();
}

// The tool box is hidden when both of its controls are off; Border changes only its frame.
void TcxGridDBChartView::OptionsChanged() {
    toolBox_->setFrameShape(ToolBox.Border ? QFrame::StyledPanel : QFrame::NoFrame);
    customize_->setVisible(ToolBox.CustomizeButton);
    selector_->setVisible(ToolBox.DiagramSelector);
    toolBox_->setVisible(ToolBox.CustomizeButton || ToolBox.DiagramSelector);
    selector_->setCurrentIndex(int(active_));
    canvas_->update();
}

void TcxGridDBChartView::FillCustomizeMenu() {
    QMenu* menu = customize_->menu();
    menu->clear();
    for (TcxGridDBChartItem* s : series_) {
        QAction* a = menu->addAction(s->Caption.isEmpty() ? s->FieldName : s->Caption);
        a->setCheckable(true);
        a->setChecked(s->Visible);
        // Toggling a series must run Recalculate, because values_ holds one list per visible
        // series in order.
        connect(a, &QAction::toggled, this, [this, s](bool on) {
            s->Visible = on;
            SeriesChanged();
        });
    }
}

void TcxGridDBChartView::SeriesChanged() {
    DataChanged();
    emit LayoutChanged();
}

void TcxGridDBChartView::DataChanged() {
    Recalculate();
    canvas_->update();
}

// values_ gets one list per visible series, so index s here matches VisibleSeries and
// SeriesValues(s) on the canvas. The first visible group whose field exists decides the
// categories, and with none, each row is its own category numbered from 1. Rows failing the filter
// are skipped, nulls add nothing, and a series with a missing field stays at zeros. For example,
// rows grouped A, B, A with values 2, 3, 5 give categories A and B with sums 7 and 3.
void TcxGridDBChartView::Recalculate() {
    categories_.clear();
    values_.clear();
    dal::TDataSet* ds = DataSet();
    const QList<TcxGridDBChartItem*> shown = VisibleSeries();
    for (int i = 0; i < shown.size(); ++i) values_.append(QList<double>());
    // Without an active dataset, the chart keeps the empty lists and the canvas draws nothing.
    if (!ds || !ds->Active()) return;
    PrepareFilterQuietly();
    dal::TField* group = nullptr;
    for (auto* g : groups_)
        if (g->Visible && (group = ds->FindField(g->FieldName))) break;
    QList<dal::TField*> fields;
    for (auto* s : shown) fields.append(ds->FindField(s->FieldName));
    // One category per group value in order of first appearance (one per row without a group).
    QHash<QString, qsizetype> positions;
    for (int r = 0; r < ds->ViewCount(); ++r) {
        if (!PassesFilter(r)) continue;
        const QString cat = group ? group->DisplayTextOf(ds->ViewValue(r, group)) : QString::number(r + 1);
        qsizetype at = group ? positions.value(cat, -1) : -1;
        if (at < 0) {
            categories_.append(cat);
            for (auto& v : values_) v.append(0);
            at = categories_.size() - 1;
            if (group) positions.insert(cat, at);
        }
        for (int s = 0; s < fields.size(); ++s) {
            if (!fields[s]) continue;
            const QVariant v = ds->ViewValue(r, fields[s]);
            if (!dal::IsNullValue(v)) values_[s][at] += v.toDouble();
        }
    }
}

QJsonObject TcxGridDBChartView::StoreLayout() const {
    auto items = [](const QList<TcxGridDBChartItem*>& list) {
        QJsonArray a;
        for (const auto* i : list)
            a.append(QJsonObject{{"name", i->Name()}, {"field", i->FieldName}, {"caption", i->Caption},
                                 {"visible", i->Visible}});
        return a;
    };
    return QJsonObject{{"diagram", QString::fromLatin1(kDiagramNames[int(active_)])},
                       {"groups", items(groups_)},
                       {"series", items(series_)},
                       {"legend", Legend.Visible}};
}

void TcxGridDBChartView::RestoreLayout(const QJsonObject& layout) {
    // Items are matched by name, ignoring case, and an unknown name creates a new item. Stored
    // items come first in stored order, and current items the layout does not name are appended
    // after them. Entries without a name are skipped.
    auto restore = [this](const QJsonArray& a, QList<TcxGridDBChartItem*>& list) {
        QList<TcxGridDBChartItem*> order;
        for (const QJsonValue& v : a) {
            const QJsonObject o = v.toObject();
            const QString name = o.value(QStringLiteral("name")).toString();
            if (name.isEmpty()) continue;
            auto it = std::find_if(list.begin(), list.end(), [&](auto* i) {
                return i->Name().compare(name, Qt::CaseInsensitive) == 0;
            });
            TcxGridDBChartItem* item = it != list.end() ? *it : new TcxGridDBChartItem(this, name);
            if (it == list.end()) list.append(item);
            item->FieldName = o.value(QStringLiteral("field")).toString(item->FieldName);
            item->Caption = o.value(QStringLiteral("caption")).toString(item->Caption);
            item->Visible = o.value(QStringLiteral("visible")).toBool(item->Visible);
            order.append(item);
        }
        for (auto* i : list)
            if (!order.contains(i)) order.append(i);
        list = order;
    };
    restore(layout.value(QStringLiteral("groups")).toArray(), groups_);
    restore(layout.value(QStringLiteral("series")).toArray(), series_);
    const QString diagram = layout.value(QStringLiteral("diagram")).toString();
    // An unknown diagram name leaves the active diagram as it was.
    for (int k = 0; k < 5; ++k)
        if (diagram == QLatin1String(kDiagramNames[k])) active_ = TcxChartDiagramKind(k);
    Legend.Visible = layout.value(QStringLiteral("legend")).toBool(Legend.Visible);
    OptionsChanged();
}
