/*
 * A numeric edit bound to a field through a field data link, with a mask (FMascaraEdicao) and
 * typing rules. DataChange shows the field: its display text when the control is unfocused, and
 * its raw AsString while focused on an editable field. Text set by code goes through
 * MostraSemEventos so that Change ignores it. keyPressEvent filters characters and puts the record
 * into edit mode; Change then marks the text modified and applies RegrasDeDigitacao. On leaving,
 * UpdateRecord writes the text into the field. A refused value is reported and the focus is taken
 * back; otherwise the field is shown again and DoExit reformats the text through the mask.
 */
#include "components/db_edit_numero.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QTimer>
#include <algorithm>

#include "components/calculadora.h"
#include "components/data_source.h"
#include "components/edit_numero.h"
#include "platform/data/dataset.h"
#include "platform/data/field.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace mn = mascara_numero;

namespace {

QString SemPontos(QString t) {
    // Drops every '.', so "1.234" becomes "1234".
    return t.remove(QLatin1Char('.'));
}

bool EhDigito(QChar c) {
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// A key that changes the text: a character, Backspace, Delete, paste or cut.
bool AlteraTexto(const QKeyEvent* e) {
    const QString t = e->text();
    // Any printable character counts here; keyPressEvent then filters it through CaractereValido.
    return (!t.isEmpty() && t.at(0).isPrint()) || e->key() == Qt::Key_Backspace || e->key() == Qt::Key_Delete ||
           e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut);
}

} // namespace

TDBEditNumero::TDBEditNumero(QWidget* AOwner) : QLineEdit(AOwner), FDataLink(new TFieldDataLink(this)) {
    FDataLink->OnDataChange = [this] { DataChange(); };
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
}

TDBEditNumero::~TDBEditNumero() {
    // The callback and the textChanged connection are dropped first, so neither DataChange nor
    // Change runs while the widget is being destroyed.
    FDataLink->OnDataChange = nullptr;
    disconnect(this, &QLineEdit::textChanged, this, nullptr);
}

// --- the field ------------------------------------------------------------------------------------------------

bool TDBEditNumero::CampoNumerico() const {
    const dal::TField* f = Field();
    return f && dal::IsNumericType(f->DataType);
}

bool TDBEditNumero::PodeModificar() const {
    const dal::TField* f = Field();
    // CampoNumerico is checked first, so f is never null when its members are read.
    return CampoNumerico() && !f->ReadOnly && f->DataSet()->CanModify();
}

void TDBEditNumero::MostraSemEventos(const QString& texto) {
    // sem_eventos returns to its former value afterwards, so a nested call keeps an outer
    // suppression.
    const QScopedValueRollback<bool> semEventos(sem_eventos, true);
    setText(texto);
}

