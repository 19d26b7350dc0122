// The SMTP sender against real SMTP servers on loopback.
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QRandomGenerator>
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/smtp/email_tarnek_object.h"
#include "mail_test_support.h"
#include "platform/os/sleeper.h"

using mailtest::Addresses;
using testsupport::SmtpServer;

namespace {

// The loopback servers started once for the suite, one per behaviour. They are: plain, TLS by
// STARTTLS or implicit, AUTH required, never answering, a certificate from a CA the client does
// not trust, and a STARTTLS offer that is then refused.
enum class Server { Clear, Offered, Implicit, StartTlsAuth, AuthRequired, Silent, OtherCa, OfferedOtherCa, Refused };
// Which sender entry point a case calls; EnviarSsl is Enviar with its SSL flag set.
enum class Way { Enviar, EnviarSsl, Enviar365 };

// A password no server accepts; the end of the first test also searches output and records for it.
const QString kWrongPassword = QStringLiteral("Errada-Senha-4Kx");

// A loopback port that listens but never answers: shows whether a send tried to connect.
class Listener {
public:
    // The address is zeroed, so sin_port is 0 and bind takes a free port, which getsockname then
    // reads back.
    Listener() {
        // Non-blocking, so accept in Connected returns at once instead of waiting.
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof a;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), len);
        ::listen(fd_, 8);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
    }
    ~Listener() { ::close(fd_); }
    int Port() const { return port_; }
    // Takes one pending connection off the queue and closes it, and returns false when none is
    // waiting. Each call consumes one connection, so a second call after a single connection
    // returns false.
    bool Connected() const {
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c >= 0) ::close(c);
        return c >= 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// A minimal message that can be sent; to goes through SetText, so one string may hold several
// addresses.
TMensagemEmail Mensagem(const QString& to = QStringLiteral("cliente@x.com")) {
    TMensagemEmail m;
    m.From.Address = QStringLiteral("envio@revenda.com.br");
    m.Recipients.SetText(to);
    m.Subject = QStringLiteral("Teste");
    m.Body << QStringLiteral("Corpo");
    return m;
}

class SmtpSendTest : public ::testing::Test {
protected:
    // Runs once for the whole suite. The servers and the certificate folder outlive every test and
    // are shared by all of them, so tests compare message counts before and after rather than
    // absolute counts.
    static void SetUpTestSuite() {
        otherCa_ = new QTemporaryDir;
        QString why;
        // Certificates from a second CA; servers given this folder present a chain the client
        // cannot verify.
        ASSERT_TRUE(SmtpServer::MakeCertificates(otherCa_->path(), &why)) << why.toStdString();
        servers_ = new std::map<Server, std::unique_ptr<SmtpServer>>;
        auto start = [](Server kind, SmtpServer::Options o) { (*servers_)[kind] = std::make_unique<SmtpServer>(o); };
        start(Server::Clear, {});
        start(Server::Offered, {.tls = SmtpServer::Tls::Offered});
        start(Server::Implicit, {.tls = SmtpServer::Tls::Implicit});
        start(Server::StartTlsAuth, {.tls = SmtpServer::Tls::StartTls, .authRequired = true});
        start(Server::AuthRequired, {.authRequired = true});
        start(Server::Silent, {.silent = true});
        start(Server::OtherCa, {.tls = SmtpServer::Tls::Implicit, .certificates = otherCa_->path()});
        start(Server::OfferedOtherCa, {.tls = SmtpServer::Tls::Offered, .certificates = otherCa_->path()});
        start(Server::Refused, {.tls = SmtpServer::Tls::Refused});
        // The client reads its CA from this environment variable, so servers using the default
        // certificates are verified.
        qputenv("PELMAR_SMTP_CA_FILE", SmtpServer::CaFile().toLocal8Bit());
    }
    static void TearDownTestSuite() {
        // The servers are deleted first, before the folder holding the certificates some of them
        // use.
        delete servers_;
        delete otherCa_;
    }
    // Runs before each test, so a server that failed to start stops the test and prints its error.
    void SetUp() override {
        for (const auto& [kind, server] : *servers_)
            ASSERT_TRUE(server->Running()) << server->Error().toStdString();
    }
    // at throws for a kind that was never started.
    static SmtpServer& server(Server kind) { return *servers_->at(kind); }

