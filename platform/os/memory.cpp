#include "platform/os/memory.h"

#include <QFile>
#include <malloc.h>

namespace os {

qint64 WorkingSetKB() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return 0;
    // /proc files report no size, so read the whole text. A line such as "VmRSS:\t   12345 kB".
    const QByteArray text = status.readAll();
    for (const QByteArray& line : text.split('\n')) {
        if (!line.startsWith("VmRSS:")) continue;
        bool ok = false;
        const qint64 kb = line.mid(6).simplified().split(' ').value(0).toLongLong(&ok);
        return ok ? kb : 0;
    }
    return 0;
}

void TrimWorkingSet() {
    malloc_trim(0);
}

} // namespace os
