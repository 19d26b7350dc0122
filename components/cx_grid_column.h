#pragma once

#include <QObject>
#include <QString>
#include <functional>

enum TcxSortOrder { soNone = 0, soAscending = 1, soDescending = 2 };
// The total a column shows in the footer of its view.
enum TcxSummaryKind { skNone = 0, skSum = 1, skMin = 2, skMax = 3, skCount = 4, skAverage = 5 };

// A column of a table view: the field it shows (DataBinding.FieldName), its caption, visibility, width,
// sort, footer total and, in a banded view, its band. A check-box column shows a Boolean field as a check
// box; with Editing the user ticks it in the grid, OnChange runs and the row is posted at once.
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
    bool CheckBox = false;
    bool Editing = false;
    std::function<void(TcxGridDBColumn* Sender)> OnChange;
};
