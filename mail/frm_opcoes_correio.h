#pragma once

// The mail options: the session user's interval, in minutes, between checks for new mail
// (GER_USUARIO.INTERVALO_MSG), stored through the general module's user list.

#include <QDialog>

class QLabel;
class QPushButton;
class QSpinBox;
class TdmGeral;

class TfrmOpcoesCorreio : public QDialog {
    Q_OBJECT
public:
    explicit TfrmOpcoesCorreio(QWidget* parent = nullptr, TdmGeral* geral = nullptr); // null: the program's dmGeral
    ~TfrmOpcoesCorreio() override;

    QLabel *lblVerificar, *lblMinutos;
    QSpinBox* speIntervalo;
    QPushButton *btnOK, *btnCancelar;

    void FormShow();
    // Stores the value; the dialog closes once it is in the database, and stays open when it was refused.
    void btnOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void LocalizaUsuario();
    TdmGeral* geral_;
};
