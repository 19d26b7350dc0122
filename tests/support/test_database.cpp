/*
 * Makes one Firebird database per object in its own temporary folder, either a copy of a schema
 * template or an empty database created through isql-fb. The object also opens named Qt SQL
 * connections to that database and closes and removes them in its destructor. runIsql feeds a
 * script to isql-fb on standard input and throws on any sign of failure.
 */
#include "tests/support/test_database.h"

#include <QFile>
#include <QProcess>
#include <QSqlError>
#include <QUuid>
#include <stdexcept>

namespace testsupport {

QString sourceDir() { return QStringLiteral(PELMAR_SOURCE_DIR); }
QString binDir() { return QStringLiteral(PELMAR_BIN_DIR); }

QString runIsql(const QString& database, const QString& script, const QProcessEnvironment& environment) {
    QProcess p;
    p.setProcessEnvironment(environment);
    // -bail stops the script at the first failing statement.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-bail"), QStringLiteral("-ch"), QStringLiteral("UTF8")};
    // With an empty name no database is passed, so the script itself must connect or create one.
    if (!database.isEmpty()) arguments << database;
    p.start(QStringLiteral("isql-fb"), arguments);
    if (!p.waitForStarted()) throw std::runtime_error("isql-fb could not be started");
    p.write(script.toUtf8());
    p.closeWriteChannel();
    p.waitForFinished(-1);
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Any text on standard error counts as a failure, even when the exit code is 0.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0 || !err.trimmed().isEmpty())
        throw std::runtime_error(("isql-fb failed: " + err + out).toStdString());
    return out;
}

TestDatabase::TestDatabase(Content content) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder");
    path_ = dir_.filePath(QStringLiteral("test.fdb"));
    if (content == Content::Schema) {
        if (!QFile::copy(QStringLiteral(PELMAR_SCHEMA_TEMPLATE), path_))
            throw std::runtime_error("the schema template database is missing: " PELMAR_SCHEMA_TEMPLATE);
        // Owner read and write are set so the copy can be written whatever bits the template
        // carries.
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
    } else {
        QProcess p;
        p.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8")});
        p.waitForStarted();
        // This path is checked only by whether the file exists afterwards, not by isql-fb's exit
        // code or output.
        p.write(QStringLiteral("SET SQL DIALECT 3; CREATE DATABASE '%1' PAGE_SIZE 16384 DEFAULT CHARACTER SET UTF8;\n")
                    .arg(path_)
                    .toUtf8());
        p.closeWriteChannel();
        p.waitForFinished(-1);
        if (!QFile::exists(path_)) throw std::runtime_error("could not create an empty database");
    }
}

TestDatabase::~TestDatabase() {
    for (const QString& name : connections_) {
        {
            QSqlDatabase db = QSqlDatabase::database(name, false);
            if (db.isValid()) db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
}

QSqlDatabase TestDatabase::open(const QString& connectionName) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), connectionName);
    db.setDatabaseName(path_);
    if (!db.open()) throw std::runtime_error(("cannot open test database: " + db.lastError().text()).toStdString());
    connections_ << connectionName;
    return db;
}

}  // namespace testsupport
