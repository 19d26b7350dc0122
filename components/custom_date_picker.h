#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <functional>

#include "platform/rtl/date_time.h"

class QLineEdit;
class QToolButton;
class TDropDown;

// What the two date pickers share: a masked edit with a small calendar button on its right, the pop-up
// calendar, the stored colours and fonts, and the events of the inner controls passed on with the picker as
// sender. Leaving the control, or Enter without Shift in the edit, reads the typed text (ParseText); a text
// that must raise its conversion error is shown through the dialog service, as the application's default
// error handler would.
class TCustomDatePicker : public QWidget {
    Q_OBJECT
public:
    using TNotifyEvent = std::function<void(QObject* Sender)>;
    using TKeyEvent = std::function<void(QObject* Sender, int& Key, Qt::KeyboardModifiers Shift)>;
    using TKeyPressEvent = std::function<void(QObject* Sender, QChar& Key)>;
    using TMouseEvent =
        std::function<void(QObject* Sender, Qt::MouseButton Button, Qt::KeyboardModifiers Shift, int X, int Y)>;
    // A typed text that is not a date: the handler may change Date and RaiseException.
    using TDateConvertErrorEvent =
        std::function<void(QObject* Sender, const QString& DateString, rtl::TDateTime& Date, bool& RaiseException)>;

    explicit TCustomDatePicker(QWidget* AOwner = nullptr);
    ~TCustomDatePicker() override;

    // The edit's raw text (blanks shown as "_"), read and written unchanged.
    QString EditText() const;
    void SetEditText(const QString& Value);

    // The control's focus, then the inner edit's when enabled.
    virtual void SetFocus();
    // Fires OnChange.
    virtual void Change();
    // Reads the edit's text into the date (on leaving the control and on Enter); may raise the conversion error.
    virtual void ParseText() = 0;

    // --- stored only ---
    QColor HeaderColor = Qt::darkBlue, CalendarColor = Qt::white, FooterColor = QColor(192, 192, 192),
           TodayColor = Qt::red;
    QFont DayNameFont, GrayDateFont, NormalDateFont, SelectedDateFont;
    void SetDayNameFont(const QFont& f) { DayNameFont = f; }
    void SetGrayDateFont(const QFont& f) { GrayDateFont = f; }
    void SetNormalDateFont(const QFont& f) { NormalDateFont = f; }
    void SetSelectedDateFont(const QFont& f) { SelectedDateFont = f; }
    QString TodayCaption = QStringLiteral("\"Hoje: \"d \" de \" mmmm, yyy");

    // --- events ---
    TNotifyEvent OnChange, OnEnter, OnExit, OnClick;
    TDateConvertErrorEvent OnDateConvertError;
    TKeyEvent OnKeyDown, OnKeyUp;
    TKeyPressEvent OnKeyPress;
    TMouseEvent OnMouseDown, OnMouseUp;

    // --- parts ---
    QLineEdit* FEdit;
    QToolButton* FButton;
    TDropDown* FCalendario;
    bool DroppedDown() const { return FDroppedDown; }

protected:
    // The edit's text as the runtime's masked edit gives it: unfilled positions as blanks.
    QString TextoDigitado() const;
    void SetMascara(const QString& mascara);
    // The date the pop-up opens on, and what it hands back.
    virtual rtl::TDateTime DataPopup() const = 0;
    virtual void FechaPopup(rtl::TDateTime Data) = 0;
    // Double click on the edit.
    virtual void EditDblClick() = 0;
    // A key released in the edit (before OnKeyUp).
    virtual void EditKeyUp(int Key) {}
    // The edit's text changed (by typing or by the program).
    virtual void EditChange() { Change(); }
    // A typed text that is not a date: OnDateConvertError may change the date and whether the error is raised
    // (starting from levanta); true when it must be raised.
    bool PedeErroConversao(const QString& texto, rtl::TDateTime& data, bool levanta);
    // ParseText, with a raised error shown as the default error handler would.
    void ParseTextComAviso();

    void ButtonClick();
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PintaBotao();
    bool FDroppedDown = false;
};
