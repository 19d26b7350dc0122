#include "updater/run_log.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/os/append_file.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace updater {

namespace {
// The log open now and the lock of every write to it: the last resort writes from a thread of its own.
std::recursive_mutex openLogLock;
RunLog* openLog = nullptr;

// How many names a run tries in a folder: its own, then "<name>_1.txt" and on.
constexpr int kNomesLivres = 100;

QString NomeLivre(const QString& fileName, int n) {
    const QFileInfo nome(fileName);
    return QStringLiteral("%1_%2.%3").arg(nome.completeBaseName()).arg(n).arg(nome.suffix());
}
} // namespace

QString RunLog::NomeLog(const QDateTime& start) {
    return QStringLiteral("LogExecucao_") +
           rtl::FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), rtl::FromQDateTime(start)) + QStringLiteral(".txt");
}

bool RunLog::Open(const QString& fileName, const QString& folder, const QString& fallbackFolder, QString* error) {
    const std::lock_guard<std::recursive_mutex> lock(openLogLock);
    Close();
    error_.clear();
    QString lastError;
    for (const QString& dir : {folder, fallbackFolder}) {
        for (int n = 0; n < kNomesLivres; ++n) {
            const QString nome = n == 0 ? fileName : NomeLivre(fileName, n);
            const QString path = dir.isEmpty() ? nome : QDir(dir).filePath(nome);
            // A file of this run's own, made here and written line by line, so that an interrupted run leaves what
            // it logged. Whatever already has the name (an earlier log, a link, a pipe, a device, another's file)
            // stays as it is, and the run takes the next free name instead.
            QString why;
            const int fd = os::OpenRegularFile(path, O_WRONLY | O_CREAT | O_EXCL, &why);
            if (fd >= 0 && file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
                path_ = QFileInfo(path).absoluteFilePath();
                openLog = this;
                return true;
            }
            if (fd >= 0) {
                why = file_.errorString();
                ::close(fd);
            }
            struct stat info {};
            const bool tomado = fd < 0 && ::lstat(QFile::encodeName(path).constData(), &info) == 0;
            if (tomado) why = QStringLiteral("o nome já está em uso");
            lastError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
            // A folder that does not take the file: the fallback folder is tried.
            if (!tomado) break;
        }
    }
    if (error) *error = lastError;
    return false;
}

bool RunLog::WriteLine(const QString& line) {
    const std::lock_guard<std::recursive_mutex> lock(openLogLock);
    if (!file_.isOpen()) return false;
    // A line break in the text goes on in an indented line; any other control character shows as "?".
    const QByteArray bytes = encoder_.encode(TextoDeLog(line, QStringLiteral("\r\n    ")) + QStringLiteral("\r\n"));
    if ((file_.write(bytes) != bytes.size() || !file_.flush()) && error_.isEmpty()) {
        error_ = file_.errorString();
        if (error_.isEmpty()) error_ = QStringLiteral("?");
    }
    return error_.isEmpty();
}

void RunLog::Close() {
    const std::lock_guard<std::recursive_mutex> lock(openLogLock);
    if (openLog == this) openLog = nullptr;
    if (file_.isOpen()) file_.close();
}

void RunLog::WriteToOpenLog(const std::function<QString()>& line) {
    const std::lock_guard<std::recursive_mutex> lock(openLogLock);
    const QString texto = line();
    if (openLog && !texto.isEmpty()) openLog->WriteLine(texto);
}

} // namespace updater
