/*
 * Keeps one Firebird server per test program in a static, creates a fresh numbered database for
 * each test, and offers helpers that reach that database through connections of their own.
 * SetUpTestSuite makes the server once, and the global environment's TearDown releases it after
 * every suite has run. SetUp skips the test when the server is not running; otherwise it writes
 * the server folder that Connected and RunWorkersTogether point their program folders at. Value
 * and Run add and remove a named Qt connection on each call. HoldUntilWaitedOn acts as another
 * workstation's transaction on a thread of its own.
 */
#include "tests/shared/fixture.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QDeadlineTimer>
#include <QSqlQuery>
#include <QThread>
#include <future>
#include <memory>

// Null until the first SetUpTestSuite; every suite shares it afterwards.
std::unique_ptr<testsupport::FirebirdServer> SharedServerTest::server_;
// Numbers each test's database (db1, db2, ...) across the whole program, since the server outlives
// each test.
int SharedServerTest::databases_ = 0;

namespace {
// The server is started by the first suite that needs it and stopped when the whole program is done.
struct ServerEnvironment : ::testing::Environment {
    // Resetting the pointer destroys the server once the whole program is done.
    void TearDown() override { SharedServerTest::StopServer(); }
};
// Registered during static initialisation; googletest takes ownership of the environment object.
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);
} // namespace

// Sets the session values (engine name, URL, password, company 1, dealer 1) before AtribuiConexao,
// which runs before Open.
ConnectionPair::ConnectionPair(const QString& url, const QString& password) {
    sessao.vBancoDados = QStringLiteral("INTERBASE");
    sessao.vDataBase = url;
    sessao.vSenhadoBanco = password;
    sessao.vEmpresa = 1;
    sessao.vRevenda = 1;
    dm = std::make_unique<cnx::TdmConexao>(nullptr, &sessao);
    dm->AtribuiConexao();
    dm->SQLConnection->Open();
}

QString ConnectionPair::Id() const {
    return QString::number(qlonglong(dm->RetornaIDSessaoUsuario()));
}

void SharedServerTest::SetUpTestSuite() {
    // Only the first suite makes the server; later suites reuse it even if it did not start, and
    // SetUp then skips with its reason.
    if (!server_) server_ = std::make_unique<testsupport::FirebirdServer>();
}

void SharedServerTest::StopServer() {
    server_.reset();
}

void SharedServerTest::SetUp() {
    // GTEST_SKIP returns from this SetUp only, so derived SetUps must check IsSkipped before going
    // on.
    if (!server_->Running()) GTEST_SKIP() << server_->SkipReason().toStdString();
    // Pre-increment, so the first test's database is db1.
    database = server_->CreateDatabase(QStringLiteral("db%1").arg(++databases_));
    serverFolder = QDir(dir.path()).filePath(QStringLiteral("servidor"));
    shared::WriteServerFolder(serverFolder, server_->Url(database), server_->Password());
}

std::unique_ptr<shared::Workstation> SharedServerTest::Connected(const QString& name) {
    const QString folder = QDir(dir.path()).filePath(name);
    shared::WriteProgramFolder(folder, serverFolder);
    auto w = std::make_unique<shared::Workstation>(folder);
    // EXPECT, not ASSERT, so the workstation is returned even when it failed to connect, with the
    // dialog texts as the reason.
    EXPECT_TRUE(w->Connect()) << dialogs->texts().join(" | ").toStdString();
    return w;
}

QString SharedServerTest::Value(const QString& sql) {
    QString result;
    {
        // The connection and query live in this inner block so they are destroyed before
        // removeDatabase, which Qt wants with no handle still in use.
        QSqlDatabase db = server_->Open(QStringLiteral("value"), database);
        QSqlQuery q(db);
        if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        // Only the first column of the first row; an empty string when there is no row.
        if (q.next()) result = q.value(0).toString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("value"));
    return result;
}

void SharedServerTest::Run(const QString& sql) {
    {
        QSqlDatabase db = server_->Open(QStringLiteral("run"), database);
        QSqlQuery q(db);
        if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("run"));
}

