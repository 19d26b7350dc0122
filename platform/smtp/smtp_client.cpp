#include "platform/smtp/smtp_client.h"

#include <QSet>
#include <QUrl>
#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <climits>
#include <cstring>
#include <curl/curl.h>
#include <memory>
#include <mutex>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <optional>

#include "platform/smtp/mensagem_email.h"

namespace {

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using CurlList = std::unique_ptr<curl_slist, CurlDeleter>;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// A password copy is wiped as soon as the send is over.
struct SecretBytes {
    QByteArray bytes;
    ~SecretBytes() { bytes.fill('\0'); }
};

struct Upload {
    const QByteArray& data;
    qsizetype position = 0;
};

size_t ReadUpload(char* buffer, size_t size, size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const qsizetype n = std::min<qsizetype>(qsizetype(size * count), upload->data.size() - upload->position);
    std::memcpy(buffer, upload->data.constData() + upload->position, size_t(n));
    upload->position += n;
    return size_t(n);
}

// Trusts the extra CA file on top of the store libcurl has already loaded from the system.
CURLcode AddExtraCa(CURL*, void* sslContext, void* user) {
    const auto* file = static_cast<const QByteArray*>(user);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    if (X509_STORE_load_file(store, file->constData()) != 1) {
        ERR_clear_error();
        return CURLE_SSL_CACERT_BADFILE;
    }
    return CURLE_OK;
}

// The host as it goes into the URL (an IPv6 address in brackets); empty when it is no host name or address,
// so nothing in the setting can change what the URL says.
QByteArray UrlHost(const QString& setting) {
    QString host = setting.trimmed();
    if (host.startsWith(u'[') && host.endsWith(u']')) host = host.mid(1, host.size() - 2);
    if (host.isEmpty()) return {};
    if (host.contains(u':')) {
        in6_addr address{};
        const QByteArray text = host.toLatin1();
        if (host.size() != text.size() || ::inet_pton(AF_INET6, text.constData(), &address) != 1) return {};
        return '[' + text + ']';
    }
    const QByteArray ace = QUrl::toAce(host);
    if (ace.isEmpty()) return {};
    for (char c : ace)
        if (!(std::isalnum(uchar(c)) || c == '.' || c == '-' || c == '_')) return {};
    return ace;
}

// The envelope recipients (To, Cc and Bcc, each once), or nothing when one of them cannot be used.
std::optional<QList<QByteArray>> EnvelopeRecipients(const TMensagemEmail& message) {
    QList<QByteArray> recipients;
    QSet<QString> seen;
    for (const TListaEnderecos* list : {&message.Recipients, &message.CCList, &message.BccList}) {
        for (const TEnderecoEmail& a : list->Items()) {
            if (!mail::EnderecoValido(a.Address)) return std::nullopt;
            if (!seen.contains(a.Address.toLower())) {
                seen.insert(a.Address.toLower());
                recipients << '<' + a.Address.toUtf8() + '>';
            }
        }
    }
    for (const TEnderecoEmail& a : message.ReplyTo.Items())
        if (!mail::EnderecoValido(a.Address)) return std::nullopt;
    if (recipients.isEmpty()) return std::nullopt;
    return recipients;
}

} // namespace

QString TSslIoHandler::ExtraCaFile() {
    return qEnvironmentVariable("PELMAR_SMTP_CA_FILE");
}

namespace {

// What the client and the server said on one connection, as far as the send needs it: the server's reply
// lines, whether its answer to EHLO offered STARTTLS, and whether the client said anything beyond EHLO, HELO
// and QUIT. Of the client's own lines only the command's name is looked at: the AUTH exchange is never kept.
struct Dialogue {
    QStringList replies;
    bool startTlsOffered = false;
    bool beyondGreeting = false;
};

int Watch(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* dialogue = static_cast<Dialogue*>(user);
    if (type == CURLINFO_HEADER_IN) {
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (line.isEmpty()) return 0;
        dialogue->replies.append(line);
        if (line.size() > 4 && line.startsWith(QLatin1String("250")) && (line[3] == u'-' || line[3] == u' ') &&
            line.mid(4).trimmed().compare(QLatin1String("STARTTLS"), Qt::CaseInsensitive) == 0)
            dialogue->startTlsOffered = true;
    } else if (type == CURLINFO_HEADER_OUT) {
        const QByteArray verb = QByteArray(data, qsizetype(std::min<size_t>(size, 4))).toUpper();
        if (verb != "EHLO" && verb != "HELO" && verb != "QUIT") dialogue->beyondGreeting = true;
    }
    return 0;
}

// One connection: the message to the server with the given TLS use (CURLUSESSL_*).
struct Attempt {
    CURLcode result = CURLE_FAILED_INIT;
    long replyCode = 0;
    curl_off_t microseconds = 0;
    char error[CURL_ERROR_SIZE] = {};
    Dialogue dialogue;
};

} // namespace