void TDBEditNumero::DataChange() {
    dal::TField* f = Field();
    // What is being typed (not yet written) is kept while the record stays in edit mode.
    if (FFocused && FModified && FDataLink->Editing()) return;
    if (!f) {
        // Without a field the text is emptied only when a data source is set; with no data source
        // at all the text stays.
        if (DataSource()) MostraSemEventos(QString());
        return;
    }
    // Numbers stand to the right, as the field aligns them.
    setAlignment((CampoNumerico() ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
    // The mask is put on the field before DisplayText is read below.
    if (CampoNumerico() && !FFocused) f->DisplayFormat = FMascaraEdicao;
    // Focused on an editable field, the raw value is shown for editing; otherwise the formatted
    // text is shown.
    MostraSemEventos(FFocused && PodeModificar() ? f->AsString() : f->DisplayText());
    FModified = false;
}

void TDBEditNumero::Reset() {
    FModified = false;
    // FModified is cleared first so that DataChange replaces the typed text even while the record
    // is in edit mode.
    DataChange();
    selectAll();
}

bool TDBEditNumero::EntraEmEdicao() {
    if (!PodeModificar()) return false;
    try {
        // The link is locked so that entering edit mode does not send a data change back over the
        // text being typed.
        const QScopedValueRollback<bool> trava(FDataLink->Locked, true);
        return FDataLink->Edit();
    } catch (const rtl::Exception& e) {
        // A refusal to enter edit mode is shown, and false makes the caller drop the key or skip
        // the write.
        mn::MostraErro(e);
        return false;
    }
}

void TDBEditNumero::UpdateRecord() {
    // Nothing is written unless the text changed, the field is numeric and the record could enter
    // edit mode.
    if (!FModified || !CampoNumerico() || !EntraEmEdicao()) return;
    const QScopedValueRollback<bool> trava(FDataLink->Locked, true);
    // SetAsString may throw; FModified then stays true, and focusOutEvent catches the error.
    Field()->SetAsString(text());
    FModified = false;
}

// --- typing ---------------------------------------------------------------------------------------------------

bool TDBEditNumero::CaractereValido(QChar c) const {
    if (EhDigito(c) || c == QLatin1Char('+') || c == QLatin1Char('-')) return true;
    const dal::TField* f = Field();
    // A field that is not numeric takes any character.
    if (f && !dal::IsNumericType(f->DataType)) return true;
    const bool inteiro = f && (f->DataType == dal::ftSmallint || f->DataType == dal::ftInteger ||
                               f->DataType == dal::ftLargeint);
    // Without a field inteiro is false, so the decimal separator and the exponent letters are
    // taken as well.
    return !inteiro && (c == rtl::FormatSettings().DecimalSeparator || c == QLatin1Char('E') || c == QLatin1Char('e'));
}

// Change handling is enabled again on every way out.
void TDBEditNumero::Change() {
    // Text set through MostraSemEventos, including the calls below, returns here.
    if (sem_eventos) return;
    const QScopedValueRollback<bool> reabilita(sem_eventos, false);
    // While the record is in edit mode points are removed at once, so a pasted "1.000" becomes
    // "1000".
    if (FDataLink->Editing() && text().contains(QLatin1Char('.'))) MostraSemEventos(SemPontos(text()));
    // limpar is set by ChaveNoEstadoNavegacao and empties the text once.
    if (limpar) {
        limpar = false;
        if (!text().isEmpty()) MostraSemEventos(QString());
    }
    // A change while unfocused does not mark the text modified.
    if (!FFocused) {
        if (CampoNumerico()) Field()->DisplayFormat = FMascaraEdicao;
        return;
    }
    if (CampoNumerico()) FModified = true;
    RegrasDeDigitacao();
}

void TDBEditNumero::RegrasDeDigitacao() {
    // A '.' in the mask means it has decimals, so a comma counts as content to keep.
    const bool aceitaVirgula = FMascaraEdicao.contains(QLatin1Char('.'));
    const auto permitido = [&](QChar c) { return EhDigito(c) || (aceitaVirgula && c == QLatin1Char(',')); };
    QString t = text();
    // A minus sign after the first character: refused while the text has anything else to keep.
    if (t.lastIndexOf(QLatin1Char('-')) > 0) {
        // When a digit or comma is present the key is refused through mn::Recusa; otherwise the
        // text is cut to a leading minus or emptied, so "--" becomes "-" and "+-" becomes empty.
        if (std::any_of(t.begin(), t.end(), permitido))
            mn::Recusa(this);
        else
            MostraSemEventos(t.startsWith(QLatin1Char('-')) ? QStringLiteral("-") : QString());
        t = text();
    }
    // The mask's length without points is the most characters the text may hold.
    const QString mascara = SemPontos(FMascaraEdicao);
    if (!mascara.isEmpty()) {
        const mn::Partes p = mn::Divide(FMascaraEdicao);
        const qsizetype decimal = t.indexOf(rtl::FormatSettings().DecimalSeparator);
        if (decimal < 0) {
            // Longer than the whole mask: the last accepted text comes back (a Backspace as well would cut it).
            if (t.size() > mascara.size())
                MostraSemEventos(ult_texto);
            else if (t.size() > p.capacidadeInteira)
                mn::Recusa(this);
        } else {
            // Decimal places beyond capacidadeDecimal are refused, counting at most 20 of them.
            if (t.mid(decimal + 1, 20).size() > p.capacidadeDecimal) mn::Recusa(this);
            // This is decimal > capacidadeInteira: with a capacity of 3, a separator at index 4
            // (four integer digits) is refused.
            if (decimal + 1 > p.capacidadeInteira + 1) mn::Recusa(this);
        }
    }
    // The text that has passed these rules is the one a too-long text falls back to.
    ult_texto = text();
}

// In browse state with the whole text selected: Backspace and Delete clear it; a digit, minus or comma
// replaces it (the record goes into edit mode through a Backspace, then the key comes again).
bool TDBEditNumero::ChaveNoEstadoNavegacao(QKeyEvent* event) {
    if (!CampoNumerico() || FDataLink->Editing() || Field()->ReadOnly) return false;
    if (text().isEmpty() || selectionStart() != 0 || selectedText().size() != text().size()) return false;
    const int k = event->key();
    const bool teclado = event->modifiers() & Qt::KeypadModifier;
    if (k == Qt::Key_Backspace || k == Qt::Key_Delete) {
        // The key goes on to QLineEdit, which deletes the selection, and Change then empties the
        // text through limpar.
        limpar = true;
        FModified = true;
        return false;
    }
    const bool substitui = (!teclado && k >= Qt::Key_0 && k <= Qt::Key_9) ||
                           (teclado && (k == Qt::Key_Minus || k == Qt::Key_Comma || k == Qt::Key_Period)) ||
                           (!teclado && (k == Qt::Key_Minus || k == Qt::Key_Comma));
    if (!substitui) return false;
    limpar = true;
    setText(QString());
    FModified = true;
    Reset();
    mn::Recusa(this);
    // The same key, with its modifiers and text, is posted again and this one is consumed, so it
    // arrives after the steps above.
    QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, k, event->modifiers(), event->text()));
    return true;
}

