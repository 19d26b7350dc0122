/*
 * Provides a right-aligned numeric line edit with an edit mask, together with helpers in
 * mascara_numero that hold its mask arithmetic and focus handling. SetText parses the text and
 * shows it formatted by the mask, keeping FValue in step; SetValue formats a number and then goes
 * through SetText. Each text change reaches Change, which while editing applies typing rules that
 * refuse a character by posting a Backspace press. Entering the edit strips the thousands dots and
 * selects everything; leaving it first delivers any pending Backspace presses, then reformats the
 * text. Pressing Ctrl twice in a row opens a calculator whose result is accepted only up to the
 * mask's largest value. The flags formatando_ and naopassou keep the edit's own text changes from
 * running the typing rules.
 */
#include "components/edit_numero.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>

#include "components/calculadora.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"

namespace mascara_numero {

QString Normaliza(const QString& mascara) {
    // Only these two masks are replaced, by an integer mask of 13 digit places; any other mask is
    // returned as given.
    if (mascara == QLatin1String(",0.##") || mascara == QLatin1String("0")) return QStringLiteral("############0");
    return mascara;
}

namespace {
// The digit places of a mask part: "#,##0" holds 4.
int Capacidade(const QString& parte) {
    return int(parte.count(QLatin1Char('#')) + parte.count(QLatin1Char('0')));
}
} // namespace

Partes Divide(const QString& mascara) {
    Partes p;
    qsizetype corte = mascara.indexOf(QLatin1Char('.'));
    // A "." at position 0 counts as no separator, and ":" is then tried. With neither found at
    // position 1 or later, the whole mask is the integer part.
    if (corte < 1) corte = mascara.indexOf(QLatin1Char(':'));
    if (corte >= 1) {
        p.inteira = mascara.left(corte);
        // At most 10 decimal places are kept. For example, "#,##0.00" splits into "#,##0" (4
        // places) and "00" (2 places).
        p.decimal = mascara.mid(corte + 1, 10);
    } else {
        p.inteira = mascara;
    }
    p.capacidadeInteira = Capacidade(p.inteira);
    p.capacidadeDecimal = Capacidade(p.decimal);
    return p;
}

bool EhNumerico(const QString& texto) {
    QString t = texto.trimmed();
    if (t.isEmpty()) return false;
    // Dots and commas are dropped before the test, and "-" is accepted at any position, so this
    // test alone does not prove the text converts.
    t.remove(QLatin1Char(',')).remove(QLatin1Char('.'));
    for (const QChar c : t)
        if (c != QLatin1Char('-') && !(c >= QLatin1Char('0') && c <= QLatin1Char('9'))) return false;
    return true;
}

// Traced for "#,##0.00": the comma is dropped, giving "###0.00"; the dot becomes a comma, giving
// "###0,00"; every digit place becomes 9, giving "9999,99".
QString MaiorValor(const QString& mascara) {
    QString m = Normaliza(mascara);
    m.remove(QLatin1Char(','));
    m.replace(QLatin1Char('.'), QLatin1Char(','));
    m.replace(QLatin1Char('#'), QLatin1Char('9'));
    m.replace(QLatin1Char('0'), QLatin1Char('9'));
    return m;
}

void ContaTeclaCtrl(QWidget* edit, int tecla, int& vezes, QPointer<TCalculadoraDialogo>& calculadora,
                    const std::function<QString()>& mascara, const std::function<double()>& inicial,
                    const std::function<void(double)>& aceita, const std::function<void()>& limpa) {
    // Any other key restarts the count, so only two Ctrl presses with nothing between them open
    // the calculator.
    if (tecla != Qt::Key_Control) {
        vezes = 0;
        return;
    }
    // No second calculator is opened while one is still up.
    if (++vezes < 2 || calculadora) return;
    // Errors are shown here: nothing may cross the event dispatch.
    try {
        calculadora = new TCalculadoraDialogo(edit);
        if (calculadora->Execute(inicial())) {
            const QString maior = MaiorValor(mascara());
            const double valor = calculadora->Value();
            // With the mask "#,##0.00", the limit is 9999,99: a result of 12000 gets the "Número
            // inválido!" message and the edit is cleared.
            if (EhNumerico(maior) && valor <= rtl::StrToFloat(maior)) {
                aceita(valor);
            } else {
                ui::Dialogs().messageDlg(QStringLiteral("Número inválido!"), ui::MsgType::Error, ui::mbOK);
                limpa();
            }
        }
    } catch (const rtl::Exception& e) {
        limpa();
        MostraErro(e);
    }
    // The calculator is deleted and the count reset both after a normal run and after a caught
    // rtl::Exception.
    delete calculadora.data();
    vezes = 0;
}

void Recusa(QWidget* edit) {
    // The refusal is a posted Backspace press, not a direct edit of the text. It is handled after
    // the current text change has finished, and removes the character before the cursor.
    QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier));
}

