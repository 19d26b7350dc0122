#pragma once

#include <QFile>
#include <QString>
#include <sys/stat.h>

namespace testsupport {

// The file's permission bits (0600, 0644, ...); -1 when it cannot be examined.
inline int FileMode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

} // namespace testsupport
