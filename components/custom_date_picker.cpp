/*
 * Builds the shared part of the date pickers: an edit, a calendar button and a TDropDown pop-up.
 * An event filter on the edit passes its focus, key and mouse events to the On* handlers with the
 * picker as sender, and reads the text through ParseText on focus loss and Enter. The button
 * toggles FDroppedDown and opens the pop-up on DataPopup; the pop-up's callback clears the flag
 * and calls FechaPopup. Subclasses supply ParseText, DataPopup, FechaPopup and EditDblClick.
 */
#include "components/custom_date_picker.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "components/calendario.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialog_service.h"

TCustomDatePicker::TCustomDatePicker(QWidget* AOwner) : QWidget(AOwner) {
    auto* l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    FEdit = new QLineEdit(this);
    FEdit->setObjectName(QStringLiteral("FEdit"));
    l->addWidget(FEdit, 1);
    FButton = new QToolButton(this);
    FButton->setObjectName(QStringLiteral("FButton"));
    FButton->setFocusPolicy(Qt::NoFocus);
    FButton->setFixedWidth(18);
    // Fixed width, and no height of its own, so the button takes the edit's height.
    FButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
    FButton->setAutoRaise(true);
    l->addWidget(FButton);
    // Focus given to the picker goes to the edit.
    setFocusProxy(FEdit);
    setFocusPolicy(Qt::StrongFocus);
    // As tall as an edit, whatever room the layout offers.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Copies of the picker's font; day names and the selected date are bold.
    DayNameFont = font();
    DayNameFont.setBold(true);
    GrayDateFont = font();
    NormalDateFont = font();
    SelectedDateFont = font();
    SelectedDateFont.setBold(true);

    FCalendario = new TDropDown(this);
    FCalendario->FFechaPopup = [this](QObject*, rtl::TDateTime data) {
        // Cleared before FechaPopup runs, so the subclass already sees the pop-up as closed.
        FDroppedDown = false;
        FechaPopup(data);
    };

    FEdit->installEventFilter(this);
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChange(); });
    connect(FButton, &QToolButton::clicked, this, [this] { ButtonClick(); });
    PintaBotao();
}

TCustomDatePicker::~TCustomDatePicker() {
    // Nothing may reach the picker's handlers while it is being destroyed (the edit loses the focus then).
    FEdit->removeEventFilter(this);
    FEdit->disconnect(this);
    // A hide of the pop-up during destruction then calls nothing.
    FCalendario->FFechaPopup = nullptr;
}

QString TCustomDatePicker::EditText() const {
    return FEdit->displayText();
}

void TCustomDatePicker::SetEditText(const QString& Value) {
    FEdit->setText(Value);
}

QString TCustomDatePicker::TextoDigitado() const {
    QString t = FEdit->displayText();
    // Only a masked edit shows '_' placeholders: "12/__" becomes "12/  ".
    if (!FEdit->inputMask().isEmpty()) t.replace(QLatin1Char('_'), QLatin1Char(' '));
    return t;
}

void TCustomDatePicker::SetMascara(const QString& mascara) {
    FEdit->setInputMask(mascara);
}

void TCustomDatePicker::SetFocus() {
    setFocus();
    if (isEnabled()) FEdit->setFocus();
}

void TCustomDatePicker::Change() {
    if (OnChange) OnChange(this);
}

bool TCustomDatePicker::PedeErroConversao(const QString& texto, rtl::TDateTime& data, bool levanta) {
    // The handler gets levanta by reference, and its final value is returned.
    if (OnDateConvertError) OnDateConvertError(this, texto, data, levanta);
    return levanta;
}

