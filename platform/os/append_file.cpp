#include "platform/os/append_file.h"

#include <QFile>
#include <QLocale>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace os {

namespace {

QString Errno(int numero) {
    return QString::fromLocal8Bit(std::strerror(numero));
}

// Why a name that is not a regular file cannot be written; empty for a regular file.
QString TipoRecusado(mode_t modo) {
    if (S_ISREG(modo)) return {};
    if (S_ISLNK(modo)) return QStringLiteral("o nome é de um link simbólico, que não é seguido");
    if (S_ISDIR(modo)) return QStringLiteral("o nome é de uma pasta");
    if (S_ISFIFO(modo)) return QStringLiteral("o nome é de um pipe nomeado, não de um arquivo comum");
    if (S_ISCHR(modo) || S_ISBLK(modo)) return QStringLiteral("o nome é de um dispositivo, não de um arquivo comum");
    if (S_ISSOCK(modo)) return QStringLiteral("o nome é de um socket, não de um arquivo comum");
    return QStringLiteral("o nome não é de um arquivo comum");
}

// Why a regular file cannot be written: a second name of it (a hard link) may be another's file, planted here.
QString NomesRecusados(const struct stat& info, int flags) {
    if ((flags & O_ACCMODE) == O_RDONLY || info.st_nlink <= 1) return {};
    return QStringLiteral("o nome é de um arquivo com mais de um nome (link físico), que não é escrito");
}

// The open of OpenRegularFile; also the system's error number (0 when the name was refused for its kind).
int Abre(const QByteArray& nome, int flags, QString* why, int* numero) {
    *numero = 0;
    // Non-blocking, so that a named pipe without a reader cannot hold the open; a pipe with one is seen below.
    // The file is emptied only once it is known to be one that may be written.
    const int fd = ::open(nome.constData(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        const int erro = errno;
        // The system's word for a link (ELOOP), a folder (EISDIR) or a pipe without a reader (ENXIO) says less
        // than the kind of file that is there.
        struct stat info {};
        QString motivo;
        if ((erro == ELOOP || erro == EISDIR || erro == ENXIO || erro == EOPNOTSUPP) &&
            ::lstat(nome.constData(), &info) == 0)
            motivo = TipoRecusado(info.st_mode);
        if (motivo.isEmpty()) *numero = erro;
        if (why) *why = motivo.isEmpty() ? Errno(erro) : motivo;
        return -1;
    }
    struct stat info {};
    QString motivo;
    if (::fstat(fd, &info) != 0)
        motivo = Errno(errno);
    else
        motivo = TipoRecusado(info.st_mode);
    if (motivo.isEmpty()) motivo = NomesRecusados(info, flags);
    if (motivo.isEmpty()) {
        const int estado = ::fcntl(fd, F_GETFL);
        if (estado == -1 || ::fcntl(fd, F_SETFL, estado & ~O_NONBLOCK) == -1) motivo = Errno(errno);
    }
    if (motivo.isEmpty() && (flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) motivo = Errno(errno);
    if (!motivo.isEmpty()) {
        ::close(fd);
        if (why) *why = motivo;
        return -1;
    }
    return fd;
}

} // namespace

int OpenRegularFile(const QString& path, int flags, QString* why) {
    int numero = 0;
    return Abre(QFile::encodeName(path), flags, why, &numero);
}

bool AppendToFile(const QString& path, const QByteArray& data, QString* why) {
    const QByteArray nome = QFile::encodeName(path);
    // Whether this call made the file: one that it made and that takes nothing goes again.
    bool criou = false;
    int fd = -1, numero = 0;
    for (int tentativa = 0; fd < 0 && tentativa < 10; ++tentativa) {
        fd = Abre(nome, O_WRONLY | O_APPEND, why, &numero);
        if (fd >= 0 || numero != ENOENT) break;
        fd = Abre(nome, O_WRONLY | O_APPEND | O_CREAT | O_EXCL, why, &numero);
        criou = fd >= 0;
        if (fd < 0 && numero != EEXIST) break;
    }
    if (fd < 0) return false;
    qint64 escritos = 0;
    int erro = 0;
    while (escritos < data.size()) {
        const ssize_t vez = ::write(fd, data.constData() + escritos, size_t(data.size() - escritos));
        if (vez < 0 && errno == EINTR) continue;
        if (vez <= 0) {
            erro = vez < 0 ? errno : EIO;
            break;
        }
        escritos += vez;
    }
    if (erro != 0) {
        // The part that went in ends at the file position; it is cut off again while nothing follows it.
        struct stat info {};
        const off_t fim = ::lseek(fd, 0, SEEK_CUR);
        const bool cortou = escritos == 0 || (fim >= escritos && ::fstat(fd, &info) == 0 && info.st_size == fim &&
                                              ::ftruncate(fd, fim - escritos) == 0);
        // A file this call made is removed while its name is still this file and it holds nothing.
        struct stat entrada {};
        if (criou && cortou && ::fstat(fd, &info) == 0 && info.st_size == 0 &&
            ::lstat(nome.constData(), &entrada) == 0 && entrada.st_dev == info.st_dev && entrada.st_ino == info.st_ino)
            ::unlink(nome.constData());
    }
    if (::close(fd) != 0 && erro == 0) erro = errno;
    if (erro != 0) {
        if (why) *why = Errno(erro);
        return false;
    }
    return true;
}

std::optional<QByteArray> ReadRegularFile(const QString& path, qint64 limit, QString* why, qint64* size) {
    if (size) *size = -1;
    const auto recusa = [why](const QString& motivo) {
        if (why) *why = motivo;
        return std::nullopt;
    };
    const QByteArray nome = QFile::encodeName(path);
    // Non-blocking, so that a named pipe without a writer cannot hold the open; no terminal is taken over.
    const int fd = ::open(nome.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int erro = errno;
        struct stat info {};
        if (erro == ENXIO && ::stat(nome.constData(), &info) == 0) return recusa(TipoRecusado(info.st_mode));
        return recusa(erro == EACCES ? QStringLiteral("sem permissão de leitura") : Errno(erro));
    }
    struct stat info {};
    QString motivo = ::fstat(fd, &info) != 0 ? Errno(errno) : TipoRecusado(info.st_mode);
    if (motivo.isEmpty() && size) *size = info.st_size;
    const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    const auto grande = [&](qint64 tamanho) {
        return QStringLiteral("o arquivo tem %1 bytes, mais que o limite de %2 bytes")
            .arg(brasil.toString(tamanho), brasil.toString(limit));
    };
    if (motivo.isEmpty() && info.st_size > limit) motivo = grande(info.st_size);
    QByteArray dados;
    // One byte more than the limit is asked for, so that a file that grew since it was examined is seen.
    while (motivo.isEmpty()) {
        const qsizetype antes = dados.size();
        dados.resize(antes + qsizetype(std::min<qint64>(64 * 1024, limit + 1 - antes)));
        const ssize_t vez = ::read(fd, dados.data() + antes, size_t(dados.size() - antes));
        if (vez < 0 && errno == EINTR) {
            dados.resize(antes);
            continue;
        }
        if (vez < 0) motivo = Errno(errno);
        dados.resize(antes + std::max<ssize_t>(vez, 0));
        if (vez <= 0) break;
        if (dados.size() > limit) {
            const qint64 agora = ::fstat(fd, &info) == 0 ? std::max<qint64>(info.st_size, dados.size()) : dados.size();
            if (size) *size = agora;
            motivo = grande(agora);
        }
    }
    ::close(fd);
    if (!motivo.isEmpty()) return recusa(motivo);
    return dados;
}

} // namespace os
