#pragma once

#include <QLineEdit>

#include "components/edit_numero.h"
#include "components/field_data_link.h"

class TDataSource;

// The data-aware numeric edit: a field of a data source edited under the mask MascaraEdicao. While it has the
// focus it shows the field's value without thousands signs and refuses what does not fit the mask; typing
// puts the record into edit mode (in browse state a key typed over the whole selected text replaces the value);
// leaving writes the text to the field and shows it formatted by the mask without thousands signs; unfocused,
// a numeric field is displayed with the mask as its display format. Ctrl pressed twice opens a calculator.
// Without a data source, or on a field that is not numeric, the typing rules still apply and nothing is written.
class TDBEditNumero : public QLineEdit, public TEditNumeroComum {
    Q_OBJECT
    // Read and written by name (saved filters).
    Q_PROPERTY(QString Text READ text WRITE setText)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(QString MascaraEdicao READ MascaraEdicao WRITE SetMascaraEdicao)
public:
    explicit TDBEditNumero(QWidget* AOwner = nullptr);
    ~TDBEditNumero() override;

    QString DataField() const { return FDataLink->FieldName(); }
    void SetDataField(const QString& Value) { FDataLink->SetFieldName(Value); }
    TDataSource* DataSource() const { return FDataLink->DataSource(); }
    void SetDataSource(TDataSource* Value) { FDataLink->SetDataSource(Value); }
    dal::TField* Field() const { return FDataLink->Field(); }

    // --- stored only ---
    double Value() const { return FValue; }
    void SetValue(double v) { FValue = v; }

protected:
    // The text changed: the typing rules (see the source).
    virtual void Change();
    virtual void DoEnter();
    virtual void DoExit();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The data set's record moved or changed: the field shown as an edit shows it.
    void DataChange();
    // Writes the edited text to a numeric field (may raise the conversion error).
    void UpdateRecord();
    // Shows the field's value again, all selected.
    void Reset();
    // Puts the record into edit mode for typing; false when it cannot be changed.
    bool EntraEmEdicao();
    bool CampoNumerico() const;
    bool PodeModificar() const;
    bool ChaveNoEstadoNavegacao(QKeyEvent* event);
    // A character the field takes (a number's characters for numeric fields; anything without a field).
    bool CaractereValido(QChar c) const;
    void RegrasDeDigitacao();
    // Sets the text with change handling suppressed.
    void MostraSemEventos(const QString& texto);

    TFieldDataLink* FDataLink;
    int FMaxLength = 0; // length of the mask on entry: typing stops there (0: no limit)
    double FValue = 0;
    bool FFocused = false;
    bool FModified = false;

    QString val_entrada;
    QString ult_texto;
    bool sem_eventos = false;
    bool limpar = false;
};
