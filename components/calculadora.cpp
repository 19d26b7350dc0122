/*
 * A four-function calculator widget and two hosts for it. The widget keeps the display text, an
 * accumulator, the pending operator, a flag saying the next digit starts a new number, and an
 * error flag; Tecla is the single entry for on-screen buttons and keyboard keys, and Operacao and
 * Calcula fold the display into the accumulator. TCalculadoraDialogo runs it modally with OK and
 * Cancel, while TCalculadoraPopup places it under a widget. Both hosts listen to Concluido, and
 * the popup turns every hide, including a click elsewhere, into one Fechado signal.
 */
#include "components/calculadora.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <cmath>

#include "platform/rtl/sysutils.h"
#include "session/textos_componentes.h"

namespace {

// Only digits are counted, not the sign or decimal separator, so a sixteenth digit typed onto a
// number is dropped.
constexpr int kMaxDigitos = 15; // what a double holds reliably

// The object name, the UTF-8 caption, the character handed to Tecla, and the grid cell; rows are
// shifted down one below the display.
struct Botao {
    const char* nome;
    const char* legenda;
    char tecla;
    int linha, coluna;
};

// The keypad, row by row.
constexpr Botao kBotoes[] = {
    {"btnLimpa", "C", 'C', 0, 0},         {"btnApaga", "\u2190", '\b', 0, 1},
    {"btnSinal", "\u00b1", 'S', 0, 2},    {"btnPercentual", "%", '%', 0, 3},
    {"btn7", "7", '7', 1, 0},             {"btn8", "8", '8', 1, 1},
    {"btn9", "9", '9', 1, 2},             {"btnDivisao", "\u00f7", '/', 1, 3},
    {"btn4", "4", '4', 2, 0},             {"btn5", "5", '5', 2, 1},
    {"btn6", "6", '6', 2, 2},             {"btnMultiplicacao", "\u00d7", '*', 2, 3},
    {"btn1", "1", '1', 3, 0},             {"btn2", "2", '2', 3, 1},
    {"btn3", "3", '3', 3, 2},             {"btnSubtracao", "\u2212", '-', 3, 3},
    {"btn0", "0", '0', 4, 0},             {"btnVirgula", ",", ',', 4, 1},
    {"btnIgual", "=", '=', 4, 2},         {"btnSoma", "+", '+', 4, 3},
};

// Counts only digit characters, so "-12,5" gives 3.
int ContaDigitos(const QString& s) {
    int n = 0;
    for (const QChar c : s)
        if (c.isDigit()) ++n;
    return n;
}

} // namespace

// This text is stored in display_, so Atual checks erro_ first instead of parsing it.
const QString TCalculadora::TextoErro = QStringLiteral("Error");

// The "0" keeps the integer digit and each "#" adds a decimal only when it is not a trailing zero,
// so 2.50 yields 2, the decimal sign and 5.
QString TextoDoNumero(double v) {
    return rtl::FormatFloat(QStringLiteral("0.##############"), v);
}

TCalculadora::TCalculadora(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Calculadora"));
    setFocusPolicy(Qt::StrongFocus);
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(4, 4, 4, 4);
    grade->setSpacing(3);
    visor_ = new QLabel(display_, this);
    visor_->setObjectName(QStringLiteral("lblVisor"));
    visor_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    visor_->setFrameShape(QFrame::Panel);
    visor_->setFrameShadow(QFrame::Sunken);
    visor_->setMinimumHeight(26);
    QFont f = visor_->font();
    f.setPointSize(f.pointSize() + 2);
    visor_->setFont(f);
    grade->addWidget(visor_, 0, 0, 1, 4);
    // Buttons never take the focus, so the calculator (StrongFocus) keeps receiving keys in
    // keyPressEvent.
    for (const Botao& b : kBotoes) {
        auto* botao = new QPushButton(QString::fromUtf8(b.legenda), this);
        botao->setObjectName(QLatin1String(b.nome));
        botao->setFocusPolicy(Qt::NoFocus);
        botao->setFixedSize(36, 28);
        const QChar tecla = QLatin1Char(b.tecla);
        connect(botao, &QPushButton::clicked, this, [this, tecla] {
            Tecla(tecla);
            // "=" is computed first, so the value handed over with QuickClose already includes the
            // pending operation.
            if (tecla == QLatin1Char('=') && QuickClose) emit Concluido(true);
        });
        // Row 0 holds the display spanning all four columns.
        grade->addWidget(botao, b.linha + 1, b.coluna);
    }
}

double TCalculadora::Atual() const {
    // StrToFloatDef falls back to 0 when the display cannot be parsed.
    return erro_ ? 0 : rtl::StrToFloatDef(display_, 0);
}

double TCalculadora::Value() const {
    return Atual();
}

