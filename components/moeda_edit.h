#pragma once

#include <QLineEdit>
#include <QVariant>
#include <functional>

class TCalculadoraPopup;

// The properties of the currency edit: how its value is shown and what the edit allows. The display format
// starts as the runtime's currency format.
class TcxCurrencyCalcProperties : public QObject {
    Q_OBJECT
public:
    explicit TcxCurrencyCalcProperties(QObject* AOwner = nullptr);
    // Copies every property of Source.
    void Assign(const TcxCurrencyCalcProperties& Source);

    // The text shown for an edit value: empty for null; with a display format, the value formatted by it;
    // without one, the general form with Precision significant digits (15 when 0), in exponent form with
    // ScientificFormat, thousands signs with UseThousandSeparator.
    void PrepareDisplayValue(const QVariant& AEditValue, QVariant& DisplayValue, bool AEditFocused) const;
    // Clears Error, then checks that the text reads as a number (the symbol and thousands signs aside); an
    // empty text is valid.
    void ValidateDisplayValue(QVariant& ADisplayValue, QString& AErrorText, bool& Error) const;
    // The runtime's currency format.
    static QString GetDefaultDisplayFormat();

    Qt::Alignment Alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool AutoSelect = true;
    QString DisplayFormat;
    QString EditFormat;
    int Precision = 0;
    bool ScientificFormat = false;
    bool UseThousandSeparator = false;
    bool UseDisplayFormatWhenEditing = false;
    bool ImmediatePost = false;
    bool QuickClose = false;
    bool ReadOnly = false;
    bool DisplayFormatAssigned = false;
};

// A money edit typed like a cash register: each digit enters at the cents end (1, 2, 3 gives 1,23),
// Backspace takes the last one back, "." changes the sign when negatives are allowed, Delete and Escape
// give 0, and "*", "+", "-", "/" drop the calculator down with that key. Shown with two decimals and, with
// MostrarSimboloMoeda, "R$ " in front; negative values red with NegativoVermelho.
class TcxMoedaEdit : public QLineEdit {
    Q_OBJECT
    // Read and written by name (form binder, saved filters).
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(double Value READ Value WRITE SetValue)
    Q_PROPERTY(QVariant EditValue READ EditValue WRITE SetEditValue)
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;

    explicit TcxMoedaEdit(QWidget* AOwner = nullptr);
    ~TcxMoedaEdit() override;

    bool MostrarSimboloMoeda() const { return FMostrarSimboloMoeda; }
    void SetMostrarSimboloMoeda(bool Value);
    // Display and edit formats by MostrarSimboloMoeda, applied at once.
    void FormataParametros();

    TcxCurrencyCalcProperties* Properties() const { return FProperties; }
    void SetProperties(const TcxCurrencyCalcProperties& Value);
    TcxCurrencyCalcProperties* ActiveProperties() const { return FProperties; }

    QString Text() const { return text(); }
    // A text read as money ("R$ " and thousands signs aside); any other text gives 0.
    void SetText(const QString& Value);
    // 0 for a null edit value.
    double Value() const;
    void SetValue(double Value);
    QVariant EditValue() const { return FEditValue; }
    void SetEditValue(const QVariant& Value);

    // Drops the calculator down on the value and hands it Key (when not null).
    void DropDown(QChar Key = QChar());
    bool DroppedDown() const;
    TCalculadoraPopup* Calculadora() const { return FCalculadora; }

    bool NegativoVermelho = true;
    bool AceitaNegativo = false;
    // The form binder. When it holds the table object in force (its property "Tabela"), each value typed is
    // written to that object's property NomeCampo; a refusal there is ignored.
    QObject* TabelaORM = nullptr;
    QString NomeCampo;

    // The edit value changed.
    TNotifyEvent OnChange;

protected:
    // A typed character (every one is taken by the control): see the source.
    virtual void KeyPress(QChar Key);
    // The edit value changed: the text colour follows the sign.
    virtual void DoEditValueChanged();
    // The calculator closed, its value taken or not.
    virtual void CalculadoraFechada(bool Aceito);

    void keyPressEvent(QKeyEvent* event) override;

private:
    void Exibe();
    void EscreveNaLigacao();
    void CursorNoFim();

    TcxCurrencyCalcProperties* FProperties;
    TCalculadoraPopup* FCalculadora = nullptr;
    QVariant FEditValue;
    bool FMostrarSimboloMoeda = false;
};
