#pragma once

// Files written in place by name: logs and journals that grow by appended lines, and a log made anew. Only a
// regular file with no other name is ever written: a symbolic link at the name is refused, never followed (even
// one that points nowhere, which would otherwise create its target), and so is a hard link (a file with more than
// one name, which may be another's), a folder, a named pipe, a device or a socket; nothing of a refused file is
// changed. Opening never waits on a named pipe that nobody reads.

#include <QByteArray>
#include <QString>
#include <optional>

namespace os {

// Opens the regular file at the path with the given flags (O_WRONLY with O_APPEND or O_TRUNC, O_CREAT to make
// it when missing, with the mode of any new file; O_RDONLY to read, which takes a file of several names too);
// O_NOFOLLOW and O_CLOEXEC are added, and O_TRUNC empties the file only once it was found one that may be
// written. The descriptor, or -1 with the reason in `why`: what kind of file is at the name, or the system's
// reason.
int OpenRegularFile(const QString& path, int flags, QString* why);

// Appends the bytes to the regular file at the path, creating it when missing, in one write that lands whole
// at the end of the file, or not at all: a write cut short (a full disk) is taken out again, unless another
// writer appended after it. False with the reason in `why` when the bytes are not in the file.
bool AppendToFile(const QString& path, const QByteArray& data, QString* why);

// Reads the file at the path whole, when it is a regular file of at most `limit` bytes; a symbolic link at the
// name is followed (a file installed through a link is still read), and a file with more names is read too. A
// folder, a named pipe, a device or a socket is refused with its kind named, without waiting on a pipe; a larger
// file is refused at once with its size named, nothing of it read. nullopt with the reason in `why`; `size` gets
// the file's size whenever it could be examined (-1 otherwise).
std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 limit, QString* why, qint64* size = nullptr);

} // namespace os