void TCalculadora::Mostra(double v) {
    // NaN from a division by zero or infinity from an overflow enters the error state; only
    // SetValue clears erro_ again.
    if (!std::isfinite(v)) {
        erro_ = true;
        display_ = TextoErro;
    } else {
        display_ = rtl::FloatToStr(v);
    }
    visor_->setText(display_);
}

void TCalculadora::SetValue(double v) {
    // Resets every piece of state, so the next digit replaces the shown value and no earlier
    // operation is applied.
    erro_ = false;
    acumulador_ = 0;
    operacao_ = QChar();
    novoNumero_ = true;
    Mostra(v);
}

void TCalculadora::Calcula() {
    const double b = Atual();
    // A null operator gives 0 and falls to the default branch, which just loads the display into
    // the accumulator.
    const char op = char(operacao_.unicode());
    // Checked before the switch, so the accumulator is left untouched and only the error is shown.
    if (op == '/' && b == 0) {
        Mostra(NAN);
        return;
    }
    switch (op) {
    // With accumulator 2, '+' pending and display 3, the accumulator becomes 5 and is shown.
    case '+': acumulador_ += b; break;
    case '-': acumulador_ -= b; break;
    case '*': acumulador_ *= b; break;
    case '/': acumulador_ /= b; break;
    default: acumulador_ = b; break;
    }
    Mostra(acumulador_);
}

// Chained operations work out the pending one first: 2 + 3 * shows 5.
void TCalculadora::Operacao(QChar op) {
    // An operator pressed right after another only replaces it: 2 + * 3 = gives 6, since
    // novoNumero_ is still true at "*". With no pending operator, the display becomes the first
    // operand.
    if (!operacao_.isNull() && !novoNumero_)
        Calcula();
    else if (operacao_.isNull())
        acumulador_ = Atual();
    operacao_ = op;
    novoNumero_ = true;
}

void TCalculadora::Tecla(QChar c) {
    // Clear is handled before the error check because it is the only key that leaves the error
    // state.
    if (c == QLatin1Char('C')) {
        SetValue(0);
        return;
    }
    if (erro_) return;
    const char k = char(c.unicode());
    if (c.isDigit()) {
        // Replacing a lone "0" keeps leading zeros from piling up.
        if (novoNumero_ || display_ == QLatin1String("0")) {
            display_ = QString(c);
            novoNumero_ = false;
        } else if (ContaDigitos(display_) < kMaxDigitos) {
            display_ += c;
        }
    } else if (k == ',' || k == '.') {
        // A separator on a fresh number starts it as "0", so ",5" shows 0,5. Both ',' and '.'
        // insert the runtime's decimal sign, and only once.
        if (novoNumero_) {
            display_ = QStringLiteral("0");
            novoNumero_ = false;
        }
        if (!display_.contains(rtl::FormatSettings().DecimalSeparator)) display_ += rtl::FormatSettings().DecimalSeparator;
    } else if (k == '\b') {
        // A shown result cannot be edited; backspace on "-5" leaves "-", which becomes "0".
        if (novoNumero_) return;
        display_.chop(1);
        if (display_.isEmpty() || display_ == QLatin1String("-")) display_ = QStringLiteral("0");
    } else if (k == 'S') {
        // Toggles a leading minus; "0" is never signed. novoNumero_ is unchanged, so negating a
        // result still lets the next digit replace it.
        if (display_.startsWith(QLatin1Char('-')))
            display_.remove(0, 1);
        else if (display_ != QLatin1String("0"))
            display_.prepend(QLatin1Char('-'));
    } else if (k == '+' || k == '-' || k == '*' || k == '/') {
        // Operacao updates the display itself, through Mostra, when it computes.
        Operacao(c);
        return;
    } else if (k == '%') {
        // With + or - the percent is of the first number (200 + 10 % gives 20); otherwise a hundredth.
        const bool deSoma = operacao_ == QLatin1Char('+') || operacao_ == QLatin1Char('-');
        // Then "=" adds the 20 to give 220. With "*" the display becomes a hundredth of itself: 50
        // * 10 % shows 0,1 and "=" gives 5.
        Mostra(deSoma ? acumulador_ * Atual() / 100 : Atual() / 100);
        novoNumero_ = true;
        return;
    } else if (k == '=') {
        // The operator is cleared, so pressing "=" again changes nothing.
        if (!operacao_.isNull()) Calcula();
        operacao_ = QChar();
        novoNumero_ = true;
        return;
    } else {
        return;
    }
    // Only the editing keys above reach here, having changed display_ directly.
    visor_->setText(display_);
}

