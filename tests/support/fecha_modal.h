#pragma once

// Closes each modal dialog of type D as soon as it shows (accepted), after handing it to the look callback, so
// that code which runs a dialog with exec() goes on in tests; or runs one step on the next modal window.
// Header only: needs Qt Widgets.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>

namespace testsupport {

// Runs the step on the next modal window once it shows (the step may close it; otherwise it is rejected).
inline void AoAbrirModal(std::function<void(QWidget*)> passo) {
    QTimer::singleShot(0, [passo] {
        QWidget* janela = QApplication::activeModalWidget();
        ASSERT_NE(janela, nullptr);
        passo(janela);
        if (QApplication::activeModalWidget() == janela) qobject_cast<QDialog*>(janela)->reject();
    });
}

template <typename D> class FechaModal {
public:
    explicit FechaModal(std::function<void(D*)> olha) {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this, olha = std::move(olha)] {
            if (auto* d = dynamic_cast<D*>(QApplication::activeModalWidget())) {
                olha(d);
                d->accept();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

} // namespace testsupport
