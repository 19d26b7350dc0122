/*
 * Runs a Python SMTP script as a child process. The constructor turns Options into command-line
 * flags, starts the script in "serve" mode recording into the object's own temporary folder, and
 * takes the port from the first line the script writes on standard output. Standard error goes to
 * server.err in that folder, which becomes the error text when no port arrives. Messages() reads
 * back the JSON records the script leaves there, and Parse() and MakeCertificates() run the same
 * script with other commands. The destructor closes the server's input and kills it only if it
 * does not end in time.
 */
#include "tests/support/smtp_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <csignal>
#include <sys/prctl.h>

namespace testsupport {

namespace {

// The interpreter that has the Debian package python3-aiosmtpd (a python3 earlier in PATH may lack it).
QString Python() {
    // An absolute path wins when it exists; otherwise the name is looked up in PATH.
    return QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                 : QStringLiteral("python3");
}

QString Script() {
    // The script's path comes from a macro the build must define; without it this file does not
    // compile.
    return QStringLiteral(PELMAR_SMTP_SERVER_SCRIPT);
}

QByteArray ReadFile(const QString& path) {
    // An unreadable file gives an empty array, so a missing record parses to an empty JSON object
    // and every field reads as empty or false.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The same account as USER and PASSWORD in the script.
QString SmtpServer::User() {
    return QStringLiteral("usuario@revenda.com.br");
}
QString SmtpServer::Password() {
    return QStringLiteral("Senh@-de-Teste-9Zq");
}

bool SmtpServer::MakeCertificates(const QString& folder, QString* why) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(Python(), {Script(), QStringLiteral("certs"), folder});
    // Success needs the script to finish within 60 s, exit normally and return 0; the merged
    // channels let readAll() carry both its output and its errors into the reason.
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0) return true;
    if (why) *why = QStringLiteral("certificates not made: ") + QString::fromUtf8(p.readAll()) + p.errorString();
    return false;
}

QString SmtpServer::DefaultCertificates() {
    // Static locals make the folder and the certificates once, on the first call, and keep them
    // until the program ends; a failure is remembered too, so later calls return empty without
    // trying again.
    static QTemporaryDir dir;
    static const bool made = MakeCertificates(dir.path(), nullptr);
    return made ? dir.path() : QString();
}

QString SmtpServer::CaFile(const QString& certificates) {
    return QDir(certificates).filePath(QStringLiteral("ca.crt"));
}

SmtpServer::SmtpServer(Options options) {
    QStringList args{Script(), QStringLiteral("serve"), QStringLiteral("--record"), dir_.path()};
    // A silent server gets only this flag, so the TLS, authentication and stall options are
    // ignored for it.
    if (options.silent) {
        args << QStringLiteral("--silent");
    } else {
        // Tls::None adds no certificate flags at all; Tls::Offered reaches the last branch below,
        // so it passes the certificates with the value "none".
        if (options.tls != Tls::None) {
            const QString certs = options.certificates.isEmpty() ? DefaultCertificates() : options.certificates;
            if (certs.isEmpty()) {
                // Returning here leaves process_ null, so Running() is false and the destructor
                // does nothing.
                error_ = QStringLiteral("the test certificates could not be made (openssl)");
                return;
            }
            args << QStringLiteral("--certs") << certs << QStringLiteral("--tls")
                 << (options.tls == Tls::Implicit   ? QStringLiteral("implicit")
                     : options.tls == Tls::StartTls ? QStringLiteral("starttls")
                     : options.tls == Tls::Refused  ? QStringLiteral("refuse")
                                                    : QStringLiteral("none"));
        }
        if (options.authRequired) args << QStringLiteral("--auth-required");
        if (options.stallAfterData) args << QStringLiteral("--stall-after-data");
    }
    process_ = std::make_unique<QProcess>();
    process_->setStandardErrorFile(QDir(dir_.path()).filePath(QStringLiteral("server.err")));
    // The server ends with the test program, also when the program crashes.
    process_->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    process_->start(Python(), args);
    const QDeadlineTimer deadline(20000);
    // Waits up to 20 s for a whole line, in 100 ms steps, and stops early when the process has
    // already exited.
    while (!process_->canReadLine() && process_->state() != QProcess::NotRunning && !deadline.hasExpired())
        process_->waitForReadyRead(100);
    bool ok = false;
    // A line such as "2525\n" gives port 2525; no line gives an empty string that fails to
    // convert, and a zero port counts as a failure as well.
    port_ = quint16(process_->readLine().trimmed().toUInt(&ok));
    if (!ok || port_ == 0) {
        error_ = QStringLiteral("the SMTP test server did not start: ") +
                 QString::fromUtf8(ReadFile(QDir(dir_.path()).filePath(QStringLiteral("server.err"))));
        port_ = 0;
    }
}

SmtpServer::~SmtpServer() {
    if (!process_) return;
    process_->closeWriteChannel(); // the server ends when its input closes
    // After 5 s without exiting the server is killed, then given another 5 s to be reaped.
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(5000);
    }
}

bool SmtpServer::Running() const {
    // A server that started but then died counts as not running, because the process state is
    // checked on every call.
    return port_ != 0 && process_ && process_->state() == QProcess::Running;
}

QList<SmtpServer::Received> SmtpServer::Messages() const {
    QList<Received> list;
    const QDir dir(dir_.path());
    // Sorting by name puts the numbered records in the order the server accepted them; fields
    // absent from a record read as empty strings or false.
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        Received r;
        r.record = ReadFile(dir.filePath(name));
        const QJsonObject o = QJsonDocument::fromJson(r.record).object();
        r.mailFrom = o[QStringLiteral("mail_from")].toString();
        for (const QJsonValue& v : o[QStringLiteral("rcpt_tos")].toArray())
            r.rcptTos << v.toString();
        r.tls = o[QStringLiteral("tls")].toBool();
        r.tlsVersion = o[QStringLiteral("tls_version")].toString();
        const QJsonObject auth = o[QStringLiteral("auth")].toObject();
        r.authMechanism = auth[QStringLiteral("mechanism")].toString();
        r.authLogin = auth[QStringLiteral("login")].toString();
        r.authTls = auth[QStringLiteral("tls")].toBool();
        // The record names the message file relative to the record folder, so it is joined to that
        // folder here.
        r.emlPath = dir.filePath(o[QStringLiteral("eml")].toString());
        list << r;
    }
    return list;
}

QJsonObject SmtpServer::Parse(const QString& emlPath, const QString& saveAttachmentsTo) {
    QStringList arguments{Script(), QStringLiteral("parse"), emlPath};
    if (!saveAttachmentsTo.isEmpty()) arguments << QStringLiteral("--save") << saveAttachmentsTo;
    QProcess p;
    p.start(Python(), arguments);
    // A script that fails, takes longer than 30 s or prints anything other than a JSON object
    // yields an empty object.
    p.waitForFinished(30000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

} // namespace testsupport
