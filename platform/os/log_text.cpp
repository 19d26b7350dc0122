#include "platform/os/log_text.h"

#include <cstdio>

namespace os {

QString SemControle(const QString& texto) {
    QString t = texto;
    for (QChar& c : t) {
        const QChar::Category categoria = c.category();
        if (categoria == QChar::Other_Control || categoria == QChar::Other_Format ||
            categoria == QChar::Separator_Line || categoria == QChar::Separator_Paragraph)
            c = QLatin1Char('?');
    }
    return t;
}

QString TextoDeLog(const QString& texto, const QString& continuacao) {
    QString linhas = texto;
    linhas.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& c : linhas)
        switch (c.unicode()) {
        case u'\r':
        case u'\v':
        case u'\f':
        case u'\u0085':
        case u'\u2028':
        case u'\u2029':
            c = QLatin1Char('\n');
            break;
        default:
            break;
        }
    QStringList partes = linhas.split(QLatin1Char('\n'));
    for (QString& parte : partes)
        parte = SemControle(parte);
    return partes.join(continuacao);
}

void WriteToStandardError(const QStringList& lines) {
    QString texto;
    for (const QString& linha : lines)
        texto += TextoDeLog(linha, QStringLiteral("\n    ")) + QLatin1Char('\n');
    const QByteArray bytes = texto.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace os
