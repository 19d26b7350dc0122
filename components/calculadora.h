#pragma once

#include <QDialog>
#include <QFrame>
#include <QWidget>

class QLabel;
class QPushButton;

// A pocket calculator: display, digits, decimal ",", + - x / =, percent, sign, clear and backspace. The
// numbers follow the runtime's Brazilian settings. A division by zero (or a result too large for a number)
// puts it in the error state, whose display is TextoErro; only Clear leaves it.
// Keys: digits, "," or ".", "+", "-", "*", "/", "%", "=", Backspace, Delete (clear); Enter is "=" followed by
// Concluido(true), Escape gives Concluido(false).
class TCalculadora : public QWidget {
    Q_OBJECT
public:
    static const QString TextoErro; // "Error"

    explicit TCalculadora(QWidget* parent = nullptr);

    // Starts again on the number (no pending operation, the next digit starts a new number).
    void SetValue(double v);
    // The number on the display; 0 in the error state.
    double Value() const;
    QString Display() const { return display_; }
    bool Erro() const { return erro_; }
    // One key of the keyboard or of a button: '0'-'9', ',', '.', '+', '-', '*', '/', '%', '=', '\b' (backspace),
    // 'C' (clear), 'S' (sign). Other characters do nothing.
    void Tecla(QChar c);

    // "=" closes the drop-down of the currency edit.
    bool QuickClose = false;

signals:
    // The user finished: with the value (Enter, or "=" with QuickClose) or without (Escape).
    void Concluido(bool aceito);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    double Atual() const;
    void Mostra(double v);
    void Calcula();
    void Operacao(QChar op);

    QLabel* visor_;
    QString display_ = QStringLiteral("0");
    double acumulador_ = 0;
    QChar operacao_;
    bool novoNumero_ = true;
    bool erro_ = false;
};

// The value as plain decimal text with the runtime's decimal sign, never in exponent form.
QString TextoDoNumero(double v);

// The calculator as a modal dialog with OK and Cancel (numeric edits).
class TCalculadoraDialogo : public QDialog {
    Q_OBJECT
public:
    explicit TCalculadoraDialogo(QWidget* owner);
    // Shows the dialog on the value; true when closed with OK (or Enter).
    bool Execute(double valor);
    double Value() const { return Calculadora->Value(); }

    TCalculadora* Calculadora;
    QPushButton* btnOK;
    QPushButton* btnCancelar;
};

// The calculator as a drop-down under an edit (currency edit). Fechado is emitted once per drop-down, with
// whether the value was taken (Enter, "=" with QuickClose) or not (Escape, a click elsewhere).
class TCalculadoraPopup : public QFrame {
    Q_OBJECT
public:
    explicit TCalculadoraPopup(QWidget* owner);
    // Shows the calculator on `valor` under `abaixoDe`, then hands it `tecla` (when not null).
    void Mostra(QWidget* abaixoDe, double valor, QChar tecla = QChar());
    bool Aberto() const { return aberto_; }

    TCalculadora* Calculadora;

signals:
    void Fechado(bool aceito);

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void Fecha(bool aceito);
    bool aberto_ = false;
    bool aceito_ = false;
};
