// The data-aware key edit.

#include <QLineEdit>
#include <QScopedValueRollback>

#include "components/edit_sel_registro.h"
#include "components/field_data_link.h"
#include "platform/data/dataset.h"

// Data changes reported by the link reach DataChange only through Protege.
TDBEditSelRegistro::TDBEditSelRegistro(QWidget* AOwner) : TEditSelRegistro(AOwner) {
    FDataLink = new TFieldDataLink(this);
    FDataLink->OnDataChange = [this] { Protege([this] { DataChange(); }); };
}

TDBEditSelRegistro::~TDBEditSelRegistro() {
    // The link goes first, so no data change reaches a control being destroyed.
    delete FDataLink;
    FDataLink = nullptr;
}

QString TDBEditSelRegistro::DataField() const {
    return FDataLink->FieldName();
}
void TDBEditSelRegistro::SetDataField(const QString& Value) {
    FDataLink->SetFieldName(Value);
}
TDataSource* TDBEditSelRegistro::DataSource() const {
    return FDataLink->DataSource();
}
void TDBEditSelRegistro::SetDataSource(TDataSource* Value) {
    FDataLink->SetDataSource(Value);
}

// Sequence for a text change: OnBeforeFind, reload, OnChange, then edit mode unless the text is
// being shown from the field (FTextLocked). FDatasetLocked is held during Edit so the DataChange
// it raises leaves the typed text alone. When RemoveNaoNumerico returns true the rest is skipped;
// otherwise the description label is filled and the text is written to the field while editing.
void TDBEditSelRegistro::EditChange() {
    Dispara(OnBeforeFind);
    CarregaDados();
    Dispara(OnChange);
    if (!FTextLocked) {
        const QScopedValueRollback<bool> trava(FDatasetLocked, true);
        FDataLink->Edit();
    }
    MostraRotulo(QString());
    if (Completo()) {
        if (RemoveNaoNumerico()) return;
        QString descricao;
        if (Descricao(EditCampo->text(), descricao)) MostraRotulo(descricao);
    }
    AjustaRotulo();
    if (FDataLink->Editing()) UpdateData();
}

// While FDatasetLocked is set (this edit is writing to the data set) the text is left as typed.
// Otherwise FTextLocked keeps an EditChange caused by showing the field from calling Edit.
void TDBEditSelRegistro::DataChange() {
    if (!EditCampo->text().isEmpty()) CarregaDados();
    if (FDatasetLocked) return;
    const QScopedValueRollback<bool> trava(FTextLocked, true);
    MostraCampo();
}

void TDBEditSelRegistro::MostraCampo() {
    dal::TField* f = FDataLink ? FDataLink->Field() : nullptr;
    // The text is replaced only for a field that can be changed and whose value differs; a
    // read-only field leaves the text as it is.
    if (f && !f->ReadOnly && f->DataSet()->CanModify() && EditCampo->text() != f->AsString())
        EditCampo->setText(f->AsString());
    EditCampo->setModified(false);
}

void TDBEditSelRegistro::UpdateData() {
    dal::TField* f = FDataLink->Field();
    if (!f) return;
    const QScopedValueRollback<bool> trava(FDatasetLocked, true);
    FDataLink->Edit();
    const QString texto = EditCampo->text();
    // Empty text clears the field instead of storing an empty string.
    if (texto.isEmpty())
        f->Clear();
    else
        f->SetAsString(texto);
    EditCampo->setModified(true);
}
