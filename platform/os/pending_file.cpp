#include "platform/os/pending_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QString Errno(int numero) {
    return QString::fromLocal8Bit(std::strerror(numero));
}

QString Sufixo() {
    static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 6; ++i)
        s += QLatin1Char(kLetras[QRandomGenerator::global()->bounded(int(sizeof kLetras - 1))]);
    return s;
}

// Writes all the bytes, going on after a short write so that its cause (a full disk, a size limit) shows as an
// error of the file; the number written.
qint64 EscreveTudo(QFile& arquivo, const char* dados, qint64 tamanho) {
    qint64 escritos = 0;
    while (escritos < tamanho) {
        const qint64 vez = arquivo.write(dados + escritos, tamanho - escritos);
        if (vez <= 0) break;
        escritos += vez;
    }
    return escritos;
}

} // namespace

// The device handed to writers of their own (a PDF writer): every write goes whole to the file or is kept as
// the failure that stops the publication, since such writers do not look at what a write returns.
class PendingFile::CheckedDevice final : public QIODevice {
public:
    CheckedDevice(QFile& arquivo, QString& falha) : arquivo_(arquivo), falha_(falha) {
        QIODevice::open(QIODevice::WriteOnly | QIODevice::Unbuffered);
    }
    bool seek(qint64 pos) override { return QIODevice::seek(pos) && arquivo_.seek(pos); }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* dados, qint64 tamanho) override {
        const qint64 escritos = EscreveTudo(arquivo_, dados, tamanho);
        if (escritos != tamanho && falha_.isEmpty()) falha_ = arquivo_.errorString();
        return escritos;
    }

private:
    QFile& arquivo_;
    QString& falha_;
};

namespace detail {

int LinkWithoutReplacing(const QByteArray& temporary, const QByteArray& destination) {
    if (::link(temporary.constData(), destination.constData()) != 0) return errno;
    ::unlink(temporary.constData());
    return 0;
}

} // namespace detail

PendingFile::PendingFile(const QString& finalPath, FileAccess access)
    : finalPath_(finalPath), file_(std::make_unique<QFile>()) {
    const QFileInfo destino(finalPath);
    struct stat existente {};
    if (::lstat(QFile::encodeName(finalPath).constData(), &existente) == 0 && S_ISDIR(existente.st_mode))
        fail(QStringLiteral("o nome é de uma pasta"));
    // The mode goes with the creation, so the system narrows an ordinary file by the umask (or the folder's
    // default rights) itself: the umask is never read, let alone changed, while other threads make files.
    const mode_t modo = access == FileAccess::OwnerOnly ? 0600 : 0666;
    const QString prefixo = destino.dir().filePath(QLatin1Char('.') + destino.fileName() + QLatin1Char('.'));
    int fd = -1;
    for (int tentativa = 0; fd < 0; ++tentativa) {
        const QString nome = prefixo + Sufixo();
        fd = ::open(QFile::encodeName(nome).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, modo);
        if (fd >= 0) {
            temporary_ = nome;
        } else if (errno != EEXIST || tentativa == 99) {
            fail(Errno(errno));
        }
    }
    if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        fail(file_->errorString());
    }
}

PendingFile::~PendingFile() {
    device_.reset();
    if (!published_) discard();
}

QIODevice& PendingFile::device() {
    if (!device_) device_ = std::make_unique<CheckedDevice>(*file_, writeFailure_);
    return *device_;
}

void PendingFile::write(const QByteArray& data) {
    if (EscreveTudo(*file_, data.constData(), data.size()) != data.size()) fail(file_->errorString());
}

void PendingFile::publish(ExistingFile existing) {
    // A write through the device may have failed unseen by its writer; a full disk shows in the flush of the
    // buffered bytes or in the sync, not in the write.
    if (!writeFailure_.isEmpty()) fail(writeFailure_);
    if (!file_->flush()) fail(file_->errorString());
    if (::fsync(file_->handle()) != 0) fail(Errno(errno));
    file_->close();
    if (file_->error() != QFileDevice::NoError) fail(file_->errorString());
    const QByteArray de = QFile::encodeName(temporary_);
    const QByteArray para = QFile::encodeName(finalPath_);
    if (existing == ExistingFile::Replace) {
        // rename() replaces the entry itself: a link there is replaced, its target left alone.
        if (std::rename(de.constData(), para.constData()) != 0) fail(Errno(errno));
    } else {
        int erro = ::renameat2(AT_FDCWD, de.constData(), AT_FDCWD, para.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        if (erro == EINVAL || erro == ENOSYS || erro == EOPNOTSUPP) erro = detail::LinkWithoutReplacing(de, para);
        if (erro == EEXIST) {
            discard();
            throw EFileExists(QStringLiteral("O arquivo %1 já existe.").arg(finalPath_));
        }
        if (erro != 0) fail(Errno(erro));
    }
    published_ = true;
}

void PendingFile::discard() {
    if (device_) device_->close();
    if (file_->isOpen()) file_->close();
    if (!temporary_.isEmpty()) ::unlink(QFile::encodeName(temporary_).constData());
    temporary_.clear();
}

void PendingFile::fail(const QString& why) {
    discard();
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(finalPath_, why));
}

void WriteWholeFile(const QString& path, const QByteArray& data, ExistingFile existing, FileAccess access) {
    PendingFile arquivo(path, access);
    arquivo.write(data);
    arquivo.publish(existing);
}

} // namespace os
