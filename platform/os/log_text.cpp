#include "platform/os/log_text.h"

#include <cstdio>

namespace os {

namespace {

bool EhControle(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

} // namespace

// Read by whole characters: a surrogate pair is one character, so a format character above U+FFFF (a tag
// character, say) becomes one "?" like one below it. Half a pair alone is kept, as it always was.
QString SemControle(const QString& texto) {
    QString t;
    t.reserve(texto.size());
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c.isHighSurrogate() && i + 1 < n && texto[i + 1].isLowSurrogate()) {
            const char32_t ponto = QChar::surrogateToUcs4(c, texto[i + 1]);
            if (EhControle(ponto)) {
                t += QLatin1Char('?');
            } else {
                t += c;
                t += texto[i + 1];
            }
            ++i;
        } else {
            t += EhControle(c.unicode()) ? QLatin1Char('?') : c;
        }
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
