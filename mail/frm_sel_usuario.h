#pragma once

// The recipient picker of the internal mail: the logins of the users, chosen by one of five criteria (all,
// logged in, of a group, linked to a dealer, receiving corrective actions), each ticked or not; OK gives back
// the ticked logins in list order.

#include <QDialog>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QListWidget;
class QPushButton;
class QRadioButton;
class TdmGeral;
namespace dal {
class TClientDataSet;
}

class TfrmSelUsuario : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelUsuario(QWidget* parent = nullptr, TdmGeral* geral = nullptr); // null: the program's dmGeral
    ~TfrmSelUsuario() override;

    // The ticked logins after OK.
    QStringList lstUsuarios;

    QListWidget* clbUsuarios; // the sorted logins with their tick boxes
    QButtonGroup* rgpOpcoes;
    QRadioButton *rbTodos, *rbLogados, *rbGrupo, *rbRevenda, *rbAcaoCorretiva;
    QComboBox *cmbGrupo, *cmbRevenda;
    QCheckBox* chkInativos;
    QPushButton *btnMarcaTodos, *btnDesmarcaTodos, *btnOK, *btnCancelar;

    void FormShow();
    void rbTodosClick();
    void rbLogadosClick();
    void rbAcaoCorretivaClick();
    void rbGrupoClick();
    void rbRevendaClick();
    void cmbGrupoChange();
    void cmbRevendaChange();
    void chkInativosClick();
    void Marca(bool marcado);
    void btnOKClick();

    // The logins the list shows, in its order.
    QStringList Logins() const;

protected:
    void showEvent(QShowEvent* event) override;
    // However the window closes, the user list loses the picker's filter (other screens look logins up in it).
    void done(int r) override;

private:
    void Habilita(bool grupo, bool revenda);
    // The user list read again under the filter (empty: none).
    void Filtra(const QString& filtro);
    // The list of logins filled from the user list; with a dealer, only the users linked to it.
    void Preenche(bool porRevenda = false, int empresa = 0, int revenda = 0);
    bool Inativos() const;

    TdmGeral* geral_;
    dal::TClientDataSet* usuarios_;
};
