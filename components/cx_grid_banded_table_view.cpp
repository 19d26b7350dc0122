/*
 * Adds a row of band captions above the column headers of a table view. A column belongs to a band
 * through its BandIndex. ShownColumnOrder lists the visible bands' visible columns band by band,
 * which keeps each band's columns together. The band header widget paints each visible band over
 * the span of its columns' header sections and repaints when sections are resized or moved or the
 * view scrolls sideways. Band captions and visibility are added to the stored layout under "bands"
 * and read back before the base table's own layout.
 */
#include "components/cx_grid_banded_table_view.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

// The row of band captions, each over the columns of its band as the header places them.
class TcxGridBandHeader : public QWidget {
public:
    TcxGridBandHeader(TcxGridDBBandedTableView* view) : QWidget(view), view_(view) {
        // The band row is as tall as the column header's size hint at construction time.
        setFixedHeight(view->Site()->horizontalHeader()->sizeHint().height());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        const QColor back =
            view_->Styles.Header ? ColorToQColor(view_->Styles.Header->Color()) : QColor();
        p.fillRect(rect(), palette().color(QPalette::Window));
        QTableView* site = view_->Site();
        const QHeaderView* header = site->horizontalHeader();
        // Section positions are relative to the table's viewport, so the viewport offset and frame
        // width shift them into this widget's coordinates.
        const int x0 = site->viewport()->x() + site->frameWidth();
        for (int b = 0; b < view_->Bands.size(); ++b) {
            if (!view_->Bands[b].Visible) continue;
            // The span runs from the leftmost section start to the rightmost section end among the
            // band's shown columns; a band with none shown keeps left above right and is skipped.
            int left = INT_MAX, right = INT_MIN;
            for (TcxGridDBColumn* c : view_->BandColumns(b)) {
                const int s = view_->SectionOfColumn(c);
                // Columns without a header section, or with a hidden one, add nothing to the span.
                if (s < 0 || header->isSectionHidden(s)) continue;
                left = std::min(left, header->sectionViewportPosition(s));
                right = std::max(right, header->sectionViewportPosition(s) + header->sectionSize(s));
            }
            if (left > right) continue;
            const QRect r(x0 + left, 0, right - left, height());
            // The header style's colour is used when it converts to a valid colour; otherwise the
            // palette's button colour is used.
            p.fillRect(r, back.isValid() ? back : palette().color(QPalette::Button));
            p.setPen(palette().color(QPalette::Mid));
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(r, Qt::AlignCenter, view_->Bands[b].Caption);
        }
    }

private:
    TcxGridDBBandedTableView* view_;
};

TcxGridDBBandedTableView::TcxGridDBBandedTableView(QWidget* parent, const QString& name)
    : TcxGridDBTableView(parent, name) {
    bandHeader_ = new TcxGridBandHeader(this);
    // Inserting at index 0 places the band row above the table in the view's layout.
    Layout()->insertWidget(0, bandHeader_);
    connect(Site()->horizontalHeader(), &QHeaderView::sectionResized, bandHeader_, qOverload<>(&QWidget::update));
    connect(Site()->horizontalHeader(), &QHeaderView::sectionMoved, bandHeader_, qOverload<>(&QWidget::update));
    connect(Site()->horizontalScrollBar(), &QScrollBar::valueChanged, bandHeader_, qOverload<>(&QWidget::update));
}

// The returned index is the value a column's BandIndex must hold to stand under this band.
int TcxGridDBBandedTableView::AddBand(const QString& caption) {
    Bands.append(TcxGridBand{caption, true});
    ColumnsChanged();
    return int(Bands.size()) - 1;
}

QList<TcxGridDBColumn*> TcxGridDBBandedTableView::BandColumns(int band) const {
    QList<TcxGridDBColumn*> out;
    for (TcxGridDBColumn* c : Columns())
        if (c->Visible && c->BandIndex == band) out.append(c);
    return out;
}

// Columns in hidden bands, or with a BandIndex that matches no band, are left out of the shown
// order.
QList<TcxGridDBColumn*> TcxGridDBBandedTableView::ShownColumnOrder() const {
    QList<TcxGridDBColumn*> out;
    for (int b = 0; b < Bands.size(); ++b)
        if (Bands[b].Visible) out += BandColumns(b);
    return out;
}

void TcxGridDBBandedTableView::RefreshDecorations() {
    TcxGridDBTableView::RefreshDecorations();
    if (bandHeader_) bandHeader_->update();
}

QJsonObject TcxGridDBBandedTableView::StoreLayout() const {
    QJsonObject o = TcxGridDBTableView::StoreLayout();
    QJsonArray bands;
    for (const TcxGridBand& b : Bands) bands.append(QJsonObject{{"caption", b.Caption}, {"visible", b.Visible}});
    o.insert(QStringLiteral("bands"), bands);
    return o;
}

// Stored bands are matched by position. Extra stored bands are appended, a missing key keeps the
// current value, and bands beyond the stored count stay unchanged.
void TcxGridDBBandedTableView::RestoreLayout(const QJsonObject& layout) {
    const QJsonArray bands = layout.value(QStringLiteral("bands")).toArray();
    for (int i = 0; i < bands.size(); ++i) {
        const QJsonObject o = bands[i].toObject();
        if (i >= Bands.size()) Bands.append(TcxGridBand());
        Bands[i].Caption = o.value(QStringLiteral("caption")).toString(Bands[i].Caption);
        Bands[i].Visible = o.value(QStringLiteral("visible")).toBool(Bands[i].Visible);
    }
    TcxGridDBTableView::RestoreLayout(layout);
}
