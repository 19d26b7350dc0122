#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

namespace testsupport {

// A real SMTP server on loopback for tests that send e-mail: tests/platform/smtp/smtp_server.py on aiosmtpd,
// started on a free port and stopped with the object. It records every message it accepts in a folder of its
// own; Messages() reads them back and Parse() reads one with Python's email parser.
//   testsupport::SmtpServer server({.tls = testsupport::SmtpServer::Tls::StartTls, .authRequired = true});
//   ASSERT_TRUE(server.Running()) << server.Error().toStdString();
//   qputenv("PELMAR_SMTP_CA_FILE", testsupport::SmtpServer::CaFile().toLocal8Bit());
//   ... send to "127.0.0.1" or "localhost" on server.Port() ...
//   auto received = server.Messages();
class SmtpServer {
public:
    // None: clear text only, no STARTTLS offered; Offered: clear start, STARTTLS offered but not required;
    // Implicit: TLS from the first byte; StartTls: STARTTLS required before MAIL; Refused: STARTTLS offered
    // and every STARTTLS command answered 454.
    enum class Tls { None, Offered, Implicit, StartTls, Refused };
    struct Options {
        Tls tls = Tls::None;
        bool authRequired = false;   // AUTH LOGIN and PLAIN are always offered, also in clear text
        bool silent = false;         // greets and then never answers
        bool stallAfterData = false; // answers DATA with 354 and then stops reading
        QString certificates = {};   // folder of ca.crt, server.crt, server.key; empty: DefaultCertificates()
    };

    // The one account the server accepts.
    static QString User();
    static QString Password();
    // A recipient the server refuses with 550.
    static QString RefusedRecipient() { return QStringLiteral("recusado@cliente.com.br"); }

    explicit SmtpServer(Options options);
    SmtpServer() : SmtpServer(Options{}) {}
    ~SmtpServer();
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;

    bool Running() const;
    const QString& Error() const { return error_; }
    quint16 Port() const { return port_; }

    struct Received {
        QString mailFrom;
        QStringList rcptTos;
        bool tls = false;
        QString tlsVersion;    // "TLSv1.2", "TLSv1.3"
        QString authMechanism; // empty when the client did not authenticate
        QString authLogin;
        bool authTls = false; // TLS was in use when the client authenticated
        QString emlPath;   // the message as received
        QByteArray record; // the record file as written
    };
    // The messages accepted so far, in order.
    QList<Received> Messages() const;
    // The record folder (each message as NNNN.eml and NNNN.json).
    QString RecordFolder() const { return dir_.path(); }

    // What Python's email parser reads in a message file (see the script's "parse" command). With a folder,
    // each attachment is also written there and its entry names the file as "saved".
    static QJsonObject Parse(const QString& emlPath, const QString& saveAttachmentsTo = {});

    // A CA and a server certificate for 127.0.0.1 and "localhost" made with openssl in the folder; false, with
    // the reason, when that fails.
    static bool MakeCertificates(const QString& folder, QString* why);
    // One set made once per test program; its CA file is what PELMAR_SMTP_CA_FILE should name.
    static QString DefaultCertificates();
    static QString CaFile(const QString& certificates = DefaultCertificates());

private:
    QTemporaryDir dir_;
    std::unique_ptr<QProcess> process_;
    quint16 port_ = 0;
    QString error_;
};

} // namespace testsupport
