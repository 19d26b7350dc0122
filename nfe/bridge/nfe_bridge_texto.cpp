/*
 * Implements the bridge's text helpers: CDATA stripping, whole-file text writes that can append,
 * the local time-zone bias, key-checked file names, and XML builders that concatenate escaped
 * values.
 */
#include "nfe/bridge/nfe_bridge_texto.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <ctime>
#include <fcntl.h>
#include <unistd.h>

#include "nfe/xml/nfe_xml_writer_document.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/exceptions.h"

namespace nfe {

QString RetiraCDATA(const QString& texto) {
    QString resultado = texto;
    resultado.remove(QStringLiteral("<![CDATA["), Qt::CaseInsensitive);
    // Each marker is removed on its own, so a lone "]]>" with no opening marker is dropped as
    // well.
    resultado.remove(QStringLiteral("]]>"), Qt::CaseInsensitive);
    return resultado;
}

void GravaArquivoTexto(const QString& Arquivo, const QString& Texto, const QString& Modo, bool UTF8) {
    // The same encoding decodes the old lines and encodes the whole result.
    const char* codificacao = UTF8 ? "UTF-8" : "windows-1252";
    QString conteudo;
    if (Modo == QLatin1String("A")) {
        // The lines already there, read only from a file of that name: a link is replaced, not read through.
        const int fd = ::open(QFile::encodeName(Arquivo).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        QFile existente;
        // QFile adopts the descriptor and closes it. If adoption fails, the branch below closes
        // it. A missing file leaves conteudo empty, so only the new line is written.
        if (fd >= 0 && existente.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
            conteudo = QStringDecoder(codificacao).decode(existente.readAll());
            // A last line without its newline gets one, so the new text starts on its own line; an
            // empty file stays empty.
            if (!conteudo.isEmpty() && !conteudo.endsWith(QLatin1Char('\n'))) conteudo += QLatin1Char('\n');
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
    // For example, "abc" appended to a file holding "x" gives "x\nabc\n".
    conteudo += Texto + QLatin1Char('\n');
    QStringEncoder encoder(codificacao);
    os::WriteWholeFile(Arquivo, encoder.encode(conteudo));
}

int LeFusoHorario() {
    // The C library reads the zone from TZ or the system's settings; tzset picks up a changed TZ.
    tzset();
    const std::time_t agora = static_cast<std::time_t>(rtl::CurrentDateTime().toSecsSinceEpoch());
    std::tm local{};
    localtime_r(&agora, &local);
    // tm_gmtoff is seconds east of UTC with any daylight saving in force, so at UTC+1 it is 3600,
    // which gives -60.
    return static_cast<int>(-local.tm_gmtoff / 60);
}

QString ArquivoDaChave(const QString& pasta, const QString& prefixo, const QString& chave, const QString& sufixo) {
    bool digitos = chave.size() == 44;
    // Because the size test comes first, an empty key fails; only '0' to '9' count, so other
    // Unicode digits fail.
    for (const QChar c : chave)
        digitos = digitos && c >= QLatin1Char('0') && c <= QLatin1Char('9');
    if (!digitos)
        throw rtl::Exception(QStringLiteral("Chave de acesso inválida para nome de arquivo: \"%1\"").arg(chave));
    return QDir(pasta).filePath(prefixo + chave + sufixo);
}

namespace montagem {

QString Tag(const char* nome, const QString& valor) {
    const QString n = QLatin1String(nome);
    // Only the value is escaped; the name goes in as it stands.
    return QLatin1Char('<') + n + QLatin1Char('>') + escrita::EscapaValor(valor, n) + QStringLiteral("</") + n +
           QLatin1Char('>');
}

QString Grupo(const char* nome, Atributos atributos, const QString& conteudo) {
    const QString n = QLatin1String(nome);
    QString texto = QLatin1Char('<') + n;
    for (const auto& [atributo, valor] : atributos)
        texto += QLatin1Char(' ') + QLatin1String(atributo) + QStringLiteral("=\"") +
                 escrita::EscapaValor(valor, QLatin1String(atributo)) + QLatin1Char('"');
    // The content is appended unescaped, as the caller's finished XML.
    return texto + QLatin1Char('>') + conteudo + QStringLiteral("</") + n + QLatin1Char('>');
}

QString Grupo(const char* nome, const QString& conteudo) {
    return Grupo(nome, {}, conteudo);
}

QString Dinheiro(double valor) {
    return escrita::Valor(valor);
}

} // namespace montagem

} // namespace nfe
