/*
 * Runs a private Firebird 3 server for tests, built from the installed package. The constructor
 * checks the program, the password, the plugin folder and the temporary folder, lays out a root
 * folder of links plus a copy of the security database, then launches on a freshly chosen loopback
 * port, trying again with a new port up to three times. Launch rewrites firebird.conf for the
 * current port, starts the process with its own environment and waits until the port accepts
 * connections. CreateDatabase needs Running(), and CreateDatabase, Open and Isql all reach
 * databases through Url. Stop keeps port_ and the folders, so Start can relaunch at the same
 * address.
 */
#include "tests/support/test_server.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QThread>
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

// Fixed locations of the installed server package; when one is missing or unreadable, Prepare
// records a skip reason instead of throwing.
const char* const kServerProgram = "/usr/sbin/firebird";
const char* const kPasswordFile = "/etc/firebird/3.0/SYSDBA.password";
const char* const kSecurityDatabase = "/var/lib/firebird/3.0/system/security3.fdb";

// The installed server's own folder (plugins, character sets, messages).
QString systemRoot() {
    QStringList candidates{QStringLiteral("/usr/lib/firebird/3.0")};
    // Each subfolder of /usr/lib is put before the plain path, so /usr/lib/<name>/firebird/3.0 is
    // tried before /usr/lib/firebird/3.0; prepending also reverses the listing order among those
    // subfolders.
    for (const QFileInfo& lib : QDir(QStringLiteral("/usr/lib")).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates.prepend(lib.filePath() + QStringLiteral("/firebird/3.0"));
    // The engine plugin marks a usable root; an empty result makes Prepare skip.
    for (const QString& c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/plugins/libEngine12.so"))) return c;
    return QString();
}

// The value of ISC_PASSWORD in the package's password file (a shell fragment: NAME=value, maybe quoted).
QString readPassword(QString* why) {
    QFile f(QString::fromLatin1(kPasswordFile));
    // A missing file and an unreadable one get different reasons, so a skipped test tells whether
    // the package is absent or the user lacks the rights.
    if (!f.exists()) {
        *why = QStringLiteral("%1 does not exist (package firebird3.0-server not installed)").arg(f.fileName());
        return QString();
    }
    if (!f.open(QIODevice::ReadOnly)) {
        *why = QStringLiteral("%1 cannot be read by this user (tests of the server need root)").arg(f.fileName());
        return QString();
    }
    // The first ISC_PASSWORD line with a non-empty value wins, so an empty assignment earlier in
    // the file falls through to a later one.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1String("ISC_PASSWORD="))) continue;
        // 13 is the length of the prefix "ISC_PASSWORD="; for the line ISC_PASSWORD="s3" this
        // gives "s3" with its quotes, which the next step strips to s3.
        QString value = line.mid(13).trimmed();
        // Only a matching pair of outer quotes is removed; a lone or mismatched quote stays, and a
        // value of just "" becomes empty so the search goes on.
        if (value.size() >= 2 && (value.front() == QLatin1Char('"') || value.front() == QLatin1Char('\'')) &&
            value.back() == value.front())
            value = value.mid(1, value.size() - 2);
        if (!value.isEmpty()) return value;
    }
    *why = QStringLiteral("%1 holds no ISC_PASSWORD").arg(f.fileName());
    return QString();
}

} // namespace

quint16 FreeLoopbackPort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    quint16 port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

namespace {

bool accepts(quint16 port) {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s < 0) return false;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    const bool ok = ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(s);
    return ok;
}

// Truncates any earlier content; an empty text still counts as written because write returns 0.
bool writeText(const QString& path, const QString& text) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(text.toUtf8()) >= 0;
}

} // namespace

// When Prepare fails, skipReason_ is already set and no process exists, so Running() stays false
// and tests read SkipReason().
FirebirdServer::FirebirdServer() {
    if (Prepare()) {
        // A port taken by somebody else between the choice and the start: another port.
        QString why;
        for (int attempt = 0; attempt < 3 && !Running(); ++attempt) {
            // Each attempt asks for a new free port before launching, because Launch writes the
            // port into firebird.conf.
            port_ = FreeLoopbackPort();
            if (!Launch(&why)) continue;
        }
        // Only the reason of the last attempt is kept.
        if (!Running()) skipReason_ = QStringLiteral("the Firebird server did not start: ") + why;
    }
}

FirebirdServer::~FirebirdServer() {
    for (const QString& name : connections_) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    // The server is stopped only after every connection made through Open is closed.
    Stop();
}

bool FirebirdServer::Running() const {
    // A process that never started, failed to start or was stopped has been reset to null, so all
    // three read as not running.
    return process_ && process_->state() == QProcess::Running;
}

