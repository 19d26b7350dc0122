#include "components/db_check_box.h"

#include <QScopedValueRollback>

#include "platform/data/dataset.h"
#include "platform/data/field.h"

TDBCheckBox::TDBCheckBox(QWidget* AOwner) : TCheckBoxQuebra(AOwner), FDataLink(new TFieldDataLink(this)) {
    setTristate(true);
    FDataLink->OnDataChange = [this] { DataChange(); };
}

void TDBCheckBox::SetAllowGrayed(bool Value) {
    setTristate(Value);
    DataChange();
}

// The record moved or its values changed: the field's value picks the state.
void TDBCheckBox::DataChange() {
    const QScopedValueRollback<bool> trava(FSetting, true);
    const Qt::CheckState outro = AllowGrayed() ? Qt::PartiallyChecked : Qt::Unchecked;
    dal::TField* f = Field();
    if (!f || f->IsNull()) {
        setCheckState(outro);
        return;
    }
    const QString valor = f->AsString();
    if (valor.compare(ValueChecked, Qt::CaseInsensitive) == 0)
        setCheckState(Qt::Checked);
    else if (valor.compare(ValueUnchecked, Qt::CaseInsensitive) == 0)
        setCheckState(Qt::Unchecked);
    else
        setCheckState(outro);
}

// A click toggles between checked and unchecked (a grayed box becomes checked) and writes the value.
void TDBCheckBox::nextCheckState() {
    const Qt::CheckState novo = checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked;
    dal::TField* f = Field();
    if (f && !FSetting) {
        if (!FDataLink->Escreve([&](dal::TField* campo) {
                campo->SetAsString(novo == Qt::Checked ? ValueChecked : ValueUnchecked);
            }))
            return;
    }
    setCheckState(novo);
}
