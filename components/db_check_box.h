#pragma once

#include <QCheckBox>

#include "components/botao_quebra.h"
#include "components/field_data_link.h"

class TDataSource;
namespace dal {
class TField;
}

// A data-aware check box bound to a field through a data source: a field holding ValueChecked shows it
// checked, ValueUnchecked unchecked, anything else (null included) grayed, or unchecked when AllowGrayed is
// off. Ticking it by hand puts the data set into edit mode and writes the matching value (a value the field
// refuses is shown through the dialog service and the box keeps its state); the grayed state is never
// written by the box itself. A long caption wraps onto further lines when the box is narrow.
class TDBCheckBox : public TCheckBoxQuebra {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* AOwner = nullptr);

    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value) { FDataLink->SetFieldName(Value); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
    dal::TField* Field() const { return FDataLink->Field(); }

    QString ValueChecked = QStringLiteral("True");
    QString ValueUnchecked = QStringLiteral("False");
    bool AllowGrayed() const { return isTristate(); }
    void SetAllowGrayed(bool Value);

    // The state: checked, unchecked or grayed (Qt::PartiallyChecked).
    Qt::CheckState State() const { return checkState(); }

protected:
    void nextCheckState() override;

private:
    void DataChange();

    TFieldDataLink* FDataLink;
    bool FSetting = false;
};