    QList<int> sleeps_;
    // Replaces the sender's pause for the life of each test object: the requested milliseconds are
    // recorded in sleeps_ instead of slept.
    os::ScopedSleeper sleeper_{[this](int ms) { sleeps_ << ms; }};

    static inline QTemporaryDir* otherCa_ = nullptr;
    static inline std::map<Server, std::unique_ptr<SmtpServer>>* servers_ = nullptr;
};

// One send scenario. tls and auth describe what the server must have recorded for a successful
// send: whether the session was encrypted and whether AUTH was used.
struct SendCase {
    const char* what;
    Server server;
    Way way;
    QString user;
    QString password;
    bool result;
    bool tls = false;
    bool auth = false;
    QString host = QStringLiteral("127.0.0.1");
    QString to = QStringLiteral("cliente@x.com");
    // Passed to the sender as its timeout; the silent-server case sets 1, the figure its expected
    // reason quotes.
    int timeout = 10;
    int port = 0; // 0: the server's
};

TEST_F(SmtpSendTest, SendsAsConfiguredAndAnswersTheOutcome) {
    const QString U = SmtpServer::User(), P = SmtpServer::Password();
    // After result, rows fill the fields in declaration order: tls, auth, host, to, timeout, port.
    // A blank or whitespace-only user or password means no AUTH, which the plain server accepts
    // and a server requiring AUTH refuses.
    const SendCase cases[] = {
        {"clear, with credentials", Server::Clear, Way::Enviar, U, P, true, false, true},
        {"STARTTLS offered with SSL off: TLS before AUTH", Server::Offered, Way::Enviar, U, P, true, true, true,
         QStringLiteral("localhost")},
        {"STARTTLS required with SSL off: upgraded", Server::StartTlsAuth, Way::Enviar, U, P, true, true, true},
        {"STARTTLS offered, then refused: nothing in clear text", Server::Refused, Way::Enviar, U, P, false},
        {"STARTTLS offered by a certificate from another CA: no fallback to clear text", Server::OfferedOtherCa,
         Way::Enviar, U, P, false},
        {"clear, blank user with a password", Server::Clear, Way::Enviar, "  ", P, true},
        {"clear, user with a blank password", Server::Clear, Way::Enviar, U, " ", true},
        {"AUTH required, right credentials", Server::AuthRequired, Way::Enviar, U, P, true, false, true},
        {"AUTH required, wrong password", Server::AuthRequired, Way::Enviar, U, kWrongPassword, false},
        {"AUTH required, no user", Server::AuthRequired, Way::Enviar, "", P, false},
        {"implicit TLS, with credentials", Server::Implicit, Way::EnviarSsl, U, P, true, true, true,
         QStringLiteral("localhost")},
        {"implicit TLS, no credentials", Server::Implicit, Way::EnviarSsl, "", "", true, true},
        {"implicit TLS against a STARTTLS server", Server::StartTlsAuth, Way::EnviarSsl, U, P, false},
        {"STARTTLS with Enviar365", Server::StartTlsAuth, Way::Enviar365, U, P, true, true, true},
        {"Enviar365 with a blank user", Server::StartTlsAuth, Way::Enviar365, "", P, false},
        {"Enviar365 with a blank user still authenticates", Server::Offered, Way::Enviar365, "", P, false},
        {"Enviar365 with a wrong password", Server::StartTlsAuth, Way::Enviar365, U, kWrongPassword, false},
        {"Enviar365 upgrades a server that offers STARTTLS", Server::Offered, Way::Enviar365, U, P, true, true, true},
        {"Enviar365 against a server without TLS", Server::Clear, Way::Enviar365, U, P, false},
        {"a refused recipient", Server::Clear, Way::Enviar, U, P, false, false, false, "127.0.0.1",
         "cliente@x.com; " + SmtpServer::RefusedRecipient()},
        {"a server that never answers", Server::Silent, Way::Enviar, "", "", false, false, false, "127.0.0.1",
         "cliente@x.com", 1},
        {"a closed port", Server::Clear, Way::Enviar, U, P, false, false, false, "127.0.0.1", "cliente@x.com", 10, 1},
        {"a host that does not resolve", Server::Clear, Way::Enviar, U, P, false, false, false, "naoexiste.invalid"},
        {"a certificate from another CA", Server::OtherCa, Way::EnviarSsl, U, P, false},
    };

    // Why a send failed, where the reason is the point of the case.
    const std::map<std::string, QString> reasons = {
        {"STARTTLS offered, then refused: nothing in clear text",
         "O servidor de e-mail ofereceu STARTTLS e não o concluiu; nada foi enviado sem criptografia."},
        {"Enviar365 against a server without TLS", "O servidor de e-mail não oferece STARTTLS."},
        {"a refused recipient", "O servidor de e-mail respondeu 550 5.1.1 Destinatario recusado"},
        {"a server that never answers", "O servidor de e-mail não respondeu em 1 s."},
        {"a closed port", "Não foi possível conectar ao servidor de e-mail 127.0.0.1 na porta 1."},
        {"a host that does not resolve", "O servidor de e-mail naoexiste.invalid não foi encontrado."},
    };

    // Everything the sends print is captured, so the end of the test can check that no password
    // appears in it.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (const SendCase& c : cases) {
        SCOPED_TRACE(c.what);
        SmtpServer& s = server(c.server);
        // Counted before the send because each server keeps the messages of earlier cases and
        // tests.
        const qsizetype before = s.Messages().size();
        // A fresh sender per case, so nothing from a previous case carries over.
        TEmailTarnekObject sender;
        const TMensagemEmail m = Mensagem(c.to);
        // A nonzero port in the row overrides the server's, as the closed-port row does with port
        // 1.
        const int port = c.port ? c.port : s.Port();
        // Enviar365 takes no SSL flag; Enviar gets it set only for the EnviarSsl rows.
        const bool result = c.way == Way::Enviar365 ? sender.Enviar365(c.host, c.user, c.password, port, m, c.timeout)
                                                    : sender.Enviar(c.host, c.user, c.password, port,
                                                                    c.way == Way::EnviarSsl, m, c.timeout);
        EXPECT_EQ(result, c.result);
        // The last error is empty exactly when the send succeeded, and its text is printed when
        // this check fails.
        EXPECT_EQ(sender.UltimoErro().isEmpty(), c.result) << sender.UltimoErro().toStdString();
        if (const auto reason = reasons.find(c.what); reason != reasons.end())
            EXPECT_EQ(sender.UltimoErro(), reason->second);
        const auto received = s.Messages();
        // A success adds one message to that server's record and a failure adds none; the
        // refused-recipient row shows that one refused RCPT drops the whole message.
        EXPECT_EQ(received.size(), before + (c.result ? 1 : 0));
        // The detail checks need exactly the new message, because otherwise received.last() could
        // be an earlier one.
        if (!c.result || received.size() != before + 1) continue;
        const auto& r = received.last();
        EXPECT_EQ(r.mailFrom, "envio@revenda.com.br");
        // Every successful row sends only to the default recipient.
        EXPECT_EQ(r.rcptTos, QStringList{"cliente@x.com"});
        EXPECT_EQ(r.tls, c.tls);
        if (c.tls) {
            EXPECT_TRUE(r.tlsVersion == "TLSv1.2" || r.tlsVersion == "TLSv1.3") << r.tlsVersion.toStdString();
        }
        // AUTH appears in the record exactly when the row expects it.
        EXPECT_EQ(!r.authMechanism.isEmpty(), c.auth) << r.authMechanism.toStdString();
        if (c.auth) {
            EXPECT_TRUE(r.authMechanism == "LOGIN" || r.authMechanism == "PLAIN");
            EXPECT_EQ(r.authTls, c.tls); // the credentials travelled over TLS whenever there was TLS
        }
        // The login the server saw is the real user for authenticated rows and empty otherwise.
        EXPECT_EQ(r.authLogin, c.auth ? U : QString());
    }
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout()) +
                        QString::fromStdString(testing::internal::GetCapturedStderr());

    // No password in what the test process wrote, nor in what the servers recorded.
    for (const QString& secret : {P, kWrongPassword}) {
        // Checked for both the right and the wrong password.
        EXPECT_FALSE(out.contains(secret));
        for (const auto& [kind, srv] : *servers_) {
            // Every file each server recorded is scanned for the secret as raw UTF-8 bytes.
            QDirIterator files(srv->RecordFolder(), QDir::Files);
            while (files.hasNext()) {
                QFile f(files.next());
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                EXPECT_FALSE(f.readAll().contains(secret.toUtf8())) << f.fileName().toStdString();
            }
        }
    }
}

