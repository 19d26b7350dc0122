#include "mail/smtp/smtp_client.h"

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

#include "mail/smtp/mensagem_email.h"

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

// Keeps the server's reply lines. Only what the server sends is looked at: the client's own lines (the AUTH
// exchange among them) never reach this.
int KeepReply(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type == CURLINFO_HEADER_IN) {
        const QString line = QString::fromUtf8(data, qsizetype(size)).trimmed();
        if (!line.isEmpty()) static_cast<QStringList*>(user)->append(line);
    }
    return 0;
}

} // namespace

bool TSmtpClient::Send(const TMensagemEmail& message) {
    lastReplyCode_ = 0;
    lastReplyText_.clear();
    QStringList replies;
    try {
        if (Port < 1 || Port > 65535) return false;
        const QByteArray host = UrlHost(Host);
        const auto recipients = EnvelopeRecipients(message);
        if (host.isEmpty() || !recipients || !mail::EnderecoValido(message.From.Address)) return false;
        const QByteArray mime = message.ParaMime();

        GlobalInit();
        CurlHandle curl(curl_easy_init());
        if (!curl) return false;
        CURL* c = curl.get();
        const QByteArray url =
            (UseTLS == TUseTLS::ImplicitTLS ? "smtps://" : "smtp://") + host + ':' + QByteArray::number(Port);
        curl_easy_setopt(c, CURLOPT_URL, url.constData());
        curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
        // Verbose output goes to KeepReply alone, which keeps only the server's lines.
        curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &KeepReply);
        curl_easy_setopt(c, CURLOPT_DEBUGDATA, &replies);
        curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
        curl_easy_setopt(c, CURLOPT_FORBID_REUSE, 1L);

        // TLS: used only with implicit TLS or STARTTLS, but always checked and never below the minimum.
        const TSslIoHandler defaults;
        const TSslIoHandler& tls = IOHandler ? *IOHandler : defaults;
        curl_easy_setopt(c, CURLOPT_USE_SSL, long(UseTLS == TUseTLS::RequireTLS ? CURLUSESSL_ALL : CURLUSESSL_NONE));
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

        const QByteArray from = '<' + message.From.Address.toUtf8() + '>';
        curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
        CurlList rcpt;
        for (const QByteArray& r : *recipients) {
            curl_slist* next = curl_slist_append(rcpt.get(), r.constData());
            if (!next) return false;
            rcpt.release();
            rcpt.reset(next);
        }
        curl_easy_setopt(c, CURLOPT_MAIL_RCPT, rcpt.get());

        Upload upload{mime};
        curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(c, CURLOPT_READFUNCTION, &ReadUpload);
        curl_easy_setopt(c, CURLOPT_READDATA, &upload);
        curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, curl_off_t(mime.size()));

        const CURLcode result = curl_easy_perform(c);
        long code = 0;
        if (curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &code) == CURLE_OK) lastReplyCode_ = int(code);
        // The text after the code ("550 5.1.1 text" or "550-text") of the last line with the reply's code (the
        // goodbye that may follow a refusal is not the answer that counts).
        for (qsizetype i = replies.size() - 1; i >= 0 && lastReplyCode_ > 0; --i)
            if (replies[i].size() > 3 && replies[i].left(3).toInt() == lastReplyCode_) {
                lastReplyText_ = replies[i].mid(4).trimmed();
                break;
            }
        return result == CURLE_OK;
    } catch (...) {
        return false;
    }
}
