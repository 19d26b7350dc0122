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

// Twelve letters and digits: 71 bits, so a name is never guessed ahead, and short, so that the temporary name
// is never what makes a name too long.
QString Sufixo() {
    static const char kLetras[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString s;
    for (int i = 0; i < 12; ++i)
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

const QString kTrocado =
    QStringLiteral("o arquivo temporário foi trocado por outro durante a gravação; nada foi publicado");

// A descriptor closed when it goes.
struct Descritor {
    explicit Descritor(int f) : fd(f) {}
    ~Descritor() {
        if (fd >= 0) ::close(fd);
    }
    Descritor(const Descritor&) = delete;
    Descritor& operator=(const Descritor&) = delete;
    const int fd;
};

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

int LinkWithoutReplacing(int folder, const QByteArray& temporary, const QByteArray& destination) {
    if (::linkat(folder, temporary.constData(), folder, destination.constData(), 0) != 0) return errno;
    ::unlinkat(folder, temporary.constData(), 0);
    return 0;
}

namespace {
ReplaceableFunction<FolderSyncFunction>& currentFolderSync() {
    static ReplaceableFunction<FolderSyncFunction> sync;
    return sync;
}
} // namespace

FolderSyncFunction SetFolderSync(FolderSyncFunction sync) {
    return currentFolderSync().set(std::move(sync));
}

} // namespace detail

namespace {

int SincronizaPasta(int pasta) {
    if (const detail::FolderSyncFunction sync = detail::currentFolderSync().get()) return sync(pasta);
    return ::fsync(pasta) == 0 ? 0 : errno;
}

} // namespace

PendingFile::PendingFile(const QString& finalPath, FileAccess access)
    : finalPath_(finalPath), file_(std::make_unique<QFile>()) {
    const QFileInfo destino(finalPath);
    name_ = QFile::encodeName(destino.fileName());
    if (name_.isEmpty()) fail(QStringLiteral("o nome é de uma pasta"));
    const QByteArray pasta = QFile::encodeName(destino.path());
    folder_ = ::open(pasta.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not listed still takes the file, only not its sync (EBADF below).
    if (folder_ < 0 && errno == EACCES) folder_ = ::open(pasta.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) fail(Errno(errno));
    struct stat existente {};
    if (::fstatat(folder_, name_.constData(), &existente, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(existente.st_mode))
        fail(QStringLiteral("o nome é de uma pasta"));
    // The mode goes with the creation, so the system narrows an ordinary file by the umask (or the folder's
    // default rights) itself: the umask is never read, let alone changed, while other threads make files.
    const mode_t modo = access == FileAccess::OwnerOnly ? 0600 : 0666;
    int fd = -1;
    for (int tentativa = 0; fd < 0; ++tentativa) {
        const QByteArray nome = QFile::encodeName(QLatin1Char('.') + Sufixo() + QStringLiteral(".tmp"));
        fd = ::openat(folder_, nome.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, modo);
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
    if (folder_ >= 0) ::close(folder_);
}

QString PendingFile::temporaryPath() const {
    if (temporary_.isEmpty()) return {};
    return QFileInfo(finalPath_).dir().filePath(QFile::decodeName(temporary_));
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
    const int fd = file_->handle();
    struct stat proprio {};
    if (::fstat(fd, &proprio) != 0) fail(Errno(errno));
    if (existing == ExistingFile::Replace) {
        // The new file gets no right that the one it replaces did not give (a link there is replaced itself, its
        // target's rights do not count).
        struct stat anterior {};
        if (::fstatat(folder_, name_.constData(), &anterior, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(anterior.st_mode)) {
            const mode_t modo = proprio.st_mode & anterior.st_mode & 0777;
            if (modo != (proprio.st_mode & 0777) && ::fchmod(fd, modo) != 0) fail(Errno(errno));
        }
    }
    if (::fsync(fd) != 0) fail(Errno(errno));
    // A second descriptor keeps the file alive until it is published, so that its inode number, the mark it is
    // told by, cannot go to a file made meanwhile; closed on exec, like the first, so that a program another thread
    // starts meanwhile gets no descriptor of the file.
    const Descritor vivo(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
    if (vivo.fd < 0) fail(Errno(errno));
    file_->close();
    if (file_->error() != QFileDevice::NoError) fail(file_->errorString());
    // The temporary name still names this file, or another user of the folder swapped it for something of theirs:
    // then nothing is published and that stays where it is, as does whatever the final name holds.
    struct stat temporario {};
    if (::fstatat(folder_, temporary_.constData(), &temporario, AT_SYMLINK_NOFOLLOW) != 0 ||
        temporario.st_dev != proprio.st_dev || temporario.st_ino != proprio.st_ino) {
        temporary_.clear();
        fail(kTrocado);
    }
    if (existing == ExistingFile::Replace) {
        // The rename replaces the entry itself: a link there is replaced, its target left alone.
        if (::renameat(folder_, temporary_.constData(), folder_, name_.constData()) != 0) fail(Errno(errno));
    } else {
        int erro =
            ::renameat2(folder_, temporary_.constData(), folder_, name_.constData(), RENAME_NOREPLACE) == 0 ? 0 : errno;
        if (erro == EINVAL || erro == ENOSYS || erro == EOPNOTSUPP)
            erro = detail::LinkWithoutReplacing(folder_, temporary_, name_);
        if (erro == EEXIST) {
            discard();
            throw EFileExists(QStringLiteral("O arquivo %1 já existe.").arg(finalPath_));
        }
        if (erro != 0) fail(Errno(erro));
    }
    temporary_.clear();
    // A swap in the moment between the check and the rename put something else under the final name (a link to a
    // file of theirs, say): it is taken away. Under Replace a regular file of another writer of the same name
    // that came after this one stays.
    struct stat publicado {};
    if (::fstatat(folder_, name_.constData(), &publicado, AT_SYMLINK_NOFOLLOW) == 0 &&
        (publicado.st_dev != proprio.st_dev || publicado.st_ino != proprio.st_ino) &&
        (existing == ExistingFile::Keep || !S_ISREG(publicado.st_mode))) {
        ::unlinkat(folder_, name_.constData(), S_ISDIR(publicado.st_mode) ? AT_REMOVEDIR : 0);
        fail(kTrocado);
    }
    published_ = true;
    // EINVAL: a file system without folder syncs; EBADF: a folder this process may not list.
    if (const int erro = SincronizaPasta(folder_); erro != 0 && erro != EINVAL && erro != EBADF)
        throw rtl::Exception(
            QStringLiteral("Não foi possível gravar o arquivo %1: a pasta não confirmou a gravação (%2)")
                .arg(finalPath_, Errno(erro)));
}

void PendingFile::discard() {
    if (device_) device_->close();
    if (file_->isOpen()) file_->close();
    if (!temporary_.isEmpty()) ::unlinkat(folder_, temporary_.constData(), 0);
    temporary_.clear();
}

void PendingFile::fail(const QString& why) {
    discard();
    // Also when the constructor fails, which leaves no object for the destructor.
    if (folder_ >= 0) ::close(folder_);
    folder_ = -1;
    throw rtl::Exception(QStringLiteral("Não foi possível gravar o arquivo %1: %2").arg(finalPath_, why));
}

void WriteWholeFile(const QString& path, const QByteArray& data, ExistingFile existing, FileAccess access) {
    PendingFile arquivo(path, access);
    arquivo.write(data);
    arquivo.publish(existing);
}

} // namespace os
