#pragma once

// An application-wide event filter, installed once: the filter is a child of the application, named, so a
// second call finds it and adds nothing.

#include <QCoreApplication>
#include <QString>

namespace ui {

template <class Filter>
void InstallApplicationFilter(const QString& name) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* filter = new Filter(app);
    filter->setObjectName(name);
    app->installEventFilter(filter);
}

} // namespace ui
