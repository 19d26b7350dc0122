#pragma once

// First-run prompt for the server folder: accepts only a folder that holds "conexao.dat".

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TfrmLocalServidor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmLocalServidor(QWidget* parent = nullptr);

    QString LocalServidor() const;  // the folder as typed

private:
    void edtLocalServidorChange();
    void btnOkClick();

    QLabel* lblLocalServidor;
    QLineEdit* edtLocalServidor;
    QPushButton* btnOk;
    QPushButton* btnCancelar;
};
