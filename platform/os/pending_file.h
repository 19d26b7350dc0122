#pragma once

// Files put in place only when complete. A file is made under a temporary name of its own, hidden, in the folder
// of its final name (so two writers of one name never share a file, and a reader never sees a half-written
// one), every write, the flush, the sync and the close are checked, and only then is it renamed to the final
// name. Whatever fails, the temporary file is removed and nothing appears under the final name.
// Only the directory entry of the final name is ever changed: a symbolic link found there is replaced or
// refused, never followed, so a file elsewhere is never written through it.

#include <QByteArray>
#include <QString>
#include <memory>

#include "platform/rtl/exceptions.h"

class QFile;
class QIODevice;

namespace os {

// What putting a file in place does to a file already under the final name.
enum class ExistingFile {
    Replace, // replaced in one step: readers see the old file or the new one (a link there is replaced itself)
    Keep,    // never replaced, nor written through when it is a link: the publication fails instead
};

// Who may read the published file.
enum class FileAccess {
    Ordinary,  // the mode of any new file (the umask's, applied by the system when the file is made)
    OwnerOnly, // 0600 from the first byte on, also where it replaces a file with wider rights (secrets)
};

// Keep found the final name taken (by a file, or by a link, even one that points nowhere).
class EFileExists : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

class PendingFile {
public:
    // A new empty file ".<final name>.XXXXXX" in the final name's folder; rtl::Exception naming the final file
    // when the folder does not take it or the final name is a folder.
    explicit PendingFile(const QString& finalPath, FileAccess access = FileAccess::Ordinary);
    ~PendingFile(); // removes the temporary file unless it was put in place
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& finalPath() const { return finalPath_; }
    // Where a writer of its own (a library that takes a file name) writes the content.
    QString temporaryPath() const { return temporary_; }
    // The open temporary file, for a writer that takes a device (a PDF writer, a text stream); a failed write
    // shows in publish().
    QIODevice& device();
    // Appends the bytes; rtl::Exception when they are not all written.
    void write(const QByteArray& data);
    // Flushes, syncs and closes the file, each checked, then renames it to the final name; rtl::Exception naming
    // the final file on any failure, EFileExists when Keep finds the name taken (the temporary file removed).
    void publish(ExistingFile existing);

private:
    class CheckedDevice;
    [[noreturn]] void fail(const QString& why);
    void discard();

    QString finalPath_;
    QString temporary_; // empty until made, and again once removed
    std::unique_ptr<QFile> file_;
    std::unique_ptr<CheckedDevice> device_; // made when a writer asks for it
    QString writeFailure_;                  // the first write through the device that did not go whole
    bool published_ = false;
};

// The bytes written whole under the path, through a pending file.
void WriteWholeFile(const QString& path, const QByteArray& data, ExistingFile existing = ExistingFile::Replace,
                    FileAccess access = FileAccess::Ordinary);

namespace detail {
// The publication without replacing for file systems that lack the no-replace rename: a hard link under the
// final name (which never replaces an entry), then the temporary name removed. 0, or the errno of the link.
int LinkWithoutReplacing(const QByteArray& temporary, const QByteArray& destination);
} // namespace detail

} // namespace os
