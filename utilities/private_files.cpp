/*
 * Builds, and logs once per file, a warning for files whose permission bits let the group or
 * others read them.
 */
#include "utilities/private_files.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <mutex>
#include <sys/stat.h>

#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

QString AvisoArquivoExposto(const QString& arquivo) {
    struct stat info {};
    if (::stat(QFile::encodeName(arquivo).constData(), &info) != 0) return {};
    if ((info.st_mode & (S_IRGRP | S_IROTH)) == 0) return {};
    // The mask keeps the set-id and sticky bits as well, so a plain 0100644 shows as "0644".
    const QString modo = QStringLiteral("%1").arg(uint(info.st_mode & 07777), 4, 8, QLatin1Char('0'));
    return QStringLiteral("Aviso: o arquivo [%1] pode ser lido por outros usuários (permissões %2). "
                          "Deixe-o legível apenas pelo dono (chmod 600).")
        .arg(arquivo, modo);
}

void AvisaArquivoExposto(const QString& arquivo, const QString& log) {
    const QString aviso = AvisoArquivoExposto(arquivo);
    if (aviso.isEmpty()) return;
    // Static and guarded by the mutex, so threads that call at once still warn only once; the
    // absolute path makes "a" and "./a" the same file. The lock is released before the log is
    // written.
    static std::mutex guarda;
    static QSet<QString> avisados;
    {
        const std::lock_guard<std::mutex> trava(guarda);
        const QString chave = QFileInfo(arquivo).absoluteFilePath();
        if (avisados.contains(chave)) return;
        avisados.insert(chave);
    }
    EscreveLog(log, aviso);
}
