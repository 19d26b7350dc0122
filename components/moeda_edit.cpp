/*
 * Implements the cash-register money edit and its properties. The edit value FEditValue drives the
 * text: SetEditValue stores a double or null, redraws the text through the properties'
 * PrepareDisplayValue, recolours it by sign and fires OnChange. keyPressEvent turns keys into
 * characters for KeyPress, which rebuilds the number from the shown digits, sets it and writes it
 * to the bound table object. The calculator popup is created on the first drop-down and kept; when
 * it closes, CalculadoraFechada takes its value back through SetValue.
 */
#include "components/moeda_edit.h"

#include <QAction>
#include <QKeyEvent>
#include <QMetaProperty>
#include <QStyle>
#include <algorithm>
#include <cmath>

#include "components/calculadora.h"
#include "platform/rtl/sysutils.h"
#include "session/textos_componentes.h"

namespace {

// A money text as a number: the symbol, spaces and thousands signs aside.
bool LeDinheiro(QString t, double& v) {
    // For example, with the currency "R$" and "." as the thousands sign, "R$ 1.234,56" becomes
    // "1234,56" before it is read with the settings.
    const rtl::TFormatSettings& fs = rtl::FormatSettings();
    t.remove(fs.CurrencyString);
    t.remove(QLatin1Char(' '));
    // Skipped when the settings have no thousands sign.
    if (!fs.ThousandSeparator.isNull()) t.remove(fs.ThousandSeparator);
    return rtl::TryStrToFloat(t, v);
}

// The general number text with precisao significant digits, in the settings' decimal and thousands
// signs.
QString GeralComDigitos(double v, int precisao, bool cientifica, bool milhares) {
    const QChar decimal = rtl::FormatSettings().DecimalSeparator;
    if (cientifica) {
        // precisao - 1 decimals after one leading digit give precisao significant digits: 1234.5
        // with 3 gives "1.23E+03".
        QString t = QString::number(v, 'e', precisao - 1).toUpper();
        const qsizetype e = t.indexOf(QLatin1Char('E'));
        QString mantissa = t.left(e);
        // Trailing zeros are cut only after a point, so "1.20E+03" becomes "1.2E+03" and
        // "1.00E+03" becomes "1E+03".
        if (mantissa.contains(QLatin1Char('.'))) {
            while (mantissa.endsWith(QLatin1Char('0')))
                mantissa.chop(1);
            if (mantissa.endsWith(QLatin1Char('.'))) mantissa.chop(1);
        }
        return mantissa.replace(QLatin1Char('.'), decimal) + t.mid(e);
    }
    QString t = QString::number(v, 'g', precisao).toUpper();
    // The 'g' form can itself come out in exponent form; such a text gets no grouping.
    if (milhares && !t.contains(QLatin1Char('E'))) {
        const qsizetype inicio = t.startsWith(QLatin1Char('-')) ? 1 : 0;
        qsizetype fim = t.indexOf(QLatin1Char('.'));
        if (fim < 0) fim = t.size();
        // Commas go in from the right of the integer part and stop before a sign: "-1234567.5" has
        // inicio 1 and fim 8, so commas go in at 5 and then 2, giving "-1,234,567.5".
        for (qsizetype i = fim - 3; i > inicio; i -= 3)
            t.insert(i, QLatin1Char(','));
    }
    // "." and "," of the C text become the settings' signs.
    for (QChar& c : t) {
        // Both signs are mapped in one pass so a "," that has just become the decimal sign is not
        // then taken for a thousands sign.
        if (c == QLatin1Char('.'))
            c = decimal;
        else if (c == QLatin1Char(','))
            c = rtl::FormatSettings().ThousandSeparator;
    }
    return t;
}

} // namespace

// --- properties -----------------------------------------------------------------------------------------------

TcxCurrencyCalcProperties::TcxCurrencyCalcProperties(QObject* AOwner) : QObject(AOwner) {
    // Marked as assigned because the format is set right here.
    DisplayFormatAssigned = true;
    DisplayFormat = GetDefaultDisplayFormat();
}

QString TcxCurrencyCalcProperties::GetDefaultDisplayFormat() {
    return rtl::CurrencyFormatString();
}

