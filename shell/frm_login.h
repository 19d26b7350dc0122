#pragma once

// The login form "Identificação ": identifies the user against GER_USUARIO, sets the session's user,
// company, dealer and processing date, refuses a second session of a single-session user, warns about a stock
// count in progress, and writes the session row. An automatic login (user and password on the command line)
// presses OK itself and writes its refusals to "logbrisar.txt"; an interactive one gives three tries.

#include <QDialog>
#include <QStringList>

#include "platform/ui/dialog_service.h"

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class TDatePicker;
namespace dal {
class TClientDataSet;
}

class TfrmLogin : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLogin(QWidget* parent = nullptr);
    ~TfrmLogin() override;

    // Runs one login; true when it completed.
    bool LogaUsuario(const QString& UsuarioLoginAutomatico, const QString& SenhaLoginAutomatico,
                     const QString& EmpresaLoginAutomatico, const QString& RevendaLoginAutomatico);
    // One try.
    void btnOkClick();
    void btnCancelarClick() {}
    void FormShow();
    void dtpDataKeyDown(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift);
    // True when the user must not open another session now.
    bool VerificaSessaoUnica();

    // The statement that clears a user's workstation address (the address quoted).
    static QString ComandoLimpaEstacao(int usuario, const QString& ip);

    // --- components ---
    TDatePicker* dtpData;
    QLineEdit *edtUsuario, *edtSenha;
    QLabel *lblData, *lblUsuario, *lblSenha, *lblVersoes, *Image1, *imgTarnek, *imgVW;
    QFrame* pnlVW;
    QPushButton *btnOk, *btnCancelar;

    // --- fields ---
    QString EmpresaAutomatico, RevendaAutomatico;
    int Tentativas = 0;
    QString dta_compilacao;
    QString sPvSenhaDoBanco;
    int iPvForcaSenha = 0;
    // The command line (two bare parameters are the first login's user and password).
    QStringList Parametros;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The steps of a try: up to the password, then from the dealer link to the session row.
    void Tenta();
    void Completa();
    void Conclui();
    void EncerraLogin();
    void FalhaTentativa();
    // A refusal or notice: in an automatic login the texts the login writes to its log, else a dialog.
    void Reporta(const QString& texto, bool registra, ui::MsgType tipo);
    bool ExecucaoAgendada() const;
    dal::TClientDataSet* Consulta(const QString& sql);

    bool mostrado_ = false;
    int resultado_ = 0;
};

// The program's login form (null until created).
extern TfrmLogin* frmLogin;
