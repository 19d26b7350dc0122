/*
 * Reads a small set-up file whole and returns its lines, guessing UTF-8 or windows-1252.
 */
#include "utilities/setup_files.h"

#include <QStringDecoder>

#include "platform/os/append_file.h"

std::optional<QStringList> ReadSetUpLines(const QString& path, QString* why) {
    const std::optional<QByteArray> bytes = os::ReadRegularFile(path, kTamanhoMaximoConfiguracao, why);
    if (!bytes) return std::nullopt;
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8.decode(*bytes);
    // Any invalid UTF-8 byte makes the whole file windows-1252, which decodes every byte.
    if (utf8.hasError()) text = QStringDecoder("windows-1252").decode(*bytes);
    if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
    // CR LF is replaced first, else it would become two line ends: "a\r\nb\n" gives "a\nb\n",
    // split to "a", "b" and "" with the last dropped.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (text.endsWith(QLatin1Char('\n'))) lines.removeLast(); // the last line's end opens no further line
    return lines;
}
