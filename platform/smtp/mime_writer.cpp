// Writes a TMensagemEmail as an Internet message (RFC 5322 headers, MIME body).
#include <QLocale>
#include <QMimeDatabase>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QUuid>

#include "platform/smtp/mensagem_email.h"

namespace {

constexpr qsizetype kLineLimit = 76;

// Control characters (line breaks above all) become blanks, so no text can start a header of its own.
QString OneLine(QString text) {
    for (QChar& c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) c = u' ';
    return text;
}

bool PrintableAscii(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    return true;
}

// RFC 2047 encoded words of at most 45 UTF-8 bytes each (75 characters written), never splitting a character.
QByteArray EncodedWords(const QString& text) {
    QList<QByteArray> words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is taken as one unit, so its four UTF-8 bytes always land in the same
        // word.
        const qsizetype n = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QByteArray bytes = text.mid(i, n).toUtf8();
        // The test runs before appending, so a word is never empty unless the text is: the first
        // character's four bytes at most always fit. 45 bytes become exactly 60 base64 characters.
        if (chunk.size() + bytes.size() > 45) {
            words << chunk;
            chunk.clear();
        }
        chunk += bytes;
        i += n;
    }
    if (!chunk.isEmpty() || words.isEmpty()) words << chunk;
    QByteArray out;
    for (const QByteArray& w : words) {
        if (!out.isEmpty()) out += ' ';
        out += "=?UTF-8?B?" + w.toBase64() + "?=";
    }
    return out;
}

// A quoted string of printable ASCII.
QByteArray Quoted(const QString& line) {
    QByteArray quoted = "\"";
    for (QChar c : line) {
        if (c == u'"' || c == u'\\') quoted += '\\';
        quoted += char(c.unicode());
    }
    return quoted + '"';
}

QByteArray Unstructured(const QString& text) {
    const QString line = OneLine(text);
    // Printable ASCII goes out as it is, unless it holds "=?", which is encoded too so a reader
    // cannot take it for an encoded word.
    if (PrintableAscii(line) && !line.contains(QStringLiteral("=?"))) return line.toLatin1();
    return EncodedWords(line);
}

QByteArray Phrase(const QString& name) {
    const QString line = OneLine(name).trimmed();
    // A printable ASCII name is always quoted, so a comma or "<" in it cannot split the address
    // list.
    if (!PrintableAscii(line) || line.contains(QStringLiteral("=?"))) return EncodedWords(line);
    return Quoted(line);
}

QByteArray Mailbox(const TEnderecoEmail& address) {
    const QByteArray addr = OneLine(address.Address).toUtf8();
    // A blank name writes the bare address, without angle brackets.
    if (OneLine(address.Name).trimmed().isEmpty()) return addr;
    return Phrase(address.Name) + " <" + addr + ">";
}

QByteArray AddressList(const TListaEnderecos& list) {
    QList<QByteArray> parts;
    for (const TEnderecoEmail& a : list.Items())
        parts << Mailbox(a);
    return parts.join(", ");
}

// One header, folded before blanks so that its lines stay near 76 characters.
void Header(QByteArray& out, const char* name, const QByteArray& value) {
    QByteArray line = QByteArray(name) + ':';
    qsizetype length = line.size();
    const qsizetype nameLength = length;
    for (const QByteArray& word : value.split(' ')) {
        // Only a non-empty word after the first one can start a new line, and words are never
        // split, so one long word (an encoded word, the Message-ID) may pass 76 characters. The
        // continuation line begins with the blank added below.
        if (length > nameLength && !word.isEmpty() && length + 1 + word.size() > kLineLimit) {
            line += "\r\n";
            length = 0;
        }
        line += ' ' + word;
        length += 1 + word.size();
    }
    out += line + "\r\n";
}

