/*
 * Turns address text into TEnderecoEmail and TListaEnderecos items, reads attachment files into a
 * TMensagemEmail, and checks addresses for the envelope. List texts are cut by SplitItems and each
 * non-blank item is parsed by TEnderecoEmail::SetText. HasControl is shared with
 * mail::EnderecoValido, so an item holding a control character is never taken apart.
 */
#include "platform/smtp/mensagem_email.h"

#include <QFile>
#include <QFileInfo>

#include "platform/rtl/exceptions.h"

namespace {

bool HasControl(const QString& text) {
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F) return true;
    return false;
}

// Splits at "," and ";" that are not inside double quotes.
QStringList SplitItems(const QString& text) {
    QStringList items;
    QString current;
    bool quoted = false;
    for (QChar c : text) {
        // The quote flips the state before the separator test, so in "Silva, Ana" <a@x> the comma
        // stays inside the item; a quote left open keeps the rest of the text in one item.
        if (c == u'"') quoted = !quoted;
        if (!quoted && (c == u',' || c == u';')) {
            items << current;
            current.clear();
        } else {
            current += c;
        }
    }
    items << current;
    return items;
}

} // namespace

void TEnderecoEmail::SetText(const QString& text) {
    const QString item = text.trimmed();
    Name.clear();
    Address = item;
    if (HasControl(item)) return;
    // The last "<" is the one taken, so "A<B <a@x>" gives the name A<B; without a final ">" the
    // trimmed item stays whole as Address and Name is empty.
    const qsizetype open = item.lastIndexOf(u'<');
    if (open < 0 || !item.endsWith(u'>')) return;
    Address = item.mid(open + 1, item.size() - open - 2).trimmed();
    QString name = item.left(open).trimmed();
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"')) name = name.mid(1, name.size() - 2);
    Name = name;
}

void TListaEnderecos::SetText(const QString& text) {
    items_.clear();
    Add(text);
}

void TListaEnderecos::Add(const QString& text) {
    for (const QString& item : SplitItems(text)) {
        if (item.trimmed().isEmpty()) continue;
        TEnderecoEmail address;
        address.SetText(item);
        items_ << address;
    }
}

void TListaEnderecos::Add(const TEnderecoEmail& address) {
    items_ << address;
}

void TMensagemEmail::AdicionaAnexo(const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    if (path.isEmpty() || info.isDir() || !file.open(QIODevice::ReadOnly))
        throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo anexo \"%1\".").arg(path));
    TAnexoEmail anexo{info.fileName(), file.readAll()};
    // readAll gives back what it could read, so the error is checked after it; anexos_ grows only
    // once both checks pass.
    if (file.error() != QFileDevice::NoError)
        throw rtl::Exception(QStringLiteral("Não foi possível ler o arquivo anexo \"%1\".").arg(path));
    anexos_ << anexo;
}

void TMensagemEmail::Clear() {
    *this = TMensagemEmail();
}

namespace mail {

bool EnderecoValido(const QString& address) {
    if (address.isEmpty() || HasControl(address)) return false;
    for (QChar c : address)
        if (c.isSpace() || QStringView(u"<>()\\,;\"").contains(c)) return false;
    const qsizetype at = address.lastIndexOf(u'@');
    // "a@x" passes with at = 1 of 3; "@x" and "a@" fail.
    return at > 0 && at < address.size() - 1;
}

} // namespace mail
