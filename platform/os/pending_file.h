#pragma once

// Files put in place only when complete. A file is made under a short random temporary name of its own, hidden,
// in the folder of its final name (so two writers of one name never share a file, a reader never sees a
// half-written one, and any final name the file system takes fits), every write, the flush, the sync and the
// close are checked, and only then is it renamed to the final name and the folder synced, so the entry survives
// a power loss. Whatever fails, nothing appears under the final name and the temporary file is removed, unless
// another user of the folder took its name (below).
// The folder is opened once, when the file is made, and every name is resolved in it: a folder swapped for a
// link meanwhile changes nothing. Only the directory entry of the final name is ever changed: a symbolic link
// found there is replaced or refused, never followed, so a file elsewhere is never written through it; and a
// temporary file that another user of the folder swapped for something else (a link, a file of theirs) is never
// published: the publication fails, and what they put there and what the final name held stay as they were.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "platform/os/replaceable_function.h"
#include "platform/rtl/exceptions.h"

class QFile;
class QIODevice;

namespace os {

// What putting a file in place does to a file already under the final name.
enum class ExistingFile {
    Replace, // replaced in one step: readers see the old file or the new one (a link there is replaced itself);
             // the new file is given no wider rights than the file it replaces had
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
    // A new empty file ".XXXXXXXXXXXX.tmp" in the final name's folder; rtl::Exception naming the final file
    // when the folder does not take it or the final name is a folder.
    explicit PendingFile(const QString& finalPath, FileAccess access = FileAccess::Ordinary);
    ~PendingFile(); // removes the temporary file unless it was put in place
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& finalPath() const { return finalPath_; }
    // Where the content is until it is published, for messages and checks. Nothing may reopen it by name: another
    // user of the folder may have put something else there; a writer of its own writes through device().
    QString temporaryPath() const;
    // The open temporary file, for a writer that takes a device (a PDF writer, a text stream); a failed write
    // shows in publish().
    QIODevice& device();
    // Appends the bytes; rtl::Exception when they are not all written.
    void write(const QByteArray& data);
    // Flushes, syncs and closes the file, each checked, renames it to the final name and syncs the folder;
    // rtl::Exception naming the final file on any failure (also when the temporary name no longer names this
    // file), EFileExists when Keep finds the name taken (the temporary file removed).
    void publish(ExistingFile existing);

private:
    class CheckedDevice;
    [[noreturn]] void fail(const QString& why);
    void discard();

    QString finalPath_;
    int folder_ = -1;      // the final name's folder: every name below is resolved in it
    QByteArray name_;      // the final name in the folder
    QByteArray temporary_; // the temporary name in the folder; empty until made, and again once gone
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
// final name (which never replaces an entry), then the temporary name removed; the names are resolved in the
// folder (AT_FDCWD: the current one). 0, or the errno of the link.
int LinkWithoutReplacing(int folder, const QByteArray& temporary, const QByteArray& destination);

// The sync of a folder after a file was published in it: 0 or an errno. Tests replace it to watch it (an empty
// function is the system's fsync).
using FolderSyncFunction = std::function<int(int folder)>;
FolderSyncFunction SetFolderSync(FolderSyncFunction sync);
using ScopedFolderSync = ScopedReplacement<FolderSyncFunction, &SetFolderSync>;
} // namespace detail

} // namespace os