void TCalculadora::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter computes and closes with the value whether or not QuickClose is set.
        Tecla(QLatin1Char('='));
        emit Concluido(true);
        return;
    case Qt::Key_Escape:
        emit Concluido(false);
        return;
    case Qt::Key_Backspace:
        Tecla(QLatin1Char('\b'));
        return;
    case Qt::Key_Delete:
        Tecla(QLatin1Char('C'));
        return;
    default:
        break;
    }
    const QString t = event->text();
    // 'C' and 'S' are not in the list, so typed letters neither clear nor change the sign; other
    // keys go to QWidget.
    if (t.size() == 1 && QStringLiteral("0123456789,.+-*/%=").contains(t.at(0))) {
        Tecla(t.at(0));
        return;
    }
    QWidget::keyPressEvent(event);
}

// --- the modal dialog ------------------------------------------------------------------------------------------

TCalculadoraDialogo::TCalculadoraDialogo(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("TCalculadoraDialogo"));
    setWindowTitle(TextoComponente(QStringLiteral("Calculator")));
    auto* l = new QVBoxLayout(this);
    Calculadora = new TCalculadora(this);
    l->addWidget(Calculadora);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    btnOK = new QPushButton(TextoComponente(QStringLiteral("OK")), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancelar = new QPushButton(TextoComponente(QStringLiteral("Cancel")), this);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    // With no focus and no auto-default, Enter is not taken by a button and reaches the
    // calculator's keyPressEvent.
    for (QPushButton* b : {btnOK, btnCancelar}) {
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        botoes->addWidget(b);
    }
    l->addLayout(botoes);
    connect(btnOK, &QPushButton::clicked, this, [this] {
        // The pending operation is applied first, so Value returns the finished result.
        Calculadora->Tecla(QLatin1Char('='));
        accept();
    });
    connect(btnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    // Enter and Escape inside the calculator accept or reject the dialog.
    connect(Calculadora, &TCalculadora::Concluido, this, [this](bool aceito) { aceito ? accept() : reject(); });
    setFixedSize(sizeHint());
}

bool TCalculadoraDialogo::Execute(double valor) {
    // Focus goes to the calculator so typing works at once; exec blocks until the dialog closes.
    Calculadora->SetValue(valor);
    Calculadora->setFocus();
    return exec() == QDialog::Accepted;
}

// --- the drop-down ---------------------------------------------------------------------------------------------

TCalculadoraPopup::TCalculadoraPopup(QWidget* owner) : QFrame(owner, Qt::Popup) {
    setObjectName(QStringLiteral("TCalculadoraPopup"));
    setFrameShape(QFrame::Box);
    setWindowTitle(TextoComponente(QStringLiteral("Calculator")));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    Calculadora = new TCalculadora(this);
    l->addWidget(Calculadora);
    // Focus given to the frame is forwarded to the calculator, which handles the keys.
    setFocusProxy(Calculadora);
    connect(Calculadora, &TCalculadora::Concluido, this, [this](bool aceito) { Fecha(aceito); });
}

void TCalculadoraPopup::Mostra(QWidget* abaixoDe, double valor, QChar tecla) {
    Calculadora->SetValue(valor);
    // The key that opened the drop-down becomes its first key, so typing 5 starts a new number
    // instead of editing valor.
    if (!tecla.isNull()) Calculadora->Tecla(tecla);
    // Sizing first makes height() and width() right for the placement below.
    adjustSize();
    QPoint canto = abaixoDe->mapToGlobal(QPoint(0, abaixoDe->height()));
    if (const QScreen* tela = abaixoDe->screen()) {
        const QRect area = tela->availableGeometry();
        // When the drop-down would pass the screen's bottom, it opens above abaixoDe instead.
        if (canto.y() + height() > area.bottom()) canto.setY(abaixoDe->mapToGlobal(QPoint(0, 0)).y() - height());
        // Clamps the left edge inside the screen; qMax keeps the upper bound at least the lower
        // one when the frame is wider than the area.
        canto.setX(qBound(area.left(), canto.x(), qMax(area.left(), area.right() - width())));
    }
    move(canto);
    // Set before show so the coming hideEvent reports this opening, not taken unless Fecha says
    // otherwise.
    aberto_ = true;
    aceito_ = false;
    show();
    Calculadora->setFocus(Qt::PopupFocusReason);
}

void TCalculadoraPopup::Fecha(bool aceito) {
    // Stored before hide() because hideEvent reads it.
    aceito_ = aceito;
    hide();
}

// Every way of closing (a click elsewhere too) ends here, once.
void TCalculadoraPopup::hideEvent(QHideEvent* event) {
    QFrame::hideEvent(event);
    // aberto_ makes a second hide emit nothing. Both flags are cleared before the emit, so a
    // handler calling Mostra again starts a fresh opening.
    if (!aberto_) return;
    aberto_ = false;
    const bool aceito = aceito_;
    aceito_ = false;
    emit Fechado(aceito);
}
