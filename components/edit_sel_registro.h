#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "components/campos_columns.h"

class QLabel;
class QLineEdit;
class QPushButton;
namespace dal {
class TClientDataSet;
class TDataSet;
class TField;
class TSQLConnection;
} // namespace dal

enum TStaticBorderStyle { sbsNone, sbsSingle, sbsSunken };

// A record key edit: the key, a search button and a sunken label with the key's description. The rows of
// CommandText are read once into a lookup copy (again when CommandText changes or after Close); the label
// follows the key while typing, leaving the edit checks the key ("Registro não encontrado!" unless
// LiberaInvalidos) and the button opens the selection form over the same rows for one choice. A numeric key
// takes digits only. On screens of maintenance type the command gets the inactive-records filter.
class TEditSelRegistro : public QWidget {
    Q_OBJECT
    // The typed key as a property, as the saved filter values of a scheduled report read and write it.
    Q_PROPERTY(QString Text READ Text WRITE SetText)
public:
    explicit TEditSelRegistro(QWidget* AOwner = nullptr);
    ~TEditSelRegistro() override;

    QPointer<dal::TSQLConnection> Connection;
    QString Caption = QStringLiteral("Selecione um Registro");
    QString CommandText;
    TCamposColumns& Columns() { return columns_; }
    void SetColumns(const TCamposColumns& Value) { columns_ = Value; }
    int EditWidth() const { return editWidth_; }
    void SetEditWidth(int Value);
    // Its boxes are placed by hand, one line high: in a layout it keeps that height and never gets narrower
    // than its edit and button.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    int EditMaxLength() const { return editMaxLength_; }
    void SetEditMaxLength(int Value);
    QString Text() const;
    void SetText(const QString& Value);
    bool LabelVisible() const { return labelVisible_; }
    void SetLabelVisible(bool Value);
    QString LabelCaption() const { return labelCaption_; }
    QFont LabelFont() const { return labelFont_; }
    void SetLabelFont(const QFont& Value);
    QString MensagemInvalido = QStringLiteral("Registro não encontrado!");
    QString FieldIndex;
    QString FieldLabel;
    TStaticBorderStyle LabelBorderStyle() const { return labelBorderStyle_; }
    void SetLabelBorderStyle(TStaticBorderStyle Value);
    QString Tecnologia;             // TecnologiaPadrao at creation; "DATASNAP": through the remote server
    QString BancoDados;             // BancoDadosPadrao when empty at the first filter
    bool SomenteMaiusculas = false; // applied by Open
    QPointer<QObject> RemoteServer; // RemoteServerPadrao at creation
    std::function<void(QObject* Sender)> OnBeforeFind;
    std::function<void(QObject* Sender)> OnAfterFind;
    QString CampoChave() const { return campoChave_; }
    void SetCampoChave(const QString& Value);

    QString Selecionados;
    QString DescSelecionados;
    bool LiberaInvalidos = false;

    void Open();
    void Close();
    bool Carregado() const { return aberto_; }
    dal::TClientDataSet* Copia() const { return copia_; }

    // The parts, named "EditCampo", "Botao" and "Rotulo".
    QLineEdit* EditCampo;
    QPushButton* Botao;
    QLabel* Rotulo;

    // The handlers (they raise a failing query; the control's own connections show it instead).
    void CarregaDados();
    virtual void EditCampoChange();
    void EditCampoEnter();
    void EditCampoExit();
    void ButtonClick();
    bool ExecutaSelecao();
    QString FiltraInativos(const QString& pCommandText);
    bool VerificaTipoTela();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Runs a handler, showing the error of a failing query through the dialog service.
    void Protege(const std::function<void()>& acao);
    void AjustaRotulo();
    void MostraRotulo(const QString& texto);
    // The description of the key in the lookup copy (false when no row holds the key).
    bool Descricao(const QString& chave, QString& descricao) const;
    void Dispara(const std::function<void(QObject*)>& evento) {
        if (evento) evento(this);
    }
    // Removes the last character of a key that is not text and not numeric; true when it did.
    bool RemoveNaoNumerico();
    bool Completo() const; // edit, FieldIndex, FieldLabel and CommandText are not blank, and the copy is loaded
    bool ChaveTipoString = false;

private:
    void PintaGlyph();
    TCamposColumns columns_;
    int editWidth_ = 42;
    int editMaxLength_ = -1;
    bool labelVisible_ = true;
    QString labelCaption_;
    QFont labelFont_;
    TStaticBorderStyle labelBorderStyle_ = sbsSunken;
    QString campoChave_;
    bool aberto_ = false;
    QString ultimoComando_;
    QString textoGuardado_;
    bool saindo_ = false;
    dal::TClientDataSet* copia_;
};

// The key edit bound to a field: typing writes the key into the field at once (putting the data set into
// edit mode), clearing the edit clears it, and the field's value shows when the record moves.
class TDBEditSelRegistro : public TEditSelRegistro {
    Q_OBJECT
public:
    explicit TDBEditSelRegistro(QWidget* AOwner = nullptr);
    ~TDBEditSelRegistro() override;

    QString DataField() const;
    void SetDataField(const QString& Value);
    class TDataSource* DataSource() const;
    void SetDataSource(class TDataSource* Value);
    std::function<void(QObject* Sender)> OnChange; // the control's own change event

    void EditChange();
    void EditCampoChange() override { EditChange(); }
    void DataChange();
    void MostraCampo();
    void UpdateData();

    bool FTextLocked = false;
    bool FDatasetLocked = false;

private:
    class TFieldDataLink* FDataLink;
};

// A key text holds only digits once trimmed and stripped of "," and "." (an empty text does not).
bool EhNumerico(const QString& texto);
