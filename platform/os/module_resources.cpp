/*
 * A null module and a failed lookup both throw an exception naming the resource.
 */
#include "platform/os/module_resources.h"

#include "platform/rtl/exceptions.h"

namespace os {

QByteArray LoadResource(const TModuleResources* module, const QString& name, const QString& type) {
    QByteArray data;
    if (!module || !module->Find(type, name, data))
        throw rtl::Exception(QStringLiteral("Resource %1 not found").arg(name));
    return data;
}

} // namespace os
