#pragma once

// The password-change dialog: the logged-in user types the current password and the new one twice; the
// dialog checks them against the installation's password policy and stores the new one enciphered in
// GER_USUARIO.SENHA with the date of the change. It works on the general module's user set
// cdsUsuarioConAlt, which it gives back with its usual text when it closes.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class TdmGeral;
namespace dal {
class TClientDataSet;
}

class TfrmMntSenha : public QDialog {
    Q_OBJECT
public:
    explicit TfrmMntSenha(QWidget* parent = nullptr, TdmGeral* geral = nullptr); // null: the program's dmGeral
    ~TfrmMntSenha() override;

    // The show steps: the user set with the three columns, the policy (a failed read raises rtl::Exception
    // with the connection's error text and the user set is given back), the letter case of the boxes.
    void FormShow();
    // FormShow, then the modal loop.
    int exec() override;

    void btnOKClick();
    void edtNovaSenhaChange();

    QLineEdit *edtSenhaAtual, *edtNovaSenha, *edtConfirmaSenha;
    QLabel *lblSenhaAtual, *lblNovaSenha, *lblConfirmaSenha;
    QLabel *pnlFraca, *pnlMedia, *pnlForte; // strength panels
    QPushButton *btnOK, *btnCancelar;

    int iPvForcaSenha = 0;   // 0 none (capitals), 1 medium, 2 strong, others: case kept, no strength check
    QString sPvSenhaDoBanco; // the session user's stored (enciphered) password
    QString sPvComando;      // the policy's query
    dal::TClientDataSet* cdsAux = nullptr;

protected:
    // Any way of closing gives the user set back.
    void done(int r) override;

private:
    void Recusa(const QString& texto, QLineEdit* foco);
    void DevolveUsuarios();
    // Saves the row; false (after telling the user why) when the database refused it.
    bool GravaSenha(const QString& novaSenha);

    TdmGeral* geral_;
    dal::TClientDataSet* usuarios_ = nullptr;
    bool usuariosEmUso_ = false;
};
