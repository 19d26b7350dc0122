/*
 * A combo box bound to a field through a data link. DataChange selects the item for the field's
 * value, with FMostrando set so nothing is written back. A user's pick puts the data set into edit
 * mode; Change then writes the picked position's value into the field. The read-only flag blocks
 * the popup, keys and wheel, but not a value set from code.
 */
#include "components/db_combo_box_zubo.h"

#include <QKeyEvent>
#include <QScopedValueRollback>

#include "components/field_data_link.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"

TDBComboBoxZubo::TDBComboBoxZubo(QWidget* AOwner) : QComboBox(AOwner), FDataLink(new TFieldDataLink(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    connect(this, &QComboBox::activated, this, [this](int i) { EscolhaDoUsuario(i); });
}

TDBComboBoxZubo::~TDBComboBoxZubo() {
    // Clears the handler so a data-link notification arriving while the box is torn down no longer
    // reaches DataChange.
    FDataLink->OnDataChange = nullptr;
}

QStringList TDBComboBoxZubo::Items() const {
    QStringList itens;
    for (int i = 0; i < count(); ++i)
        itens << itemText(i);
    return itens;
}

void TDBComboBoxZubo::SetItems(const QStringList& Value) {
    {
        // The items are rebuilt while flagged as showing; the field's value is then selected again
        // among the new items.
        const QScopedValueRollback<bool> mostrando(FMostrando, true);
        clear();
        addItems(Value);
        setCurrentIndex(-1);
    }
    DataChange();
}

void TDBComboBoxZubo::SetValues(const QStringList& Value) {
    FValues = Value;
    DataChange();
}

QString TDBComboBoxZubo::Value() const {
    const int i = currentIndex();
    return i < 0 ? QString() : FValues.value(i);
}

QString TDBComboBoxZubo::ValorDaPosicao(int Index) const {
    const QString valor = FValues.value(Index);
    return !valor.isEmpty() ? valor : Index >= 0 && Index < count() ? itemText(Index) : QString();
}

void TDBComboBoxZubo::SetValue(const QString& Value) {
    const int atual = currentIndex();
    // Compares the raw Values entry rather than ValorDaPosicao, so an item known only by its text
    // never takes this shortcut.
    if (atual >= 0 && FValues.value(atual) == Value) return;
    int escolhido = -1;
    // Scans up to the larger of the two lists; the first match wins. Example: Items {"Sim","Não"},
    // Values {"S",""}; for Value "Não", position 0 stands for "S", and position 1, with an empty
    // entry, stands for its text "Não", so index 1 is chosen.
    for (int i = 0; i < std::max(int(count()), int(FValues.size())) && escolhido < 0; ++i)
        if (ValorDaPosicao(i) == Value) escolhido = i;
    // A match found only in a Values entry past the last item selects nothing.
    setCurrentIndex(escolhido < count() ? escolhido : -1);
    Change();
}

QString TDBComboBoxZubo::DataField() const {
    return FDataLink->FieldName();
}

void TDBComboBoxZubo::SetDataField(const QString& Value) {
    FDataLink->SetFieldName(Value);
}

TDataSource* TDBComboBoxZubo::DataSource() const {
    return FDataLink->DataSource();
}

void TDBComboBoxZubo::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
}

dal::TField* TDBComboBoxZubo::Field() const {
    return FDataLink->Field();
}

void TDBComboBoxZubo::SetReadOnly(bool Value) {
    FReadOnly = Value;
}

void TDBComboBoxZubo::DataChange() {
    // FMostrando stays set for the SetValue below, so its Change does not write the value back.
    const QScopedValueRollback<bool> mostrando(FMostrando, true);
    const dal::TField* f = Field();
    if (!f) {
        setCurrentIndex(-1);
        return;
    }
    SetValue(f->AsString());
}

void TDBComboBoxZubo::EscolhaDoUsuario(int Index) {
    if (FReadOnly) return;
    dal::TField* f = Field();
    if (f && !f->ReadOnly) {
        // The data set going into edit mode must not show the old value over the choice.
        const QScopedValueRollback<bool> trava(FDataLink->Locked, true);
        FDataLink->Edit();
    }
    setCurrentIndex(Index);
    Change();
}

void TDBComboBoxZubo::Change() {
    if (OnChange) OnChange(this);
    // OnChange fires on every change, even while showing or read-only; the field is written only
    // outside showing, when not read-only and while the link is editing.
    if (FMostrando || FReadOnly || !FDataLink->Editing()) return;
    dal::TField* f = Field();
    if (!f || f->ReadOnly) return;
    const QScopedValueRollback<bool> trava(FDataLink->Locked, true);
    const int i = currentIndex();
    // No selection clears the field instead of writing an empty text.
    if (i < 0)
        f->Clear();
    else
        f->SetAsString(ValorDaPosicao(i));
}

void TDBComboBoxZubo::showPopup() {
    if (!FReadOnly) QComboBox::showPopup();
}

void TDBComboBoxZubo::keyPressEvent(QKeyEvent* event) {
    // A read-only box lets the focus move but takes no key that changes the choice.
    if (FReadOnly && event->key() != Qt::Key_Tab && event->key() != Qt::Key_Backtab) {
        event->ignore();
        return;
    }
    QComboBox::keyPressEvent(event);
}

// An ignored wheel event goes on to the parent, so a scroll area can still scroll over a read-only
// box.
void TDBComboBoxZubo::wheelEvent(QWheelEvent* event) {
    if (FReadOnly) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}