QString FirebirdServer::Url(const QString& path) const {
    // Example: port 3055 and path /tmp/x/data/a.fdb give "localhost/3055:/tmp/x/data/a.fdb".
    return QStringLiteral("localhost/%1:%2").arg(port_).arg(path);
}

// The server's own root folder (its configuration, links to the installed plugins and character sets), its
// lock folder and its copy of the security database.
bool FirebirdServer::Prepare() {
    // Each failed check leaves its own skip reason; readPassword writes straight into skipReason_
    // when it finds nothing.
    if (!QFileInfo(QString::fromLatin1(kServerProgram)).isExecutable()) {
        skipReason_ = QStringLiteral("%1 is missing (package firebird3.0-server)").arg(QLatin1String(kServerProgram));
        return false;
    }
    password_ = readPassword(&skipReason_);
    if (password_.isEmpty()) return false;
    const QString system = systemRoot();
    if (system.isEmpty()) {
        skipReason_ = QStringLiteral("the installed Firebird 3 plugins were not found");
        return false;
    }
    if (!dir_.isValid()) {
        skipReason_ = QStringLiteral("no temporary folder");
        return false;
    }
    // Layout: root/ is the server's FIREBIRD folder, lock/ takes lock and temporary files, data/
    // holds databases from CreateDatabase, and security3.fdb lies beside them.
    const QDir base(dir_.path());
    rootDir_ = base.filePath(QStringLiteral("root"));
    lockDir_ = base.filePath(QStringLiteral("lock"));
    base.mkpath(QStringLiteral("root"));
    base.mkpath(QStringLiteral("lock"));
    base.mkpath(QStringLiteral("data"));
    // The root holds symbolic links to the installed plugins, character sets, libraries, UDFs and
    // messages, so the server runs from this folder while its configuration files stay private to
    // this object.
    for (const char* entry : {"plugins", "intl", "lib", "UDF", "firebird.msg", "plugins.conf", "fbtrace.conf"})
        QFile::link(system + QLatin1Char('/') + QLatin1String(entry),
                    rootDir_ + QLatin1Char('/') + QLatin1String(entry));
    const QString security = base.filePath(QStringLiteral("security3.fdb"));
    // firebird.conf points SecurityDatabase at this copy, so this server never opens the installed
    // file.
    if (!QFile::copy(QString::fromLatin1(kSecurityDatabase), security)) {
        skipReason_ = QStringLiteral("the security database %1 cannot be copied").arg(QLatin1String(kSecurityDatabase));
        return false;
    }
    // An empty databases.conf in the root defines no aliases, so clients name databases by full
    // path, as Url does.
    writeText(rootDir_ + QStringLiteral("/databases.conf"), QString());
    return true;
}

// Needs port_ already chosen; firebird.conf is rewritten on every call because the port may differ
// between attempts.
bool FirebirdServer::Launch(QString* why) {
    // The port and the loopback address are set in the configuration: "-p" would bind every address.
    writeText(rootDir_ + QStringLiteral("/firebird.conf"),
              QStringLiteral("RemoteBindAddress = 127.0.0.1\nRemoteServicePort = %1\nSecurityDatabase = %2\n"
                             "UdfAccess = None\nServerMode = Super\n")
                  .arg(port_)
                  .arg(QDir(dir_.path()).filePath(QStringLiteral("security3.fdb"))));
    // A new QProcess replaces any earlier one; on every failure below process_ ends null again,
    // which is what Running() tests.
    process_ = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Credentials of the calling environment are removed so the server does not start with them;
    // Isql puts its own only into the tool's environment.
    env.remove(QStringLiteral("ISC_USER"));
    env.remove(QStringLiteral("ISC_PASSWORD"));
    // FIREBIRD makes the server read its configuration and the linked plugins from rootDir_; lock
    // and temporary files go to lockDir_, apart from those of embedded engines in other tests.
    env.insert(QStringLiteral("FIREBIRD"), rootDir_);
    env.insert(QStringLiteral("FIREBIRD_LOCK"), lockDir_);
    env.insert(QStringLiteral("FIREBIRD_TMP"), lockDir_);
    process_->setProcessEnvironment(env);
    // Output goes to files rather than pipes, so nothing has to drain it while tests run, and
    // server.err supplies the failure reason below.
    process_->setStandardOutputFile(QDir(dir_.path()).filePath(QStringLiteral("server.out")));
    process_->setStandardErrorFile(QDir(dir_.path()).filePath(QStringLiteral("server.err")));
    // The server ends with the test program, also when the program crashes; it starts with no signal blocked,
    // also when the test program blocks the ones that ask it to end (they are its own thread's to take).
    process_->setChildProcessModifier([] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        sigset_t none;
        sigemptyset(&none);
        ::pthread_sigmask(SIG_SETMASK, &none, nullptr);
    });
    process_->start(QString::fromLatin1(kServerProgram),
                    {QStringLiteral("-e"), rootDir_, QStringLiteral("-el"), lockDir_});
    // waitForStarted only shows the program was executed; whether it listens is checked
    // separately.
    if (!process_->waitForStarted(5000)) {
        *why = process_->errorString();
        process_.reset();
        return false;
    }
    // Up to 15 seconds for the port to accept; WaitListening gives up sooner when the process has
    // ended.
    if (WaitListening(15000)) return true;
    // The server's error output is the most specific reason; when it is empty or cannot be read,
    // the port is named instead.
    QFile err(QDir(dir_.path()).filePath(QStringLiteral("server.err")));
    *why = err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll()).trimmed() : QString();
    if (why->isEmpty()) *why = QStringLiteral("no answer on port %1").arg(port_);
    // Stop ends a process that runs but never listened and resets process_, so the next attempt
    // starts clean.
    Stop();
    return false;
}

