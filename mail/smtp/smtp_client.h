#pragma once

#include <QString>

class TMensagemEmail;

// TLS settings of an SMTP connection. The server's certificate chain and host name are always checked against
// the system's CA store plus, for mail servers with a private CA, the CA file named by the environment variable
// PELMAR_SMTP_CA_FILE. The version is the highest both sides support, never below MinimumVersion.
class TSslIoHandler {
public:
    enum class TVersion { TLSv1_2, TLSv1_3 };
    TVersion MinimumVersion = TVersion::TLSv1_2;

    // The extra CA file named by the environment, or an empty text.
    static QString ExtraCaFile();
};

// Settings of an SMTP client connection, handed to libcurl when a message is sent.
class TSmtpClient {
public:
    enum class TAuthType { None, Default }; // Default: the best of LOGIN and PLAIN that the server offers
    enum class TUseTLS { NoTLS, ImplicitTLS, RequireTLS }; // RequireTLS: STARTTLS after the greeting, or fail

    QString Host;
    int Port = 25;
    TAuthType AuthType = TAuthType::None;
    QString Username;
    QString Password;
    qint64 ReadTimeout = 0; // milliseconds; 0 leaves libcurl's own limit on the server's answers
    TUseTLS UseTLS = TUseTLS::NoTLS;
    TSslIoHandler* IOHandler = nullptr; // not owned; default TLS settings when none is set

    // Connects, authenticates, sends and closes. True only when the server accepted the message; false on any
    // failure, and before connecting when the port, host or an address cannot be used. Never throws, never
    // shows or logs anything.
    bool Send(const TMensagemEmail& message);
    // The numeric code of the server's last reply in the last send (0 when it never answered).
    int LastReplyCode() const { return lastReplyCode_; }
    // The text of that reply (after its code), trimmed; empty when it never answered.
    const QString& LastReplyText() const { return lastReplyText_; }

private:
    int lastReplyCode_ = 0;
    QString lastReplyText_;
};