// One object, three messages in a row each way: Enviar pauses one second per call, Enviar365 never; an object
// that once used implicit TLS keeps it.
TEST_F(SmtpSendTest, OneObjectSendsSeveralMessages) {
    // One sender object is used for all six sends.
    TEmailTarnekObject sender;
    SmtpServer& implicit = server(Server::Implicit);
    const qsizetype before = implicit.Messages().size();
    // The first send uses implicit TLS. The next two pass false yet still reach the implicit-TLS
    // server and succeed, because the object keeps that mode.
    EXPECT_TRUE(sender.Enviar("127.0.0.1", "", "", implicit.Port(), true, Mensagem(), 10));
    EXPECT_TRUE(sender.Enviar("127.0.0.1", "", "", implicit.Port(), false, Mensagem(), 10));
    EXPECT_TRUE(sender.Enviar("127.0.0.1", "", "", implicit.Port(), false, Mensagem(), 10));
    EXPECT_EQ(implicit.Messages().size(), before + 3);
    // Each Enviar call asked for a 1000 ms pause, which the fixture's sleeper recorded instead of
    // sleeping.
    EXPECT_EQ(sleeps_, (QList<int>{1000, 1000, 1000}));

    // Cleared so the Enviar365 sends are judged on their own.
    sleeps_.clear();
    SmtpServer& starttls = server(Server::StartTlsAuth);
    const qsizetype before365 = starttls.Messages().size();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(
            sender.Enviar365("localhost", SmtpServer::User(), SmtpServer::Password(), starttls.Port(), Mensagem(), 10));
    EXPECT_EQ(starttls.Messages().size(), before365 + 3);
    EXPECT_TRUE(sleeps_.isEmpty());
}