qint64 TSmtpClient::SendTimeLimit(qint64 messageBytes) const {
    constexpr qint64 k100KB = 100 * 1024;
    return SendTimeBase + (messageBytes * SendTimePer100KB + k100KB - 1) / k100KB;
}

bool TSmtpClient::Send(const TMensagemEmail& message) {
    lastReplyCode_ = 0;
    lastReplyText_.clear();
    lastError_.clear();
    try {
        if (Port < 1 || Port > 65535) {
            lastError_ = QStringLiteral("Porta do servidor de e-mail inválida: %1.").arg(Port);
            return false;
        }
        const QByteArray host = UrlHost(Host);
        if (host.isEmpty()) {
            lastError_ = QStringLiteral("Servidor de e-mail inválido: [%1].").arg(Host);
            return false;
        }
        const auto recipients = EnvelopeRecipients(message);
        if (!recipients || !mail::EnderecoValido(message.From.Address)) {
            lastError_ = QStringLiteral("A mensagem não tem remetente e destinatários válidos.");
            return false;
        }
        const QByteArray mime = message.ParaMime();
        const qint64 limit = SendTimeLimit(mime.size());

        GlobalInit();
        auto perform = [&](long useSsl, Attempt& attempt) {
            CurlHandle curl(curl_easy_init());
            if (!curl) return;
            CURL* c = curl.get();
            const QByteArray url =
                (UseTLS == TUseTLS::ImplicitTLS ? "smtps://" : "smtp://") + host + ':' + QByteArray::number(Port);
            curl_easy_setopt(c, CURLOPT_URL, url.constData());
            curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(c, CURLOPT_ERRORBUFFER, attempt.error);
            // Verbose output goes to Watch alone, which keeps only the server's lines.
            curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Watch);
            curl_easy_setopt(c, CURLOPT_DEBUGDATA, &attempt.dialogue);
            curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
            curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

            // TLS: always checked and never below the minimum.
            const TSslIoHandler defaults;
            const TSslIoHandler& tls = IOHandler ? *IOHandler : defaults;
            curl_easy_setopt(c, CURLOPT_USE_SSL, useSsl);
            curl_easy_setopt(c, CURLOPT_SSLVERSION,
                             long(tls.MinimumVersion == TSslIoHandler::TVersion::TLSv1_3 ? CURL_SSLVERSION_TLSv1_3
                                                                                         : CURL_SSLVERSION_TLSv1_2));
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
            curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
            const QByteArray extraCa = TSslIoHandler::ExtraCaFile().toLocal8Bit();
            if (!extraCa.isEmpty()) {
                curl_easy_setopt(c, CURLOPT_SSL_CTX_FUNCTION, &AddExtraCa);
                curl_easy_setopt(c, CURLOPT_SSL_CTX_DATA, &extraCa);
            }

            const QByteArray user = Username.toUtf8();
            const SecretBytes password{Password.toUtf8()};
            if (AuthType == TAuthType::Default) {
                curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
                curl_easy_setopt(c, CURLOPT_PASSWORD, password.bytes.constData());
                curl_easy_setopt(c, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN;AUTH=PLAIN");
            }
            if (ReadTimeout > 0)
                curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT,
                                 long(std::min<qint64>((ReadTimeout + 999) / 1000, LONG_MAX)));
            // A server that stops reading or answering cannot hold the send beyond these.
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, LowSpeedLimit);
            curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, LowSpeedTime);
            curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, long(std::min<qint64>(limit, LONG_MAX)));

            const QByteArray from = '<' + message.From.Address.toUtf8() + '>';
            curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
            CurlList rcpt;
            for (const QByteArray& r : *recipients) {
                curl_slist* next = curl_slist_append(rcpt.get(), r.constData());
                if (!next) return;
                rcpt.release();
                rcpt.reset(next);
            }
            curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

            Upload upload{mime};
            curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
            curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
            curl_easy_setopt(c, CURLOPT_READDATA, &upload);
            curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));

            attempt.result = curl_easy_perform(c);
            curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &attempt.replyCode);
            curl_easy_getinfo(c, CURLINFO_TOTAL_TIME_T, &attempt.microseconds);
        };

        Attempt first;
        Attempt second;
        const Attempt* last = &first;
        switch (UseTLS) {
        case TUseTLS::ImplicitTLS:
            perform(CURLUSESSL_NONE, first);
            break;
        case TUseTLS::RequireTLS:
            perform(CURLUSESSL_ALL, first);
            break;
        case TUseTLS::ExplicitTLS:
            // STARTTLS is demanded first, so a server that offers it and then fails it gets nothing in clear
            // text. Only a server that offered none, with nothing said but the greeting, gets a second
            // connection that goes on without TLS.
            perform(CURLUSESSL_ALL, first);
            if ((first.result == CURLE_USE_SSL_FAILED || first.result == CURLE_REMOTE_ACCESS_DENIED) &&
                !first.dialogue.startTlsOffered && !first.dialogue.beyondGreeting) {
                perform(CURLUSESSL_TRY, second);
                last = &second;
            }
            break;
        }

        lastReplyCode_ = int(last->replyCode);
        // The text after the code ("550 5.1.1 text" or "550-text") of the last line with the reply's code (the
        // goodbye that may follow a refusal is not the answer that counts).
        const QStringList& replies = last->dialogue.replies;
        for (qsizetype i = replies.size() - 1; i >= 0 && lastReplyCode_ > 0; --i)
            if (replies[i].size() > 3 && replies[i].left(3).toInt() == lastReplyCode_) {
                lastReplyText_ = replies[i].mid(4).trimmed();
                break;
            }
        if (last->result == CURLE_OK) return true;
        lastError_ = FailureReason(last->result, last->error, last->dialogue.startTlsOffered,
                                   last->microseconds / 1000 >= limit - 100, limit);
        return false;
    } catch (...) {
        if (lastError_.isEmpty()) lastError_ = QStringLiteral("Falha inesperada no envio do e-mail.");
        return false;
    }
}