QStringList SharedServerTest::RunWorkersTogether(const QList<QStringList>& arguments) {
    std::vector<std::unique_ptr<QProcess>> workers;
    // Every worker is started before any of them is read, so they connect at the same time.
    for (int i = 0; i < arguments.size(); ++i) {
        const QString folder = QDir(dir.path()).filePath(QStringLiteral("estacao%1").arg(i + 1));
        shared::WriteProgramFolder(folder, serverFolder);
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::SeparateChannels);
        p->start(testsupport::binDir() + QStringLiteral("/shared_worker"), QStringList{folder} + arguments.at(i));
        workers.push_back(std::move(p));
    }
    QStringList lines;
    for (auto& p : workers) {
        // Each wait lasts at most a minute; if it fails, readLine returns what is there, possibly
        // nothing, which then shows up as "not ready: ".
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
        const QString first = QString::fromUtf8(p->readLine()).trimmed();
        if (first != QLatin1String("PRONTO")) lines << QStringLiteral("not ready: ") + first;
    }
    for (auto& p : workers) {
        // Sent only after every worker has reported ready, so their work starts together.
        p->write("VAI\n");
        p->waitForBytesWritten(10000); // written now, not when this program next waits on that process
        p->closeWriteChannel();
    }
    for (auto& p : workers) {
        // Five minutes per worker; a timeout is recorded, yet the worker's output is still read.
        if (!p->waitForFinished(300000)) lines << QStringLiteral("a workstation did not finish");
        // Only standard output is read, after the worker finishes; the PRONTO line was consumed
        // earlier, so it is not returned.
        for (const QByteArray& raw : p->readAllStandardOutput().split('\n')) {
            const QString l = QString::fromUtf8(raw).trimmed();
            if (!l.isEmpty()) lines << l;
        }
    }
    return lines;
}

int SharedServerTest::CountDone(const QStringList& lines, QStringList& failures) {
    int done = 0;
    for (const QString& l : lines) {
        // For example, "17 0" counts as done, while "17 1" and "ERRO ... 0" go to failures.
        if (l.endsWith(QLatin1String(" 0")) && !l.startsWith(QLatin1String("ERRO")))
            ++done;
        else
            failures << l;
    }
    return done;
}

std::thread SharedServerTest::HoldUntilWaitedOn(const QStringList& hold, const QString& waiter, const QStringList& then,
                                                bool commit, QStringList& failures) {
    // Copied before the thread starts, so the thread reads only its own copies.
    const QString url = server_->Url(database), user = server_->User(), password = server_->Password();
    // Shared so the thread's copy keeps the promise alive; it is fulfilled once, after the hold
    // statements.
    auto held = std::make_shared<std::promise<void>>();
    std::future<void> holding = held->get_future();
    std::thread other([=, &failures] {
        const QString name = QStringLiteral("alheia"), watch = QStringLiteral("alheia_olho");
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), name);
            // A second connection, so the looks are not part of the held transaction.
            QSqlDatabase olho = QSqlDatabase::addDatabase(QStringLiteral("QIBASE"), watch);
            for (QSqlDatabase* d : {&db, &olho}) {
                d->setDatabaseName(url);
                d->setUserName(user);
                d->setPassword(password);
                if (!d->open()) failures << d->lastError().text();
            }
            auto run = [&](const QString& sql) {
                QSqlQuery q(db);
                if (!q.exec(sql)) failures << sql + QStringLiteral(": ") + q.lastError().text();
            };
            db.transaction();
            // Stays "0" when the id query fails, so the "not in" list below still parses.
            QString self = QStringLiteral("0");
            {
                QSqlQuery q(db);
                if (q.exec(QStringLiteral("select CURRENT_CONNECTION from RDB$DATABASE")) && q.next())
                    self = q.value(0).toString();
            }
            for (const QString& sql : hold) run(sql);
            // Releases the caller while the transaction is still open, so the rows that hold wrote
            // stay locked.
            held->set_value();
            // Each look is a query of its own (its own transaction), so it sees the statements of now.
            bool waited = false;
            const QDeadlineTimer limit(60000);
            while (!waited && !limit.hasExpired()) {
                QSqlQuery q(olho);
                // Counts active statements (MON$STATE > 0) of any other attachment whose text
                // contains waiter; quotes in it are doubled, and both of this thread's connections
                // are excluded.
                q.exec(QStringLiteral("select count(*) from MON$STATEMENTS where MON$STATE > 0 and MON$SQL_TEXT "
                                      "containing '%1' and MON$ATTACHMENT_ID not in (CURRENT_CONNECTION, %2)")
                           .arg(QString(waiter).replace(QLatin1Char('\''), QStringLiteral("''")), self));
                waited = q.next() && q.value(0).toInt() > 0;
                if (!waited) QThread::msleep(50);
            }
            // Even when nobody waited, the thread still runs then and ends the transaction.
            if (!waited) failures << QStringLiteral("nobody waited on the rows held");
            for (const QString& sql : then) run(sql);
            if (commit ? !db.commit() : !db.rollback()) failures << db.lastError().text();
            db.close();
            olho.close();
        }
        // Called after the block, once db and olho are destroyed.
        QSqlDatabase::removeDatabase(name);
        QSqlDatabase::removeDatabase(watch);
    });
    // Waits only for the hold step; the caller still has to join the thread.
    holding.wait(); // the rows are held before the caller goes on
    return other;
}