// What the callers build arrives intact, read back with Python's email parser.
TEST_F(SmtpSendTest, TheMessageArrivesIntact) {
    QTemporaryDir dir;
    QByteArray binary;
    // All 256 byte values and then random bytes, so every possible byte must survive the
    // attachment's encoding.
    for (int i = 0; i < 256; ++i)
        binary += char(i);
    for (int i = 0; i < 5000; ++i)
        binary += char(QRandomGenerator::global()->bounded(256));
    const QString pdf = mailtest::WriteFile(dir, QStringLiteral("DANFE.pdf"), binary);
    // A non-ASCII file name and content exercise the encoding of attachment headers.
    const QString accented = mailtest::WriteFile(dir, QStringLiteral("Relatório de Emissão ção.txt"), "conteúdo");

    TMensagemEmail m;
    m.ContentType = QStringLiteral("multipart/alternative; boundary=\"\"");
    // A line that is only a dot would end SMTP DATA, and a leading dot would be eaten, unless the
    // sender escapes them. The parsed text below shows both lines arrive unchanged.
    m.Body << QStringLiteral("Prezado(a) João,") << QStringLiteral("Segue a nota nº 123.") << QStringLiteral(".")
           << QStringLiteral(".linha com ponto");
    m.From.Address = QStringLiteral("envio@revenda.com.br");
    m.From.Name = QStringLiteral("Revenda São José");
    m.ReplyTo.SetText(QStringLiteral("resposta@revenda.com.br"));
    m.Subject = QStringLiteral("Nota Fiscal nº 123 – emissão de março");
    // SetText accepts both ; and , as separators, plus a display name before an address in angle
    // brackets.
    m.Recipients.SetText(QStringLiteral("a@x.com; Fulano de Tál <b@y.com>"));
    m.CCList.SetText(QStringLiteral("c@x.com, d@y.com"));
    m.BccList.SetText(QStringLiteral("oculto@z.com"));
    m.ContentType = QStringLiteral("multipart/mixed");
    m.AdicionaAnexo(pdf);
    m.AdicionaAnexo(accented);
    // The MIME rendering before sending, compared at the end to show the send left the message as
    // it was.
    const QByteArray before = m.ParaMime();

    SmtpServer& s = server(Server::Clear);
    TEmailTarnekObject sender;
    ASSERT_TRUE(sender.Enviar("127.0.0.1", "", "", s.Port(), false, m, 10));
    EXPECT_EQ(sender.SMTP->LastReplyCode(), 250);
    const auto r = s.Messages().last();
    // The envelope holds every To, Cc and Bcc address, in that order.
    EXPECT_EQ(r.rcptTos, (QStringList{"a@x.com", "b@y.com", "c@x.com", "d@y.com", "oculto@z.com"}));

    const QJsonObject parsed = SmtpServer::Parse(r.emlPath);
    EXPECT_TRUE(parsed["defects"].toArray().isEmpty());
    EXPECT_EQ(Addresses(parsed, "from"), QStringList{"Revenda São José <envio@revenda.com.br>"});
    // The parser reports an address without a display name with an empty name, hence the leading
    // space.
    EXPECT_EQ(Addresses(parsed, "reply_to"), QStringList{" <resposta@revenda.com.br>"});
    EXPECT_EQ(Addresses(parsed, "to"), (QStringList{" <a@x.com>", "Fulano de Tál <b@y.com>"}));
    EXPECT_EQ(Addresses(parsed, "cc"), (QStringList{" <c@x.com>", " <d@y.com>"}));
    // Bcc addresses travel only in the envelope, never in a header.
    EXPECT_TRUE(Addresses(parsed, "bcc").isEmpty());
    EXPECT_EQ(parsed["subject"].toString(), m.Subject);
    EXPECT_FALSE(parsed["date"].toString().isEmpty());
    // The Message-ID takes its domain from the sender's address.
    EXPECT_TRUE(parsed["message_id"].toString().endsWith("@revenda.com.br>"));
    EXPECT_EQ(parsed["content_type"].toString(), "multipart/mixed");
    EXPECT_EQ(parsed["text_type"].toString(), "text/plain");
    // The body lines arrive joined by line feeds with a final one, and the dot lines are intact.
    EXPECT_EQ(parsed["text"].toString(), "Prezado(a) João,\nSegue a nota nº 123.\n.\n.linha com ponto\n");
    const QJsonArray attachments = parsed["attachments"].toArray();
    ASSERT_EQ(attachments.size(), 2);
    EXPECT_EQ(attachments[0].toObject()["filename"].toString(), "DANFE.pdf");
    EXPECT_EQ(attachments[0].toObject()["content_type"].toString(), "application/pdf");
    EXPECT_EQ(attachments[0].toObject()["sha256"].toString(),
              QCryptographicHash::hash(binary, QCryptographicHash::Sha256).toHex());
    EXPECT_EQ(attachments[1].toObject()["filename"].toString(), "Relatório de Emissão ção.txt");
    // The text attachment is compared by the byte size of its UTF-8 content.
    EXPECT_EQ(attachments[1].toObject()["size"].toInt(), QByteArray("conteúdo").size());

    // The send neither changed nor consumed the caller's message (only the date, id and boundary differ).
    auto stable = [](QByteArray mime) {
        // Each rendering has its own date, id and boundary, so lines carrying them or the boundary
        // marker are dropped before comparing.
        QByteArrayList lines = mime.split('\n');
        lines.removeIf([](const QByteArray& l) {
            return l.startsWith("Date:") || l.startsWith("Message-ID:") || l.contains("=_Pelmar_");
        });
        return lines;
    };
    EXPECT_EQ(stable(m.ParaMime()), stable(before));
}