void TCustomDatePicker::ParseTextComAviso() {
    try {
        ParseText();
    } catch (const rtl::Exception& e) {
        // Only rtl::Exception is caught; other exceptions go on to the caller.
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}

void TCustomDatePicker::ButtonClick() {
    if (OnClick) OnClick(this);
    const bool estavaAberto = FDroppedDown;
    FDroppedDown = !FDroppedDown;
    // Opens at the picker's bottom-left corner in screen coordinates; when it was already open,
    // only the flag flips.
    if (!estavaAberto) {
        const QPoint canto = mapToGlobal(QPoint(0, 0));
        FCalendario->Mostra(canto.x(), canto.y() + height(), DataPopup());
    }
}

bool TCustomDatePicker::eventFilter(QObject* watched, QEvent* event) {
    if (watched != FEdit) return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::FocusIn:
        // Focus returning from the pop-up does not fire OnEnter.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason && OnEnter) OnEnter(this);
        break;
    case QEvent::FocusOut:
        // The pop-up taking the focus does not leave the control.
        if (static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason) {
            ParseTextComAviso();
            if (OnExit) OnExit(this);
        }
        break;
    case QEvent::KeyPress: {
        auto* ke = static_cast<QKeyEvent*>(event);
        const bool enter = ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter;
        // Shift+Enter skips reading the text.
        if (enter && !(ke->modifiers() & Qt::ShiftModifier)) ParseTextComAviso();
        int key = ke->key();
        if (OnKeyDown) OnKeyDown(this, key, ke->modifiers());
        // A handler that sets the key to 0 swallows it, so the edit never gets it.
        if (key == 0) return true;
        if (OnKeyPress && !ke->text().isEmpty()) {
            QChar c = ke->text().at(0);
            OnKeyPress(this, c);
            // Setting the character to null swallows the key press in the same way.
            if (c.isNull()) return true;
        }
        break;
    }
    case QEvent::KeyRelease: {
        auto* ke = static_cast<QKeyEvent*>(event);
        // The subclass hook runs before OnKeyUp.
        EditKeyUp(ke->key());
        int key = ke->key();
        if (OnKeyUp) OnKeyUp(this, key, ke->modifiers());
        break;
    }
    case QEvent::MouseButtonDblClick:
        EditDblClick();
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(event);
        const TMouseEvent& h = event->type() == QEvent::MouseButtonPress ? OnMouseDown : OnMouseUp;
        if (h) {
            // Coordinates are mapped from the edit into the picker, as the handlers get the picker
            // as sender.
            const QPoint p = FEdit->mapTo(this, me->position().toPoint());
            h(this, me->button(), me->modifiers(), p.x(), p.y());
        }
        break;
    }
    default:
        break;
    }
    // Events not swallowed above still reach the edit.
    return QWidget::eventFilter(watched, event);
}

// A small calendar leaf on the button, whose whole area is sky blue.
void TCustomDatePicker::PintaBotao() {
    QPalette cores = FButton->palette();
    cores.setColor(QPalette::Window, QColor(0xA6, 0xCA, 0xF0));
    // Both roles are set so the auto-raised button shows the colour over its whole area.
    cores.setColor(QPalette::Button, QColor(0xA6, 0xCA, 0xF0));
    FButton->setPalette(cores);
    FButton->setAutoFillBackground(true);
    QPixmap p(14, 14);
    p.fill(Qt::transparent);
    QPainter g(&p);
    const QRect folha(1, 1, 12, 12);
    g.fillRect(folha, Qt::white);
    g.setPen(Qt::black);
    g.drawRect(folha.adjusted(0, 0, -1, -1));
    // A dark red band three pixels high forms the leaf's header.
    g.fillRect(QRect(folha.left(), folha.top(), folha.width(), 3), Qt::darkRed);
    // A dot every three pixels below the header stands for the days.
    for (int y = folha.top() + 5; y < folha.bottom() - 1; y += 3)
        for (int x = folha.left() + 2; x < folha.right() - 1; x += 3)
            g.drawPoint(x, y);
    g.end();
    FButton->setIcon(QIcon(p));
    FButton->setIconSize(p.size());
}
