#pragma once

#include <QObject>
#include <QString>

enum TcxSortOrder { soNone = 0, soAscending = 1, soDescending = 2 };
// The total a column shows in the footer of its view.
enum TcxSummaryKind { skNone = 0, skSum = 1, skMin = 2, skMax = 3, skCount = 4, skAverage = 5 };

// A column of a table view: the field it shows (DataBinding.FieldName), its caption, visibility, width,
// sort, footer total and, in a banded view, its band.
class TcxGridDBColumn : public QObject {
    Q_OBJECT
public:
    TcxGridDBColumn(QObject* owner, const QString& name) : QObject(owner) { setObjectName(name); }
    QString Name() const { return objectName(); }

    QString Caption;
    QString FieldName;
    bool Visible = true;
    int Width = 64;
    TcxSortOrder SortOrder = soNone;
    int SortIndex = -1;
    TcxSummaryKind Summary = skNone;
    int BandIndex = 0;
};