// A server that takes "354" and then stops reading cannot hold a send: the low-speed limit ends it, and so
// does the limit on the whole send; each failure says which limit ended it. The limits are shortened here; the
// defaults are 1 KB/s over 30 s, and 60 s plus 1 s per 100 KB of message.
TEST_F(SmtpSendTest, AServerThatStallsAfterDataCannotHoldTheSend) {
    // A default client shows the stock limits that the rows below shorten.
    const TSmtpClient defaults;
    EXPECT_EQ(defaults.LowSpeedLimit, 1024);
    EXPECT_EQ(defaults.LowSpeedTime, 30);
    EXPECT_EQ(defaults.SendTimeLimit(0), 60000);
    EXPECT_EQ(defaults.SendTimeLimit(8 * 1024 * 1024), 60000 + 81920); // 81.92 times 100 KB

    // A separate server that replies 354 to DATA and then stops reading.
    SmtpServer stall({.stallAfterData = true});
    ASSERT_TRUE(stall.Running()) << stall.Error().toStdString();
    QTemporaryDir dir;
    // A large random attachment keeps the client writing while the server has stopped reading.
    QByteArray big(8 * 1024 * 1024, '\0');
    for (char& b : big)
        b = char(QRandomGenerator::global()->bounded(256));
    TMensagemEmail m = Mensagem();
    m.AdicionaAnexo(mailtest::WriteFile(dir, QStringLiteral("grande.bin"), big));

    // First row: the low-speed window is cut to 2 s while the whole-send limit stays at 60000 +
    // 81920 ms, so the low-speed check ends the send. Second row: a 3600 s window never fires, and
    // a base of 2000 with 0 per 100 KB makes the whole-send limit exactly 2 s, the figure in its
    // reason.
    struct Case {
        const char* what;
        long lowSpeedTime;
        qint64 base;
        qint64 per100KB;
        QString reason;
    } cases[] = {
        {"fewer than 1 KB/s", 2, 60000, 1000,
         "Envio interrompido: menos de 1024 bytes por segundo transferidos durante 2 s."},
        {"the whole send", 3600, 2000, 0, "Envio interrompido: o tempo máximo de 2 s para esta mensagem se esgotou."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TEmailTarnekObject sender;
        // The limits are set on the sender's SMTP client before the send starts.
        sender.SMTP->LowSpeedTime = c.lowSpeedTime;
        sender.SMTP->SendTimeBase = c.base;
        sender.SMTP->SendTimePer100KB = c.per100KB;
        EXPECT_FALSE(sender.Enviar("127.0.0.1", "", "", stall.Port(), false, m, 10));
        EXPECT_EQ(sender.UltimoErro(), c.reason);
        // The last code is the 354 go-ahead, the reply in force when the limit ended the send.
        EXPECT_EQ(sender.UltimoCodigo(), 354);
    }
    // Neither aborted send left a message on the server.
    EXPECT_TRUE(stall.Messages().isEmpty());
}

// Input that cannot make a sound message is refused before any connection is made.
TEST_F(SmtpSendTest, UnusableInputFailsWithoutConnecting) {
    // Any connection attempt would queue here and be reported by Connected.
    Listener listener;
    struct Case {
        const char* what;
        std::function<void(TMensagemEmail&)> change;
        int port;
    };
    // Each row breaks one thing. The line-break rows would otherwise put extra headers or commands
    // into the session. The port rows cover 0, a negative port, and 65536 + p, which a cut to 16
    // bits would turn into the listener's own port p.
    const Case cases[] = {
        {"a recipient with a line break", [](TMensagemEmail& m) { m.Recipients.SetText("a@x.com\r\nb@y.com"); },
         listener.Port()},
        {"a sender with a line feed", [](TMensagemEmail& m) { m.From.Address = "envio@x.com\nBcc: a@b.c"; },
         listener.Port()},
        {"a copy without @", [](TMensagemEmail& m) { m.CCList.SetText("semarroba"); }, listener.Port()},
        {"a reply-to with a line break", [](TMensagemEmail& m) { m.ReplyTo.SetText("r@x.com\r\nX: y"); },
         listener.Port()},
        {"no sender", [](TMensagemEmail& m) { m.From = {}; }, listener.Port()},
        {"no recipient", [](TMensagemEmail& m) { m.Recipients.SetText(" ; , "); }, listener.Port()},
        {"port 0", [](TMensagemEmail&) {}, 0},
        {"a port that 16 bits would cut to a listening one", [](TMensagemEmail&) {}, 65536 + listener.Port()},
        {"a negative port", [](TMensagemEmail&) {}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TMensagemEmail m = Mensagem();
        c.change(m);
        TEmailTarnekObject sender;
        // Both entry points must refuse, and the 1 s timeout bounds the wait if one did connect.
        EXPECT_FALSE(sender.Enviar("127.0.0.1", "", "", c.port, false, m, 1));
        EXPECT_FALSE(sender.Enviar365("127.0.0.1", "u", "p", c.port, m, 1));
        // Checked after each row, so a connection is blamed on the row that made it.
        EXPECT_FALSE(listener.Connected());
    }
    // A host setting that would change the URL.
    TEmailTarnekObject sender;
    // Each host is empty or carries a path, user info, a port or a line break, and each must fail
    // before connecting.
    for (const char* host : {"", "127.0.0.1/x", "user@127.0.0.1", "127.0.0.1:25", "127.0.0.1\r\nRCPT"})
        EXPECT_FALSE(sender.Enviar(host, "", "", listener.Port(), false, Mensagem(), 1)) << host;
    EXPECT_FALSE(listener.Connected());
}

} // namespace
