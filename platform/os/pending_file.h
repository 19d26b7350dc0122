#pragma once

// Files put in place only when complete. A file is made under a temporary name of its own, hidden, in the folder
// of its final name (so two writers of one name never share a file, and a reader never sees a half-written
// one), every write, the flush, the sync and the close are checked, and only then is it renamed to the final
// name. Whatever fails, the temporary file is removed and nothing appears under the final name.

#include <QByteArray>
#include <QString>
#include <memory>

class QTemporaryFile;

namespace os {

// What putting a file in place does to a file already under the final name.
enum class ExistingFile {
    Replace, // replaced in one step: readers see the old file or the new one
    Keep,    // never replaced: the publication fails instead
};

// Who may read the published file.
enum class FileAccess {
    Ordinary,  // the mode of any new file (the umask's)
    OwnerOnly, // 0600 from the first byte on, also where it replaces a file with wider rights (secrets)
};

class PendingFile {
public:
    // A new empty file ".<final name>.XXXXXX" in the final name's folder; rtl::Exception naming the final file
    // when the folder does not take it.
    explicit PendingFile(const QString& finalPath, FileAccess access = FileAccess::Ordinary);
    ~PendingFile(); // removes the temporary file unless it was put in place
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    const QString& finalPath() const { return finalPath_; }
    // Where a writer of its own (a library that takes a file name) writes the content.
    QString temporaryPath() const;
    // Appends the bytes; rtl::Exception when they are not all written.
    void write(const QByteArray& data);
    // Flushes, syncs and closes the file, each checked, then renames it to the final name; rtl::Exception naming
    // the final file on any failure (the temporary file removed).
    void publish(ExistingFile existing);

private:
    [[noreturn]] void fail(const QString& why);

    QString finalPath_;
    std::unique_ptr<QTemporaryFile> file_;
    bool published_ = false;
};

// The bytes written whole under the path, through a pending file.
void WriteWholeFile(const QString& path, const QByteArray& data, ExistingFile existing = ExistingFile::Replace,
                    FileAccess access = FileAccess::Ordinary);

} // namespace os
