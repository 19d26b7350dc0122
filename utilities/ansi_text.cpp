#include "utilities/ansi_text.h"

// The converter marks a character that code page lacks with its own substitute byte; such a text is encoded
// again one character at a time so that each of those becomes "?".
QByteArray TAnsiText::operator()(const QString& text) {
    QByteArray bytes = encoder_(text);
    if (!encoder_.hasError()) return bytes;
    encoder_.resetState();
    bytes.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QStringEncoder um("windows-1252");
        const QByteArray b = um(QStringView(text).mid(i, n));
        bytes += um.hasError() ? QByteArray("?") : b;
        i += n - 1;
    }
    return bytes;
}
