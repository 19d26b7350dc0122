#pragma once

#include <QByteArray>
#include <QString>

namespace os {

// What a library hands out as its module handle for the resources it carries: the data of a named resource of
// a type (names compared without regard to letter case, as resource names were).
class TModuleResources {
public:
    virtual ~TModuleResources() = default;
    // False when the module has no such resource.
    virtual bool Find(const QString& type, const QString& name, QByteArray& data) const = 0;
};

// The data of a resource of a module, read as a stream: rtl::Exception "Resource NAME not found" when the
// module (or its handle) lacks it.
QByteArray LoadResource(const TModuleResources* module, const QString& name, const QString& type);

} // namespace os