void TcxCurrencyCalcProperties::Assign(const TcxCurrencyCalcProperties& Source) {
    Alignment = Source.Alignment;
    AutoSelect = Source.AutoSelect;
    DisplayFormat = Source.DisplayFormat;
    EditFormat = Source.EditFormat;
    Precision = Source.Precision;
    ScientificFormat = Source.ScientificFormat;
    UseThousandSeparator = Source.UseThousandSeparator;
    UseDisplayFormatWhenEditing = Source.UseDisplayFormatWhenEditing;
    ImmediatePost = Source.ImmediatePost;
    QuickClose = Source.QuickClose;
    ReadOnly = Source.ReadOnly;
    DisplayFormatAssigned = Source.DisplayFormatAssigned;
}

void TcxCurrencyCalcProperties::PrepareDisplayValue(const QVariant& AEditValue, QVariant& DisplayValue,
                                                    bool /*AEditFocused*/) const {
    // A null or invalid value shows an empty text, not 0.
    if (AEditValue.isNull() || !AEditValue.isValid()) {
        DisplayValue = QString();
        return;
    }
    const double v = AEditValue.toDouble();
    // A display format wins over Precision, ScientificFormat and UseThousandSeparator.
    if (!DisplayFormat.isEmpty()) {
        DisplayValue = rtl::FormatFloat(DisplayFormat, v);
        return;
    }
    // A Precision of 0 or less means 15 significant digits.
    DisplayValue = GeralComDigitos(v, Precision > 0 ? Precision : 15, ScientificFormat, UseThousandSeparator);
}

void TcxCurrencyCalcProperties::ValidateDisplayValue(QVariant& ADisplayValue, QString& AErrorText,
                                                     bool& Error) const {
    // Error is cleared first; AErrorText is left alone when the text is valid.
    Error = false;
    const QString t = ADisplayValue.toString().trimmed();
    double v = 0;
    if (t.isEmpty() || LeDinheiro(t, v)) return;
    Error = true;
    AErrorText = TextoComponente(QStringLiteral("Invalid input value"));
}

// --- the edit -------------------------------------------------------------------------------------------------

TcxMoedaEdit::TcxMoedaEdit(QWidget* AOwner) : QLineEdit(AOwner), FProperties(new TcxCurrencyCalcProperties(this)) {
    FProperties->UseDisplayFormatWhenEditing = true;
    FProperties->Alignment = Qt::AlignRight | Qt::AlignVCenter;
    FProperties->ImmediatePost = true;
    setAlignment(FProperties->Alignment);
    // A new edit starts at 0 rather than null. It is first shown in the runtime's currency format,
    // then again by FormataParametros. OnChange is still empty here, so nothing is notified.
    if (text().isEmpty()) SetEditValue(0.0);
    NegativoVermelho = true;
    FormataParametros();

    // The trailing button opens the calculator with no key.
    QAction* botao = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    botao->setObjectName(QStringLiteral("btnCalculadora"));
    botao->setToolTip(TextoComponente(QStringLiteral("Calculator")));
    connect(botao, &QAction::triggered, this, [this] { DropDown(); });
    // The text changes only through the value: anything else (a drop, say) is undone.
    connect(this, &QLineEdit::textEdited, this, [this] { Exibe(); });
}

TcxMoedaEdit::~TcxMoedaEdit() {
    disconnect(this, &QLineEdit::textEdited, this, nullptr);
    // Detaches the calculator's Fechado signal, so a popup closing later does not call
    // CalculadoraFechada on this edit.
    if (FCalculadora) FCalculadora->disconnect(this);
}

void TcxMoedaEdit::SetMostrarSimboloMoeda(bool Value) {
    FMostrarSimboloMoeda = Value;
    FormataParametros();
}

void TcxMoedaEdit::FormataParametros() {
    // Each format has a positive and a negative section; the edit and display formats are the
    // same.
    const QString formato =
        FMostrarSimboloMoeda ? QStringLiteral("R$ ,0.00;R$ -,0.00") : QStringLiteral(",0.00;-,0.00");
    FProperties->DisplayFormat = formato;
    FProperties->EditFormat = formato;
    Exibe();
}

void TcxMoedaEdit::SetProperties(const TcxCurrencyCalcProperties& Value) {
    FProperties->Assign(Value);
    setAlignment(FProperties->Alignment);
    Exibe();
}

double TcxMoedaEdit::Value() const {
    // A null edit value reads as 0.
    return FEditValue.isNull() ? 0 : FEditValue.toDouble();
}

void TcxMoedaEdit::SetValue(double Value) {
    SetEditValue(Value);
}

