#pragma once

#include <QProcessEnvironment>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// Folders of the build, for tests that need files of the source tree or the programs.
QString sourceDir();
QString binDir();

// Runs isql-fb (embedded when the database is a local path) on a script text; an empty database name leaves
// it to the script (CREATE DATABASE). Returns the tool's output; throws std::runtime_error when it fails.
QString runIsql(const QString& database, const QString& script,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

// A fresh embedded Firebird database in its own temporary folder, deleted with the object.
// With the schema it is a copy of the template built from schema/, so creating one is cheap.
class TestDatabase {
public:
    enum class Content { Schema, Empty };
    explicit TestDatabase(Content content = Content::Schema);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const QString& path() const { return path_; }
    QString folder() const { return dir_.path(); }

    // A Qt connection (driver QIBASE) to this database, opened; the name must be unique in the process.
    QSqlDatabase open(const QString& connectionName);
    // Runs a script with isql-fb on this database (all Qt connections should be idle).
    QString isql(const QString& script) const { return runIsql(path_, script); }

private:
    QTemporaryDir dir_;
    QString path_;
    QStringList connections_;
};

}  // namespace testsupport
