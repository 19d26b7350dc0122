#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// One e-mail address with an optional display name.
struct TEnderecoEmail {
    QString Address;
    QString Name;

    // Takes "Nome <a@x>", "<a@x>" or "a@x"; an item holding a control character (a line break, say) is kept
    // whole as the address, so the send refuses it instead of reading a different address out of it.
    void SetText(const QString& text);
    bool IsEmpty() const { return Address.isEmpty() && Name.isEmpty(); }
    bool operator==(const TEnderecoEmail&) const = default;
};

// A list of addresses, settable from one text whose items are separated by "," or ";" (outside double quotes),
// trimmed, empty items dropped: "a@x; b@y", "a@x, Nome <b@y>".
class TListaEnderecos {
public:
    void SetText(const QString& text); // replaces the list
    void Add(const QString& text);     // appends the items of a text
    void Add(const TEnderecoEmail& address);
    void Clear() { items_.clear(); }
    int Count() const { return int(items_.size()); }
    bool IsEmpty() const { return items_.isEmpty(); }
    const QList<TEnderecoEmail>& Items() const { return items_; }
    const TEnderecoEmail& operator[](int i) const { return items_[i]; }

private:
    QList<TEnderecoEmail> items_;
};

// A file attached to a message: its name (without folder) and its bytes, read when it was added.
struct TAnexoEmail {
    QString FileName;
    QByteArray Content;
};

// One e-mail message as the modules fill it before handing it to the SMTP sender.
// Written as MIME: UTF-8 text; with attachments (or a TextPartType) "multipart/mixed" with the text first and
// one part per file, otherwise a single text body. The writer always chooses the boundary itself, whatever
// ContentType says; ContentType (or TextPartType) only decides the text's subtype ("text/html" anywhere in it
// gives an HTML text part).
class TMensagemEmail {
public:
    QString ContentType;
    QStringList Body;
    TEnderecoEmail From;
    TListaEnderecos ReplyTo;
    TListaEnderecos Recipients;
    TListaEnderecos CCList;
    TListaEnderecos BccList; // envelope only, never written in the headers
    QString Subject;
    QDateTime Date; // invalid: the moment the message is written
    // The type of the text as a part of its own ("text/html", "text/plain"; its parameters are not used): when
    // set, the message is "multipart/mixed" with the text as its first part, attachments or not.
    QString TextPartType;

    // Reads the file now and attaches it under its own name. A file that cannot be read raises rtl::Exception
    // naming it, and the message stays as it was.
    void AdicionaAnexo(const QString& path);
    const QList<TAnexoEmail>& Anexos() const { return anexos_; }
    void Clear();

    // The message as it goes on the wire: headers and body with CR LF line ends.
    QByteArray ParaMime() const;

private:
    QList<TAnexoEmail> anexos_;
};

namespace mail {

// An address the envelope and the headers can carry: a local part, "@" and a domain, without blanks, control
// characters or the characters that delimit addresses in a header or an SMTP command.
bool EnderecoValido(const QString& address);

} // namespace mail
