#include "updater/run_log.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"

namespace updater {

QString RunLog::NomeLog(const QDateTime& start) {
    return QStringLiteral("LogExecucao_") +
           rtl::FormatDateTime(QStringLiteral("yyyymmddhhnnsszzz"), rtl::FromQDateTime(start)) + QStringLiteral(".txt");
}

bool RunLog::Open(const QString& fileName, const QString& folder, const QString& fallbackFolder, QString* error) {
    Close();
    QString lastError;
    for (const QString& dir : {folder, fallbackFolder}) {
        const QString path = dir.isEmpty() ? fileName : QDir(dir).filePath(fileName);
        // Written line by line, so that an interrupted run leaves what it logged; a link at the name is refused
        // rather than written through.
        const int fd =
            ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0 && file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            path_ = QFileInfo(path).absoluteFilePath();
            return true;
        }
        const QString why = fd < 0 ? QString::fromLocal8Bit(std::strerror(errno)) : file_.errorString();
        if (fd >= 0) ::close(fd);
        lastError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
    }
    if (error) *error = lastError;
    return false;
}

void RunLog::WriteLine(const QString& line) {
    if (!file_.isOpen()) return;
    file_.write(encoder_.encode(line + QStringLiteral("\r\n")));
    file_.flush();
}

void RunLog::Close() {
    if (file_.isOpen()) file_.close();
}

} // namespace updater
