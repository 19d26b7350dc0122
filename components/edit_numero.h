#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>

class QFocusEvent;
class TCalculadoraDialogo;
namespace rtl {
class Exception;
}

// The edit mask of the numeric edits (a number format such as "##0.00") and what their typing rules read from
// it. Shared by TEditNumero and TDBEditNumero.
namespace mascara_numero {

// ",0.##" and "0" stand for "############0"; any other mask is kept.
QString Normaliza(const QString& mascara);

// The integer and decimal parts: split at a "." (else a ":") found at the second position or later; the
// decimal part keeps at most 10 characters. Without either the whole mask is the integer part.
struct Partes {
    QString inteira;
    QString decimal;
    int capacidadeInteira = 0; // "#" and "0" of the integer part
    int capacidadeDecimal = 0; // "#" and "0" of the decimal part
};
Partes Divide(const QString& mascara);

// Trimmed, not empty and, without "," and ".", made only of "-" and digits ("-" may stand anywhere).
bool EhNumerico(const QString& texto);

// The largest value the (normalised) mask allows, as text: "," removed, "." turned into "," and every "#"
// and "0" into "9" ("##0.00" gives "999,99").
QString MaiorValor(const QString& mascara);

// Ctrl pressed twice in a row opens the calculator, owned by the edit, on `inicial`. A result the mask allows
// goes to `aceita`; a larger one shows "Número inválido!" and calls `limpa`; a failure on the way calls `limpa`
// and shows its message. Cancelling changes nothing. Counts the keys in `vezes`, reset after each use.
void ContaTeclaCtrl(QWidget* edit, int tecla, int& vezes, QPointer<TCalculadoraDialogo>& calculadora,
                    const std::function<QString()>& mascara, const std::function<double()>& inicial,
                    const std::function<void(double)>& aceita, const std::function<void()>& limpa);

// Refuses the last typed character: a Backspace key posted to that edit (whatever has the focus when it
// arrives), so it acts as a typed Backspace does.
void Recusa(QWidget* edit);
// Delivers the refusals still on their way, before the edit is left.
void EntregaRecusas(QWidget* edit);

// The focus arriving enters the control unless it is entered already (it only came back from another window or
// a pop-up menu); the focus going to another control of the window leaves it.
bool Entrando(bool& dentro);
bool Saindo(const QFocusEvent* e, bool& dentro);

// An error shown as the application's default handler shows it (an abort stays silent).
void MostraErro(const rtl::Exception& e);

} // namespace mascara_numero

// What the two numeric edits share: the mask, the stored-only properties, and the Ctrl count with the
// calculator while it is open.
class TEditNumeroComum {
public:
    QString MascaraEdicao() const { return FMascaraEdicao; }
    void SetMascaraEdicao(const QString& Value) { FMascaraEdicao = Value; }

    // Consecutive Ctrl presses so far, and the calculator while it is open.
    int QtdVezesTeclaCtrl() const { return iPvQtdVezesTeclaCtrl; }
    TCalculadoraDialogo* CalculadoraAberta() const { return Calculadora; }

    // --- stored only ---
    unsigned DecimalPlaces = 2;
    bool DecimalPlacesAlwaysShown = false;
    QString DisplayFormat;
    double MaxValue = 0;
    bool ShowButton = true;

protected:
    QString FMascaraEdicao;
    bool dentro_ = false; // entered and not left yet
    int iPvQtdVezesTeclaCtrl = 0;
    QPointer<TCalculadoraDialogo> Calculadora;
};

// A plain edit for a number typed the Brazilian way, shaped by the edit mask MascaraEdicao: characters that
// do not fit are refused as they are typed, leaving shows the value formatted by the mask, and Ctrl pressed
// twice opens a calculator. Value follows the text written through Text (and the text left on leaving).
class TEditNumero : public QLineEdit, public TEditNumeroComum {
    Q_OBJECT
    // Read and written by name (form binder, saved filters).
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(QString MascaraEdicao READ MascaraEdicao WRITE SetMascaraEdicao)
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TEditNumero(QWidget* AOwner = nullptr);
    ~TEditNumero() override;

    Qt::Alignment Alignment() const { return alignment(); }
    void SetAlignment(Qt::Alignment Value) { setAlignment(Value); }
    // The edit's text, trimmed.
    QString Text() const;
    // A numeric text (dots read as thousands signs) is shown formatted by the mask and its number kept in
    // Value; any other text empties the edit and sets Value to 0.
    void SetText(const QString& Value);
    double Value() const { return FValue; }
    // Shows the number formatted by the mask (and keeps what that text reads as).
    void SetValue(double Value);
    // The text read as a number ("." thousands, "," decimal); 0 when empty or not a number.
    double ValorFloat() const;

    QObject* TabelaORM = nullptr; // the binding of the form binder
    QString NomeCampo;

    TNotifyEvent OnChange;

protected:
    // The text changed: OnChange, then the typing rules while being edited.
    virtual void Change();
    virtual void DoEnter();
    virtual void DoExit();

    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void RegrasDeDigitacao();
    // Writes the edit's text without running the typing rules (OnChange still fires).
    void MostraFormatado(const QString& texto);

    double FValue = 0;
    bool saindo = false;
    bool editando = false;
    bool naopassou = false;
    bool formatando_ = false; // the text being written is the edit's own formatting, not typing
};
