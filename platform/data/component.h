#pragma once

#include <QObject>
#include <QString>

namespace dal {

// Base of every named part of a data module. The owner (QObject parent) frees it; the name is the
// object name, found with letter case ignored as the platform did.
class TComponent : public QObject {
    Q_OBJECT
public:
    explicit TComponent(QObject* owner = nullptr, const QString& name = QString()) : QObject(owner) {
        setObjectName(name);
    }
    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    QObject* Owner() const { return parent(); }

    // A directly owned component by name (letter case ignored), or null.
    QObject* FindComponent(const QString& name) const;
    template <class T> T* FindComponentAs(const QString& name) const { return qobject_cast<T*>(FindComponent(name)); }
};

} // namespace dal