void EntregaRecusas(QWidget* edit) {
    // Delivers the Backspace presses still posted to this edit now, so that refused characters are
    // gone before the exit formatting reads the text.
    QCoreApplication::sendPostedEvents(edit, QEvent::KeyPress);
}

// Only the first entry counts; a focus gain while still inside does not run DoEnter again.
bool Entrando(bool& dentro) {
    if (dentro) return false;
    dentro = true;
    return true;
}

bool Saindo(const QFocusEvent* e, bool& dentro) {
    // Losing focus to another window or to a popup is not leaving, so coming back from it does not
    // select the text again.
    if (!dentro || e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return false;
    dentro = false;
    return true;
}

void MostraErro(const rtl::Exception& e) {
    // An EAbort is silent; any other rtl::Exception shows its message.
    if (!dynamic_cast<const rtl::EAbort*>(&e)) ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
}

} // namespace mascara_numero

namespace mn = mascara_numero;

namespace {

// Drops the "." thousands separators so that the text can be converted.
QString SemPontos(QString t) {
    return t.remove(QLatin1Char('.'));
}

} // namespace

TEditNumero::TEditNumero(QWidget* AOwner) : QLineEdit(AOwner) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

TEditNumero::~TEditNumero() {
    // The textChanged link is cut first, so no text change during destruction reaches Change.
    disconnect(this, &QLineEdit::textChanged, this, nullptr);
}

QString TEditNumero::Text() const {
    return text().trimmed();
}

void TEditNumero::MostraFormatado(const QString& texto) {
    // formatando_ is true only during this setText, so Change fires OnChange but skips the typing
    // rules for text the edit wrote itself.
    const QScopedValueRollback<bool> proprio(formatando_, true);
    setText(texto);
}

void TEditNumero::SetText(const QString& Value) {
    FMascaraEdicao = mn::Normaliza(FMascaraEdicao);
    double lido = 0;
    // The dots are dropped only for the conversion; the text shown is the number formatted again
    // by the mask.
    if (!Value.isEmpty() && mn::EhNumerico(Value) && rtl::TryStrToFloat(SemPontos(Value), lido)) {
        FValue = lido;
        MostraFormatado(rtl::FormatFloat(FMascaraEdicao, lido));
        return;
    }
    // Not a number ("12-3" passes the numeric test but does not convert): nothing is kept.
    FValue = 0;
    // With naopassou set, Change returns at once, so clearing the edit fires neither OnChange nor
    // the typing rules.
    const QScopedValueRollback<bool> semRegras(naopassou, true);
    setText(QString());
}

void TEditNumero::SetValue(double Value) {
    FMascaraEdicao = mn::Normaliza(FMascaraEdicao);
    FValue = Value;
    // FValue is set again from the formatted text, so it ends as the value that text reads back.
    SetText(rtl::FormatFloat(FMascaraEdicao, Value));
}

double TEditNumero::ValorFloat() const {
    QString t = SemPontos(Text());
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    // Only the first comma becomes the decimal point, then the text is read with invariant
    // settings. "1.234,56" becomes "1234,56", then "1234.56", which is 1234.56; text that does not
    // convert gives 0.
    if (virgula >= 0) t[virgula] = QLatin1Char('.');
    double v = 0;
    return rtl::TryStrToFloat(t, v, rtl::InvariantFormatSettings()) ? v : 0;
}