void TcxMoedaEdit::SetEditValue(const QVariant& Value) {
    // A null or invalid value makes the edit value null, so the text is empty.
    if (Value.isNull() || !Value.isValid()) {
        FEditValue = QVariant();
    } else if (Value.typeId() == QMetaType::QString) {
        double v = 0;
        FEditValue = LeDinheiro(Value.toString(), v) ? v : 0.0;
    } else {
        FEditValue = Value.toDouble();
    }
    // Display, then colour, then notify: OnChange handlers see the new text and colour.
    Exibe();
    DoEditValueChanged();
    if (OnChange) OnChange(this);
}

void TcxMoedaEdit::SetText(const QString& Value) {
    // Any text that does not read as money, the empty text included, leaves v at 0, so the value
    // is never null here.
    QVariant texto = Value;
    QString erro;
    bool invalido = false;
    FProperties->ValidateDisplayValue(texto, erro, invalido);
    double v = 0;
    if (!invalido) LeDinheiro(Value, v);
    SetEditValue(v);
}

void TcxMoedaEdit::Exibe() {
    QVariant texto;
    // hasFocus is passed on, but PrepareDisplayValue does not use it.
    FProperties->PrepareDisplayValue(FEditValue, texto, hasFocus());
    // The base setText does not emit textEdited, so the redisplay does not call Exibe again.
    QLineEdit::setText(texto.toString());
}

void TcxMoedaEdit::DoEditValueChanged() {
    if (!NegativoVermelho) return;
    QPalette cores = palette();
    // A value that is not negative is set to black, not to the palette's earlier colour.
    cores.setColor(QPalette::Text, Value() < 0 ? Qt::red : Qt::black);
    setPalette(cores);
}

void TcxMoedaEdit::CursorNoFim() {
    // With the cursor at the end, the next digit goes in at the cents end.
    setCursorPosition(int(text().size()));
}

void TcxMoedaEdit::EscreveNaLigacao() {
    // Nothing is written without a binder and a field name.
    if (!TabelaORM || NomeCampo.isEmpty()) return;
    // "Tabela" is read at each write, so the value goes to the table object the binder holds at
    // that moment.
    QObject* tabela = TabelaORM->property("Tabela").value<QObject*>();
    if (!tabela) return;
    const QMetaObject* mo = tabela->metaObject();
    const int i = mo->indexOfProperty(NomeCampo.toUtf8().constData());
    if (i < 0) return;
    const QMetaProperty p = mo->property(i);
    // As the binder saves the edit: a text property takes the text without thousands signs.
    const QVariant valor = p.metaType().id() == QMetaType::QString ? QVariant(QString(text()).remove(QLatin1Char('.')))
                                                                    : QVariant(Value());
    p.write(tabela, valor);
}

