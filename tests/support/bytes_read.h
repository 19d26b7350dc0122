#pragma once

// How much this process has read (the "rchar" count of /proc/self/io): a test shows that a call read nothing of a
// large file by reading it before and after. Header only.

#include <QByteArray>
#include <QFile>

namespace testsupport {

// The bytes read so far by the read calls of this process; -1 when the system does not tell.
inline qint64 BytesRead() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& linha : io.readAll().split('\n'))
        if (linha.startsWith("rchar:")) return linha.mid(6).trimmed().toLongLong();
    return -1;
}

} // namespace testsupport
