#pragma once

#include <QList>

#include "components/cx_grid_table_view.h"

class TcxGridBandHeader;

// A band of a banded table view: a caption over the columns that belong to it.
struct TcxGridBand {
    QString Caption;
    bool Visible = true;
};

// A table view whose columns stand under bands: a row of band captions above the column titles, each
// band over its own columns, which are kept together in the band order.
class TcxGridDBBandedTableView : public TcxGridDBTableView {
    Q_OBJECT
public:
    explicit TcxGridDBBandedTableView(QWidget* parent = nullptr, const QString& name = QString());

    TcxGridViewKind Kind() const override { return TcxGridViewKind::BandedTable; }

    QList<TcxGridBand> Bands;
    int AddBand(const QString& caption);
    // The columns shown under a band, in their order.
    QList<TcxGridDBColumn*> BandColumns(int band) const;

protected:
    QJsonObject StoreLayout() const override;
    void RestoreLayout(const QJsonObject& layout) override;
    QList<TcxGridDBColumn*> ShownColumnOrder() const override;
    void RefreshDecorations() override;

private:
    TcxGridBandHeader* bandHeader_;
};