// Polls every 50 ms, so a 15000 ms budget allows about 300 connection probes; returns false as
// soon as the process is no longer running.
bool FirebirdServer::WaitListening(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (!Running()) return false;
        if (accepts(port_)) return true;
        QThread::msleep(50);
    }
    return false;
}

void FirebirdServer::Stop() {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        // terminate asks the process to end (SIGTERM on Linux); after 10 seconds it is killed,
        // with up to 5 more seconds to reap it.
        process_->terminate();
        if (!process_->waitForFinished(10000)) {
            process_->kill();
            process_->waitForFinished(5000);
        }
    }
    // Databases and folders stay, and port_ is kept for Start.
    process_.reset();
}

bool FirebirdServer::Start() {
    if (Running()) return true;
    // An empty password or port 0 means the server was never prepared or never got a port, so
    // there is nothing to restart.
    if (password_.isEmpty() || port_ == 0) return false;
    // The port may stay busy for a moment after the previous server ended.
    QString why;
    // Twenty tries 250 ms apart, all on the same port, so Url values handed out before Stop stay
    // valid.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (Launch(&why)) return true;
        QThread::msleep(250);
    }
    return false;
}

QString FirebirdServer::CreateDatabase(const QString& name, TestDatabase::Content content) {
    // Both branches need the server: the schema copy is meant to be opened only through it, and
    // the empty database is created by it.
    if (!Running()) throw std::runtime_error("the Firebird server is not running");
    // Example: name "a" gives <temporary folder>/data/a.fdb; QFile::copy refuses an existing
    // target, so a repeated name throws.
    const QString path = QDir(dir_.path()).filePath(QStringLiteral("data/") + name + QStringLiteral(".fdb"));
    if (content == TestDatabase::Content::Schema) {
        if (!QFile::copy(QStringLiteral(PELMAR_SCHEMA_TEMPLATE), path))
            throw std::runtime_error(("cannot copy the schema template to " + path).toStdString());
        // The copy is made readable and writable by its owner, so the server, a child process of
        // this one, can write it whatever mode the template file has.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        return path;
    }
    // The path goes inside a single-quoted SQL literal, where a quote would end it early.
    if (path.contains(QLatin1Char('\''))) throw std::runtime_error("quotes are not allowed in a database name");
    // An empty database name leaves the target to the script's CREATE DATABASE, which names it
    // through Url so the server itself creates the file.
    Isql(QString(),
         QStringLiteral("SET SQL DIALECT 3;\nCREATE DATABASE '%1' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;\n")
             .arg(Url(path)));
    return path;
}

QSqlDatabase FirebirdServer::Open(const QString& connectionName, const QString& path) {
    // addDatabase with a name already in use replaces the old connection; the name is recorded
    // before open, so the destructor removes it even when open throws.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(Url(path));
    db.setUserName(User());
    db.setPassword(password_);
    if (!connections_.contains(connectionName)) connections_ << connectionName;
    if (!db.open())
        throw std::runtime_error(("cannot open the server database: " + db.lastError().text()).toStdString());
    return db;
}

QString FirebirdServer::Isql(const QString& path, const QString& script) const {
    // The credentials go through the environment of the tool, never its command line.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), User());
    env.insert(QStringLiteral("ISC_PASSWORD"), password_);
    // An empty path passes an empty database name, so runIsql leaves the target to the script, as
    // CreateDatabase needs.
    return runIsql(path.isEmpty() ? QString() : Url(path), script, env);
}

} // namespace testsupport