QString TSmtpClient::FailureReason(int result, const char* error, bool startTlsOffered, bool pastLimit,
                                   qint64 limit) const {
    const QString detail = QString::fromUtf8(error).trimmed();
    switch (CURLcode(result)) {
    case CURLE_OPERATION_TIMEDOUT:
        if (detail.startsWith(QLatin1String("Operation too slow")))
            return QStringLiteral("Envio interrompido: menos de %1 bytes por segundo transferidos durante %2 s.")
                .arg(LowSpeedLimit)
                .arg(LowSpeedTime);
        if (pastLimit)
            return QStringLiteral("Envio interrompido: o tempo máximo de %1 s para esta mensagem se esgotou.")
                .arg((limit + 999) / 1000);
        return ReadTimeout > 0
                   ? QStringLiteral("O servidor de e-mail não respondeu em %1 s.").arg((ReadTimeout + 999) / 1000)
                   : QStringLiteral("O servidor de e-mail não respondeu a tempo.");
    case CURLE_USE_SSL_FAILED:
        return startTlsOffered ? QStringLiteral("O servidor de e-mail ofereceu STARTTLS e não o concluiu; nada "
                                                "foi enviado sem criptografia.")
                               : QStringLiteral("O servidor de e-mail não oferece STARTTLS.");
    case CURLE_COULDNT_RESOLVE_HOST:
        return QStringLiteral("O servidor de e-mail %1 não foi encontrado.").arg(Host.trimmed());
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Não foi possível conectar ao servidor de e-mail %1 na porta %2.")
            .arg(Host.trimmed())
            .arg(Port);
    default:
        break;
    }
    if (lastReplyCode_ >= 400)
        return QStringLiteral("O servidor de e-mail respondeu %1 %2").arg(lastReplyCode_).arg(lastReplyText_).trimmed();
    return QStringLiteral("Falha no envio do e-mail: %1")
        .arg(detail.isEmpty() ? QString::fromUtf8(curl_easy_strerror(CURLcode(result))) : detail);
}
