#pragma once

#include <QWidget>
#include <functional>

#include "platform/rtl/date_time.h"

class QCalendarWidget;

// The pop-up of the date pickers: a borderless window holding a month calendar. When it loses activation
// (a click elsewhere, or a double click on a day) it closes and hands the calendar's date to FFechaPopup.
class TDropDown : public QWidget {
    Q_OBJECT
public:
    explicit TDropDown(QWidget* AOwner = nullptr);

    // Shows the calendar on Data (today when 0 or less) at the screen position (X, Y), sized to the calendar
    // plus one pixel of border each way.
    void Mostra(int X, int Y, rtl::TDateTime Data);
    // A double click on the days closes the pop-up (handing the date back); one on the header does nothing.
    void CalendarioDblClick(const QPoint& posicaoNoCalendario);
    // Losing activation: the date goes to FFechaPopup and the pop-up closes.
    void FormDeactivate();

    rtl::TDateTime Data() const;

    QCalendarWidget* Calendario;
    std::function<void(QObject* Sender, rtl::TDateTime Data)> FFechaPopup;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool aberto_ = false;
};