void TDBEditNumero::keyPressEvent(QKeyEvent* event) {
    // mn::ContaTeclaCtrl gets callbacks for the mask, for the current number (entering edit mode
    // first, reading the text without points, 0 when it is unreadable) and for setting or clearing
    // the text.
    mn::ContaTeclaCtrl(
        this, event->key(), iPvQtdVezesTeclaCtrl, Calculadora, [this] { return FMascaraEdicao; },
        [this] {
            EntraEmEdicao();
            return rtl::StrToFloatDef(SemPontos(text()), 0);
        },
        [this](double v) { setText(TextoDoNumero(v)); }, [this] { setText(QString()); });
    if (ChaveNoEstadoNavegacao(event)) return;
    const bool ligado = CampoNumerico();
    // Escape throws the typed text away and shows the field again.
    if (event->key() == Qt::Key_Escape && ligado) {
        Reset();
        return;
    }
    if (AlteraTexto(event)) {
        const QString t = event->text();
        const bool caractere = !t.isEmpty() && t.at(0).isPrint();
        // The selection is left out because typing replaces it: with FMaxLength 5, a text 5 long
        // and 2 characters selected, a character is still taken.
        const bool cheio = FMaxLength > 0 && text().size() - selectedText().size() >= FMaxLength;
        if (caractere && (!CaractereValido(t.at(0)) || cheio)) return;
        // A bound field whose record cannot enter edit mode drops the key.
        if (ligado && !EntraEmEdicao()) return;
    }
    QLineEdit::keyPressEvent(event);
}

// --- entering and leaving -------------------------------------------------------------------------------------

void TDBEditNumero::DoEnter() {
    // FMaxLength is the mask's length taken before Normaliza changes the mask.
    FMaxLength = int(FMascaraEdicao.size());
    val_entrada = text();
    limpar = false;
    FMascaraEdicao = mn::Normaliza(FMascaraEdicao);
    // While focused, the text shows no points.
    if (!text().isEmpty()) MostraSemEventos(SemPontos(text()));
    ult_texto = text();
}

void TDBEditNumero::DoExit() {
    if (FDataLink->Editing() && text().contains(QLatin1Char('.'))) setText(SemPontos(text()));
    // A field that is not a number is only shown.
    if (FMascaraEdicao.isEmpty() || text().isEmpty() || (Field() && !CampoNumerico())) return;
    // StrToFloat throws on an unreadable text, and focusOutEvent catches the error.
    const double v = rtl::StrToFloat(SemPontos(text()));
    setText(SemPontos(rtl::FormatFloat(FMascaraEdicao, v)));
}

void TDBEditNumero::focusInEvent(QFocusEvent* event) {
    // FFocused is switched before DataChange so that the raw value is shown for editing.
    if (mn::Entrando(dentro_)) {
        if (!FFocused) {
            FFocused = true;
            DataChange();
        }
        DoEnter();
    }
    QLineEdit::focusInEvent(event);
}

void TDBEditNumero::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (!mn::Saindo(event, dentro_)) return;
    // mn::EntregaRecusas runs before the write.
    mn::EntregaRecusas(this);
    try {
        UpdateRecord();
    } catch (const rtl::Exception& e) {
        // The field keeps its value; the control takes the focus back with its text selected.
        sem_eventos = false;
        mn::MostraErro(e);
        QTimer::singleShot(0, this, [this] {
            setFocus();
            selectAll();
        });
        return;
    }
    // FFocused is cleared before DataChange so that the field is shown through its display format.
    FFocused = false;
    DataChange();
    try {
        DoExit();
    } catch (const rtl::Exception& e) {
        // An error from DoExit is only shown, since the field was already written.
        sem_eventos = false;
        mn::MostraErro(e);
    }
}
