// The message object and what a standard parser reads in the MIME text it writes.
#include <QCryptographicHash>
#include <gtest/gtest.h>

#include "mail_test_support.h"
#include "platform/rtl/exceptions.h"

using mailtest::Addresses;
using mailtest::ParseWritten;

// Each case replaces the whole list from one text. Both ";" and "," split items, empty items
// between separators are dropped, and a comma inside a quoted display name stays part of that
// name.
TEST(MensagemEmail, AddressListsFromOneText) {
    struct Case {
        QString text;
        QStringList addresses;
        QStringList names;
    };
    const Case cases[] = {
        {"a@x.com; b@y.com", {"a@x.com", "b@y.com"}, {"", ""}},
        {"a@x.com, b@y.com", {"a@x.com", "b@y.com"}, {"", ""}},
        {" ; a@x.com ;;, b@y.com , ", {"a@x.com", "b@y.com"}, {"", ""}},
        {"Fulano <f@x.com>; \"Silva, João\" <j@y.com>", {"f@x.com", "j@y.com"}, {"Fulano", "Silva, João"}},
        {"", {}, {}},
        // A line break inside an item keeps the item whole, so the send refuses it.
        {"a@x.com\r\nBcc: <b@y.com>", {"a@x.com\r\nBcc: <b@y.com>"}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TListaEnderecos list;
        list.SetText(QStringLiteral("old@x.com"));
        list.SetText(c.text);
        QStringList addresses, names;
        // The comma operator appends to both lists in one statement, so each address stays at the
        // same index as its name.
        for (const TEnderecoEmail& a : list.Items())
            addresses << a.Address, names << a.Name;
        EXPECT_EQ(addresses, c.addresses);
        EXPECT_EQ(names, c.names);
    }
}

// Only a bare address passes. Display names, angle brackets, a quoted local part, whitespace, line
// breaks and two addresses in one string are all refused, while a bracketed IP literal as the
// domain is accepted.
TEST(MensagemEmail, AddressValidity) {
    for (const char* good : {"a@x.com", "nome.sobrenome+nfe@revenda.com.br", "a@[127.0.0.1]"})
        EXPECT_TRUE(mail::EnderecoValido(QString::fromUtf8(good))) << good;
    for (const char* bad : {"", "semarroba", "@x.com", "a@", "a@x.com\r\n", "a\n@x.com", "a b@x.com", "<a@x.com>",
                            "a@x.com,b@y.com", "\"a\"@x.com"})
        EXPECT_FALSE(mail::EnderecoValido(QString::fromUtf8(bad))) << bad;
}

// A readable attachment is added before the failing ones so the test can check that each failed
// add leaves it in place.
TEST(MensagemEmail, UnreadableAttachmentRaisesAndLeavesTheMessageAsItWas) {
    QTemporaryDir dir;
    TMensagemEmail message;
    message.AdicionaAnexo(mailtest::WriteFile(dir, QStringLiteral("nota.xml"), "<nfe/>"));
    // A missing file, a directory and an empty path must each throw, and each exception message
    // must contain the path it was given.
    for (const QString& path : {dir.filePath(QStringLiteral("naoexiste.pdf")), dir.path(), QString()}) {
        try {
            message.AdicionaAnexo(path);
            ADD_FAILURE() << "no exception for " << path.toStdString();
        } catch (const rtl::Exception& e) {
            EXPECT_TRUE(e.Message.contains(path)) << e.Message.toStdString();
        }
    }
    // Exactly one attachment is left, and it is named by its file name alone, not by the temporary
    // directory's path.
    ASSERT_EQ(message.Anexos().size(), 1);
    EXPECT_EQ(message.Anexos()[0].FileName, QStringLiteral("nota.xml"));
}

// A plain text body without attachments, whatever the callers put in ContentType; long and accented lines
// come back exactly, line breaks inside a body item included.
TEST(MensagemEmail, PlainTextBodyWithoutAttachments) {
    TMensagemEmail message;
    message.ContentType = "multipart/alternative; boundary=\"\"";
    // Neither multipart value reaches the output: with no attachments the written message is still
    // text/plain, as the content_type check below shows.
    message.ContentType = "multipart/mixed";
    message.From.Address = "envio@revenda.com.br";
    message.Recipients.SetText("cliente@x.com");
    message.Subject = "Aviso";
    // Each of the 40 repeats is 12 characters, so with "fim " the line is 484 characters. That is
    // far past the 78-byte limit checked below, yet the parser must return it unbroken.
    const QString longLine = QString("Ação = 100% ").repeated(40) + "fim ";
    // A CRLF and a lone LF inside one body item both come back as "\n". A line that starts with
    // "." must come back with its dot intact.
    message.Body << "Prezado Cliente,"
                 << "" << longLine << "linha\r\ncom quebra\nde linha"
                 << ".ponto no início";
    const QJsonObject parsed = ParseWritten(message);
    EXPECT_EQ(parsed["content_type"].toString(), "text/plain");
    EXPECT_EQ(parsed["text"].toString(),
              "Prezado Cliente,\n\n" + longLine + "\nlinha\ncom quebra\nde linha\n.ponto no início\n");
    EXPECT_TRUE(parsed["attachments"].toArray().isEmpty());
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
    // Every physical line of the written MIME text must stay within 78 bytes, so the long line has
    // to be folded or encoded.
    for (const QByteArray& line : message.ParaMime().split('\n'))
        EXPECT_LE(line.size(), 78) << line.toStdString();

    // In the single-part case an HTML ContentType is kept. The parser reports only the bare type,
    // without its charset parameter.
    message.ContentType = "text/html; charset=\"utf-8\"";
    EXPECT_EQ(ParseWritten(message)["content_type"].toString(), "text/html");
}

// A text part of its own: "multipart/mixed" with one HTML part, with or without attachments.
TEST(MensagemEmail, HtmlTextAsAPartOfItsOwn) {
    TMensagemEmail message;
    message.ContentType = "multipart/mixed; charset=\"utf-8\"";
    // Setting TextPartType puts the body in a part of its own inside the multipart container, and
    // the parser reports that part's type as text_type.
    message.TextPartType = "text/html;charset=\"utf-8\"";
    message.From.Address = "envio@revenda.com.br";
    message.Recipients.SetText("cliente@x.com");
    message.Body << "<html><body><p>Título</p></body></html>";
    QJsonObject parsed = ParseWritten(message);
    EXPECT_EQ(parsed["content_type"].toString(), "multipart/mixed");
    EXPECT_EQ(parsed["text_type"].toString(), "text/html");
    EXPECT_EQ(parsed["text"].toString(), "<html><body><p>Título</p></body></html>\n");
    EXPECT_TRUE(parsed["attachments"].toArray().isEmpty());
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
    // Clear also empties TextPartType, so a reused message does not carry the separate HTML part
    // into the next one.
    message.Clear();
    EXPECT_TRUE(message.TextPartType.isEmpty());
}

// Whatever a caller puts in a subject, a display name or an attachment name stays on its header line.
TEST(MensagemEmail, LineBreaksInFieldsCannotAddHeaders) {
    QTemporaryDir dir;
    TMensagemEmail message;
    message.From.Address = "envio@revenda.com.br";
    message.From.Name = "Revenda\r\nX-Injetado: 1";
    message.Recipients.SetText("cliente@x.com");
    message.Subject = "Oi\r\nBcc: intruso@x.com";
    message.Body << "texto";
    message.AdicionaAnexo(mailtest::WriteFile(dir, QStringLiteral("nota\r\nX-Outro: 2.txt"), "a"));
    const QJsonObject parsed = ParseWritten(message);
    // Only headers the writer emits itself may appear. A "Bcc", "X-Injetado" or "X-Outro" carried
    // in by a line break would show up here as an extra header name.
    for (const QJsonValue& name : parsed["header_names"].toArray())
        EXPECT_TRUE(QStringList({"Date", "From", "To", "Subject", "Message-ID", "MIME-Version", "Content-Type"})
                        .contains(name.toString()))
            << name.toString().toStdString();
    // Each CR and each LF becomes one space, so "\r\n" turns into two spaces and the text after it
    // stays inside the subject.
    EXPECT_EQ(parsed["subject"].toString(), "Oi  Bcc: intruso@x.com");
    EXPECT_EQ(Addresses(parsed, "from"), QStringList{"Revenda  X-Injetado: 1 <envio@revenda.com.br>"});
    const QJsonArray attachments = parsed["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 1);
    // The file on disk really has a CRLF in its name, and the name written for the attachment has
    // the same two-space replacement.
    EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "nota  X-Outro: 2.txt");
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
}