QByteArray DateValue(const QDateTime& when) {
    // offsetFromUtc is in seconds: -10800 gives -180 minutes, written "-0300". The C locale keeps
    // day and month names in English whatever the system's language.
    const int offset = when.offsetFromUtc() / 60;
    const int abs = offset < 0 ? -offset : offset;
    return QLocale::c().toString(when, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss")).toLatin1() + ' ' +
           (offset < 0 ? '-' : '+') + QByteArray::number(abs / 60).rightJustified(2, '0') +
           QByteArray::number(abs % 60).rightJustified(2, '0');
}

QByteArray MessageId(const TEnderecoEmail& from) {
    static const QRegularExpression hostName(QStringLiteral("^[A-Za-z0-9.-]+$"));
    QString domain = from.Address.mid(from.Address.lastIndexOf(u'@') + 1);
    // The text after the last "@" (the whole address when there is none) becomes the domain only
    // if it is non-empty and made of letters, digits, dots and hyphens.
    if (!hostName.match(domain).hasMatch()) domain = QStringLiteral("pelmar.localdomain");
    return '<' + QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() + '@' + domain.toLatin1() + '>';
}

// The body lines as quoted-printable UTF-8: every line break inside an item (CR LF, CR or LF) ends a line.
QByteArray QuotedPrintable(const QStringList& body) {
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    QByteArray out;
    for (const QString& item : body) {
        for (const QString& line : item.split(breaks)) {
            const QByteArray bytes = line.toUtf8();
            qsizetype length = 0;
            for (qsizetype i = 0; i < bytes.size(); ++i) {
                const uchar b = uchar(bytes[i]);
                const bool last = i == bytes.size() - 1;
                QByteArray token;
                // A blank or tab is kept unless it is the line's last byte, where it becomes =20
                // or =09. "=" and any byte outside 33..126 become =XX, so "é" (C3 A9) gives
                // =C3=A9.
                if ((b == ' ' || b == '\t') && !last)
                    token = QByteArray(1, char(b));
                else if (b >= 33 && b <= 126 && b != '=')
                    token = QByteArray(1, char(b));
                else
                    token = '=' + QByteArray(1, char(b)).toHex().toUpper();
                // 75 leaves room for the soft break "=", and a three-character =XX token is never
                // split across lines.
                if (length + token.size() > kLineLimit - 1) {
                    out += "=\r\n";
                    length = 0;
                }
                out += token;
                length += token.size();
            }
            out += "\r\n";
        }
    }
    return out;
}

QByteArray Base64Lines(const QByteArray& content) {
    const QByteArray encoded = content.toBase64();
    QByteArray out;
    // Each 76-character slice gets its own CR LF; empty content writes no line.
    for (qsizetype i = 0; i < encoded.size(); i += kLineLimit)
        out += encoded.mid(i, kLineLimit) + "\r\n";
    return out;
}

// A parameter carrying a file name: quoted when it is plain ASCII, else RFC 2231 UTF-8.
QByteArray FileNameParameter(const char* name, const QString& fileName) {
    const QString line = OneLine(fileName);
    if (PrintableAscii(line)) {
        return QByteArray(name) + '=' + Quoted(line);
    }
    // "ação.pdf" becomes filename*=UTF-8''a%C3%A7%C3%A3o.pdf.
    return QByteArray(name) + "*=UTF-8''" + line.toUtf8().toPercentEncoding();
}

QByteArray TextPart(const TMensagemEmail& message) {
    const bool html = message.ContentType.contains(QStringLiteral("text/html"), Qt::CaseInsensitive) ||
                      message.TextPartType.contains(QStringLiteral("text/html"), Qt::CaseInsensitive);
    return QByteArray("Content-Type: text/") + (html ? "html" : "plain") +
           "; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n\r\n" +
           QuotedPrintable(message.Body);
}

QByteArray AttachmentPart(const TAnexoEmail& anexo) {
    static const QMimeDatabase types;
    // The type comes from the extension alone, never from the bytes; an unknown extension gives
    // the database's default type.
    const QString type = types.mimeTypeForFile(anexo.FileName, QMimeDatabase::MatchExtension).name();
    return "Content-Type: " + type.toLatin1() + ";\r\n " + FileNameParameter("name", anexo.FileName) +
           "\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Disposition: attachment;\r\n " +
           FileNameParameter("filename", anexo.FileName) + "\r\n\r\n" + Base64Lines(anexo.Content);
}

} // namespace

QByteArray TMensagemEmail::ParaMime() const {
    QByteArray out;
    // Reply-To, To and Cc are written only when their lists have items; Bcc never is.
    Header(out, "Date", DateValue(Date.isValid() ? Date : QDateTime::currentDateTime()));
    Header(out, "From", Mailbox(From));
    if (!ReplyTo.IsEmpty()) Header(out, "Reply-To", AddressList(ReplyTo));
    if (!Recipients.IsEmpty()) Header(out, "To", AddressList(Recipients));
    if (!CCList.IsEmpty()) Header(out, "Cc", AddressList(CCList));
    Header(out, "Subject", Unstructured(Subject));
    Header(out, "Message-ID", MessageId(From));
    Header(out, "MIME-Version", "1.0");
    // Here the text part's own Content-Type and Content-Transfer-Encoding close the header block,
    // followed by the blank line and the body.
    if (anexos_.isEmpty() && TextPartType.isEmpty()) return out + TextPart(*this);

    // "=_" never occurs in quoted-printable or base64 text, so the boundary cannot appear inside a part.
    const QByteArray boundary =
        "=_Pelmar_" + QByteArray::number(QRandomGenerator::system()->generate64(), 16).rightJustified(16, '0');
    // The blank line after this header ends the message's headers; the first delimiter follows.
    out += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
    // The line break before a delimiter belongs to the delimiter: each part gets one more, so that its own
    // last line keeps its line end.
    out += "--" + boundary + "\r\n" + TextPart(*this);
    for (const TAnexoEmail& anexo : anexos_)
        out += "\r\n--" + boundary + "\r\n" + AttachmentPart(anexo);
    return out + "\r\n--" + boundary + "--\r\n";
}
