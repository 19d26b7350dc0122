#pragma once

// Closes each modal dialog of type D as soon as it shows (accepted), after handing it to the look callback, so
// that code which runs a dialog with exec() goes on in tests. Header only: needs Qt Widgets.

#include <QApplication>
#include <QTimer>
#include <functional>

namespace testsupport {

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
