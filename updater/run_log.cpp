#include "updater/run_log.h"

#include <QDir>
#include <QFileInfo>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "platform/os/append_file.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"

namespace updater {

namespace {
// The log open now and the lock of every write to it: the last resort writes from a thread of its own.
std::recursive_mutex openLogLock;
RunLog* openLog = nullptr;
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
        const QString path = dir.isEmpty() ? fileName : QDir(dir).filePath(fileName);
        // Written line by line, so that an interrupted run leaves what it logged; only into a regular file: a
        // link, a pipe or a device at the name is refused rather than written through or waited on.
        QString why;
        const int fd = os::OpenRegularFile(path, O_WRONLY | O_CREAT | O_TRUNC, &why);
        if (fd >= 0 && file_.open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            path_ = QFileInfo(path).absoluteFilePath();
            openLog = this;
            return true;
        }
        if (fd >= 0) {
            why = file_.errorString();
            ::close(fd);
        }
        lastError = QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(path), why);
    }
    if (error) *error = lastError;
    return false;
}

bool RunLog::WriteLine(const QString& line) {
    const std::lock_guard<std::recursive_mutex> lock(openLogLock);
    if (!file_.isOpen()) return false;
    const QByteArray bytes = encoder_.encode(line + QStringLiteral("\r\n"));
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

void RunLog::WriteToOpenLog(const QString& line) {
    const std::lock_guard<std::recursive_mutex> lock(openLogLock);
    if (openLog) openLog->WriteLine(line);
}

} // namespace updater
