#pragma once

// The compose window of the internal mail: recipients (logins separated by ","), subject and body; it checks
// the recipients against the users and writes one message row per recipient into the sent list, all of them
// or none. The body can be read from and saved to a text file.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TdmGeral;
class TdmGeralBD;

class TfrmNovaMensagem : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMaxAssunto = 40;
    static constexpr int kMaxMensagem = 2000;

    // Null modules: the program's dmGeral and dmGeralBD.
    explicit TfrmNovaMensagem(QWidget* parent = nullptr, TdmGeral* geral = nullptr, TdmGeralBD* geralBD = nullptr);
    ~TfrmNovaMensagem() override;

    // The recipient, subject and body the window opens with (the body cut to the box's limit).
    void Prepara(const QString& para, const QString& assunto, const QString& mensagem);

    QLineEdit *edtPara, *edtAssunto;
    QLabel* lblAssunto;
    QPlainTextEdit* mmoMensagem;
    QPushButton *btnPara, *btnAbrir, *btnSalvar, *btnEnviar, *btnCancelar;

    void FormShow();
    void btnParaClick();
    void btnAbrirClick();
    void btnSalvarClick();
    // Checks and sends; the window closes with OK once every row is stored.
    void btnEnviarClick();

    // The body's text and the body replaced (cut to the box's limit).
    QString Mensagem() const;
    void SetMensagem(const QString& texto);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // False (after telling the user) when a required field is empty.
    bool Requerido(QWidget* campo, const QString& texto, const QString& nome);
    // Writes the rows; false (after showing the database's error) when any was refused: nothing is stored.
    bool Grava(const QList<int>& destinos);

    TdmGeral* geral_;
    TdmGeralBD* geralBD_;
};
