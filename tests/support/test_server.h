#pragma once

#include <QProcess>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>

#include "tests/support/test_database.h"

namespace testsupport {

// A loopback port nobody listens on now.
quint16 FreeLoopbackPort();

// A Firebird 3 server of its own for tests of shared installations: started on a free loopback port with a
// root folder, a lock folder and a copy of the security database of its own (so it never shares lock files
// with embedded engines of other tests), its databases in a temporary folder; stopped and removed with the
// object. The SYSDBA password is read at run time from the password file of the installed server package and
// is kept in memory only.
// When the server cannot be started (no package, no password file, not allowed to read it), Running() is
// false and SkipReason() tells why; tests then skip.
class FirebirdServer {
public:
    FirebirdServer();
    ~FirebirdServer();
    FirebirdServer(const FirebirdServer&) = delete;
    FirebirdServer& operator=(const FirebirdServer&) = delete;

    bool Running() const;
    const QString& SkipReason() const { return skipReason_; }

    quint16 Port() const { return port_; }
    QString User() const { return QStringLiteral("SYSDBA"); }
    const QString& Password() const { return password_; }
    QString Folder() const { return dir_.path(); }
    // What a client names to reach a database of this server: "localhost/<port>:<path>".
    QString Url(const QString& path) const;

    // A new database in the server's folder, returned by path: an empty one created through the server, or
    // one with the schema (a copy of the schema template that only this server opens).
    QString CreateDatabase(const QString& name, TestDatabase::Content content = TestDatabase::Content::Schema);
    // A Qt connection (driver QIBASE) to a database of this server as SYSDBA; the name must be unique.
    QSqlDatabase Open(const QString& connectionName, const QString& path);
    // Runs a script with isql-fb through the server; throws std::runtime_error when it fails.
    QString Isql(const QString& path, const QString& script) const;

    // Stops the server (terminate, then kill when it has not ended after a while); its databases stay.
    void Stop();
    // Starts it again on the same port; false when it does not come up.
    bool Start();

private:
    bool Prepare();
    bool Launch(QString* why);
    bool WaitListening(int timeoutMs);

    QTemporaryDir dir_;
    QString skipReason_;
    QString password_;
    QString rootDir_, lockDir_;
    quint16 port_ = 0;
    std::unique_ptr<QProcess> process_;
    QStringList connections_;
};

} // namespace testsupport
