/*
 * A borderless pop-up holding a QCalendarWidget on a black background, so the one-pixel layout
 * margin shows as a frame. Double clicks on the day grid close it, and hideEvent calls
 * FormDeactivate, which hands the selected date to FFechaPopup once per opening, guarded by
 * aberto_.
 */
#include "components/calendario.h"

#include <QCalendarWidget>
#include <QMouseEvent>
#include <QTableView>
#include <QVBoxLayout>

TDropDown::TDropDown(QWidget* AOwner) : QWidget(AOwner, Qt::Popup | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("TDropDown"));
    setWindowTitle(QStringLiteral("Selecione uma data"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    setPalette(p);
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(1, 1, 1, 1);
    // The window follows the calendar's size; the earlier resize is only a start.
    l->setSizeConstraint(QLayout::SetFixedSize);
    Calendario = new QCalendarWidget(this);
    Calendario->setObjectName(QStringLiteral("Calendario"));
    Calendario->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    Calendario->setAutoFillBackground(true);
    l->addWidget(Calendario);
    // Double clicks reach the day grid's viewport; those on the navigation bar never get there.
    if (auto* dias = Calendario->findChild<QTableView*>()) dias->viewport()->installEventFilter(this);
    resize(162, 153);
}

void TDropDown::Mostra(int X, int Y, rtl::TDateTime Data) {
    // Zero or a negative date opens on today.
    if (Data <= 0) Data = rtl::Date();
    Calendario->setSelectedDate(rtl::ToQDate(Data));
    move(X, Y);
    // Set before show so the hide that ends this opening reaches FFechaPopup.
    aberto_ = true;
    show();
    adjustSize();
}

rtl::TDateTime TDropDown::Data() const {
    return rtl::FromQDate(Calendario->selectedDate());
}

void TDropDown::CalendarioDblClick(const QPoint& posicaoNoCalendario) {
    auto* dias = Calendario->findChild<QTableView*>();
    if (!dias) return;
    // indexAt expects viewport coordinates, so the point is mapped back from the calendar.
    const QPoint naGrade = dias->viewport()->mapFrom(Calendario, posicaoNoCalendario);
    // Row 0 of the grid holds the day names; the days start below it.
    const QModelIndex celula = dias->indexAt(naGrade);
    // Points outside any cell and the day-name row are ignored; close() hides the window, and
    // hideEvent hands the date back.
    if (!celula.isValid() || celula.row() < 1) return;
    close();
}

void TDropDown::FormDeactivate() {
    // Only the first call per opening reports; the later call made through hideEvent returns here.
    if (!aberto_) return;
    aberto_ = false;
    if (FFechaPopup) FFechaPopup(this, Data());
    if (isVisible()) close();
}

bool TDropDown::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        auto* w = static_cast<QWidget*>(watched);
        const auto* me = static_cast<QMouseEvent*>(event);
        // The grid selects the day on the first click; the double click only closes.
        CalendarioDblClick(w->mapTo(Calendario, me->position().toPoint()));
        // Swallowed so the calendar itself never sees the double click.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TDropDown::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    FormDeactivate();
}