void TEditNumero::Change() {
    if (naopassou) return;
    if (OnChange) OnChange(this);
    // The typing rules run only while the user is editing. They do not run while leaving, or while
    // the edit writes its own formatted text.
    if (editando && !saindo && !formatando_) RegrasDeDigitacao();
}

void TEditNumero::RegrasDeDigitacao() {
    const QString t = text();
    const bool aceitaVirgula = FMascaraEdicao.contains(QLatin1Char('.'));
    // A minus sign only leads: one typed later is taken back.
    if (t.lastIndexOf(QLatin1Char('-')) > 0) {
        SetText(t.left(t.size() - 1));
        return;
    }
    for (const QChar c : t) {
        // A comma is allowed only when the mask has a decimal part, that is, when it contains ".".
        const bool permitido = c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
                               (aceitaVirgula && c == QLatin1Char(','));
        if (!permitido) {
            mn::Recusa(this);
            return;
        }
    }
    if (FMascaraEdicao.isEmpty()) return;
    const mn::Partes p = mn::Divide(FMascaraEdicao);
    const qsizetype virgula = t.indexOf(QLatin1Char(','));
    if (virgula < 0) {
        // Without a comma, the whole text, a leading minus included, must fit the integer places.
        // With "#,##0.00", "12345" is refused.
        if (t.size() > p.capacidadeInteira) mn::Recusa(this);
        return;
    }
    // Both the decimal places and the integer places before the comma are checked, each against
    // its own capacity.
    if (t.mid(virgula + 1, 20).size() > p.capacidadeDecimal) mn::Recusa(this);
    if (virgula + 1 > p.capacidadeInteira + 1) mn::Recusa(this);
}

void TEditNumero::DoEnter() {
    editando = true;
    saindo = false;
    FMascaraEdicao = mn::Normaliza(FMascaraEdicao);
    // The thousands dots are removed for editing, and the text is parsed again, so FValue follows
    // what is shown.
    SetText(SemPontos(text()));
    selectAll();
}

void TEditNumero::DoExit() {
    saindo = true;
    editando = false;
    const QString t = Text();
    // A mask containing ":", an empty mask or an empty text skips the reformatting; then only
    // FValue is updated.
    if (!FMascaraEdicao.isEmpty() && !t.isEmpty() && !FMascaraEdicao.contains(QLatin1Char(':'))) {
        double v = 0;
        // Formatted with the Brazilian signs whatever the session's settings are.
        if (rtl::TryStrToFloat(SemPontos(t), v))
            SetText(rtl::FormatFloat(FMascaraEdicao, v, rtl::TFormatSettings()));
        else
            SetText(QString());
        return;
    }
    // The text stays as typed; Value follows it.
    FValue = ValorFloat();
}

void TEditNumero::focusInEvent(QFocusEvent* event) {
    // The base handling runs first, so the selectAll in DoEnter is applied after the edit has
    // taken focus.
    QLineEdit::focusInEvent(event);
    if (mn::Entrando(dentro_)) DoEnter();
}

void TEditNumero::focusOutEvent(QFocusEvent* event) {
    if (mn::Saindo(event, dentro_)) {
        // Pending refusals are applied before DoExit reads and formats the text.
        mn::EntregaRecusas(this);
        DoExit();
    }
    QLineEdit::focusOutEvent(event);
}

void TEditNumero::keyPressEvent(QKeyEvent* event) {
    // Ctrl presses are counted before the base handling, and every key, Ctrl included, still
    // reaches QLineEdit.
    mn::ContaTeclaCtrl(
        this, event->key(), iPvQtdVezesTeclaCtrl, Calculadora, [this] { return FMascaraEdicao; },
        [this] { return ValorFloat(); }, [this](double v) { SetValue(v); }, [this] { SetText(QString()); });
    QLineEdit::keyPressEvent(event);
}
