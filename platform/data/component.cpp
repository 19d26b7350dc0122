/*
 * Finds the first direct child whose object name matches, ignoring letter case; an empty name
 * finds nothing.
 */
#include "platform/data/component.h"

namespace dal {

QObject* TComponent::FindComponent(const QString& name) const {
    if (name.isEmpty()) return nullptr;
    for (QObject* child : children())
        if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
    return nullptr;
}

} // namespace dal
