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
    // ExplicitTLS: STARTTLS whenever the server offers it, and a failure when it then does not complete it;
    // clear text only with a server that offers no STARTTLS. ImplicitTLS: TLS from the first byte.
    // RequireTLS: STARTTLS after the greeting, or fail.
    enum class TUseTLS { ExplicitTLS, ImplicitTLS, RequireTLS };

    QString Host;
    int Port = 25;
    TAuthType AuthType = TAuthType::None;
    QString Username;
    QString Password;
    qint64 ReadTimeout = 0; // milliseconds, for each of the server's answers; 0 leaves libcurl's own limit
    TUseTLS UseTLS = TUseTLS::ExplicitTLS;
    TSslIoHandler* IOHandler = nullptr; // not owned; default TLS settings when none is set
    // Limits of the whole send, whatever the server does: it fails when fewer than LowSpeedLimit bytes per
    // second move for LowSpeedTime seconds, and when it lasts longer than SendTimeBase plus SendTimePer100KB
    // for every 100 KB of the message (milliseconds).
    long LowSpeedLimit = 1024;
    long LowSpeedTime = 30;
    qint64 SendTimeBase = 60000;
    qint64 SendTimePer100KB = 1000;

    // Connects, authenticates, sends and closes. True only when the server accepted the message; false on any
    // failure, and before connecting when the port, host or an address cannot be used. Never throws, never
    // shows or logs anything.
    bool Send(const TMensagemEmail& message);
    // The total time limit of a message of this many bytes, in milliseconds.
    qint64 SendTimeLimit(qint64 messageBytes) const;
    // The numeric code of the server's last reply in the last send (0 when it never answered).
    int LastReplyCode() const { return lastReplyCode_; }
    // The text of that reply (after its code), trimmed; empty when it never answered.
    const QString& LastReplyText() const { return lastReplyText_; }
    // Why the last send failed, in words for the user (a time limit, a refused STARTTLS, the transfer's own
    // error); empty after a send that succeeded. Never holds the password.
    const QString& LastError() const { return lastError_; }

private:
    QString FailureReason(int result, const char* error, bool startTlsOffered, bool pastLimit, qint64 limit) const;

    int lastReplyCode_ = 0;
    QString lastReplyText_;
    QString lastError_;
};
