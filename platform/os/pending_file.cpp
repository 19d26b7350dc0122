#include "platform/os/pending_file.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/rtl/exceptions.h"

namespace os {

PendingFile::PendingFile(const QString& finalPath, FileAccess access) : finalPath_(finalPath) {
    const QFileInfo destino(finalPath);
    file_ = std::make_unique<QTemporaryFile>(
        destino.dir().filePath(QLatin1Char('.') + destino.fileName() + QStringLiteral(".XXXXXX")));
    if (!file_->open()) fail(file_->errorString());
    // A temporary file is made for its owner only; an ordinary one gets the mode of any new file.
    if (access == FileAccess::OwnerOnly) return;
    const mode_t mascara = ::umask(0);
    ::umask(mascara);
    if (::fchmod(file_->handle(), 0666 & ~mascara) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
}

PendingFile::~PendingFile() {
    if (published_) file_->setAutoRemove(false);
}

QString PendingFile::temporaryPath() const {
    return file_->fileName();
}

void PendingFile::write(const QByteArray& data) {
    if (file_->write(data) != data.size()) fail(file_->errorString());
}

void PendingFile::publish(ExistingFile existing) {
    // A full disk shows in the flush of the buffered bytes or in the sync, not in the write.
    if (!file_->flush()) fail(file_->errorString());
    if (::fsync(file_->handle()) != 0) fail(QString::fromLocal8Bit(std::strerror(errno)));
    file_->close();
    if (file_->error() != QFileDevice::NoError) fail(file_->errorString());
    const QString temporario = file_->fileName();
    if (existing == ExistingFile::Replace) {
        if (std::rename(QFile::encodeName(temporario).constData(), QFile::encodeName(finalPath_).constData()) != 0)
            fail(QString::fromLocal8Bit(std::strerror(errno)));
    } else if (!QFile::rename(temporario, finalPath_)) {
        // Qt renames without replacing in one step: a file that appeared meanwhile stays as it is.
        if (QFileInfo::exists(finalPath_))
            throw rtl::Exception(QStringLiteral("O arquivo %1 já existe.").arg(finalPath_));
        fail(QStringLiteral("não foi possível renomear o arquivo temporário"));
    }
    published_ = true;
}

void PendingFile::fail(const QString& why) {
    file_->close();
    if (!file_->fileName().isEmpty()) file_->remove(); // empty: it was never made
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(finalPath_, why));
}

void WriteWholeFile(const QString& path, const QByteArray& data, ExistingFile existing, FileAccess access) {
    PendingFile arquivo(path, access);
    arquivo.write(data);
    arquivo.publish(existing);
}

} // namespace os