void TcxMoedaEdit::keyPressEvent(QKeyEvent* event) {
    const int k = event->key();
    // Delete sets the whole value to 0 rather than deleting a character. It returns even when
    // read-only, so Delete never reaches QLineEdit.
    if (k == Qt::Key_Delete) {
        if (!FProperties->ReadOnly) {
            SetValue(0);
            EscreveNaLigacao();
            CursorNoFim();
        }
        return;
    }
    QChar c;
    const QString t = event->text();
    // Backspace and Escape carry no printable text, so they are mapped to "\b" and ESC for
    // KeyPress. Ctrl and Alt combinations are left out so shortcuts such as copy fall through.
    if (k == Qt::Key_Backspace)
        c = QLatin1Char('\b');
    else if (k == Qt::Key_Escape)
        c = QChar(0x1b);
    else if (!t.isEmpty() && t.at(0).isPrint() && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        c = t.at(0);
    // Every printable character is taken here, even letters that KeyPress then ignores.
    if (!c.isNull()) {
        KeyPress(c);
        return;
    }
    // Moving, selecting, copying and Enter keep their meaning; other ways of changing the text do nothing.
    for (const QKeySequence::StandardKey s :
         {QKeySequence::Paste, QKeySequence::Cut, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::DeleteEndOfLine, QKeySequence::DeleteEndOfWord, QKeySequence::DeleteStartOfWord,
          QKeySequence::DeleteCompleteLine})
        if (event->matches(s)) return;
    // What is left (arrows, Home, selecting, copying, Enter) keeps QLineEdit's handling.
    QLineEdit::keyPressEvent(event);
}

void TcxMoedaEdit::KeyPress(QChar Key) {
    const bool digito = Key >= QLatin1Char('0') && Key <= QLatin1Char('9');
    const bool apaga = Key == QLatin1Char('\b');
    // When read-only, every character is dropped, the calculator keys too.
    if (FProperties->ReadOnly) return;
    if (apaga || digito || Key == QLatin1Char('.')) {
        // A digit typed while the whole text is selected starts over from 0: with "12,34"
        // selected, typing 5 gives 0,05.
        if (digito && selectionStart() == 0 && selectedText().size() == text().size()) {
            SetValue(0);
            EscreveNaLigacao();
            CursorNoFim();
        }
        // Apart from Backspace, a key is ignored once the text is longer than 22 characters with
        // the symbol or 19 without.
        if (text().size() <= (FMostrarSimboloMoeda ? 22 : 19) || apaga) {
            // The digits shift in at the cents end: reversed, "," after the first two, reversed back.
            QString s = text().trimmed();
            // The shown text becomes bare digits with an optional leading "-"; "." is taken as the
            // thousands sign and "," as the decimal sign.
            s.remove(QLatin1Char('.'))
                .remove(QStringLiteral("R$ "))
                .remove(QLatin1Char(','))
                .remove(QLatin1Char(')'))
                .replace(QLatin1Char('('), QLatin1Char('-'));
            // Digit trace: "1,23" and then 4 gives "1234", reversed "4321", then "43,21", reversed
            // "12,34", read as 12.34 when "," is the settings' decimal sign.
            if (digito) s += Key;
            // Backspace trace: "12,34" gives "1234", cut to "123", reversed "321", then "32,1",
            // back to "1,23".
            if (apaga) s.chop(1);
            std::reverse(s.begin(), s.end());
            // One digit is padded to two: "5" becomes "50", then "50,", reversed ",05", which is
            // 0.05.
            if (s.size() == 1) s += QLatin1Char('0');
            if (s.size() >= 2)
                s.insert(2, QLatin1Char(','));
            else
                s += QLatin1Char(',');
            std::reverse(s.begin(), s.end());
            double v = 0;
            // Nothing left to read (an empty edit) counts as 0.
            if (!rtl::TryStrToFloat(s, v)) v = 0;
            // "." adds no digit; it rereads the value and negates it. On "-12,34" the "-" survives
            // the reversals, so a second "." gives 12.34 again. Without AceitaNegativo the value
            // is only read again.
            if (Key == QLatin1Char('.') && AceitaNegativo) v = -v;
            SetValue(v);
            EscreveNaLigacao();
            CursorNoFim();
        }
    } else if (QStringLiteral("*+-/").contains(Key)) {
        // The operator is handed to the calculator as its first key.
        DropDown(Key);
    } else if (Key == QChar(0x1b)) {
        SetValue(0);
        EscreveNaLigacao();
        CursorNoFim();
    }
}

void TcxMoedaEdit::DropDown(QChar Key) {
    // A read-only edit never opens the calculator.
    if (FProperties->ReadOnly) return;
    // The popup is created once and kept, so Fechado is connected only once.
    if (!FCalculadora) {
        FCalculadora = new TCalculadoraPopup(this);
        connect(FCalculadora, &TCalculadoraPopup::Fechado, this, [this](bool aceito) { CalculadoraFechada(aceito); });
    }
    // QuickClose is copied at each drop-down, so later changes to Properties take effect.
    FCalculadora->Calculadora->QuickClose = FProperties->QuickClose;
    FCalculadora->Mostra(this, Value(), Key);
}

bool TcxMoedaEdit::DroppedDown() const {
    // False before the first drop-down.
    return FCalculadora && FCalculadora->Aberto();
}

void TcxMoedaEdit::CalculadoraFechada(bool Aceito) {
    if (Aceito) {
        // An accepted result is shown as the calculator's display text; the error text gives a
        // value of 0.
        QLineEdit::setText(FCalculadora->Calculadora->Display());
        FEditValue = text() == TCalculadora::TextoErro ? 0.0 : FCalculadora->Calculadora->Value();
    }
    // SetValue then reformats the text with the display format. It also runs when the calculator
    // is declined, so OnChange fires then too, with the value unchanged.
    if (!FEditValue.isNull()) SetValue(FEditValue.toDouble());
    // With negatives refused, a negative result is flipped: 5 - 8 gives 3.
    if (Value() < 0 && !AceitaNegativo) SetValue(-Value());
    // With AutoSelect the whole text is selected, so the next digit starts over from 0.
    if (FProperties->AutoSelect)
        selectAll();
    else
        CursorNoFim();
}
