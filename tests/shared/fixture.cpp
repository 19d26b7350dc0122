#include "tests/shared/fixture.h"

#include <QDir>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>

std::unique_ptr<testsupport::FirebirdServer> SharedServerTest::server_;
int SharedServerTest::databases_ = 0;

namespace {
// The server is started by the first suite that needs it and stopped when the whole program is done.
struct ServerEnvironment : ::testing::Environment {
    void TearDown() override { SharedServerTest::StopServer(); }
};
[[maybe_unused]] ::testing::Environment* const environment = ::testing::AddGlobalTestEnvironment(new ServerEnvironment);
} // namespace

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
    if (!server_) server_ = std::make_unique<testsupport::FirebirdServer>();
}

void SharedServerTest::StopServer() {
    server_.reset();
}

void SharedServerTest::SetUp() {
    if (!server_->Running()) GTEST_SKIP() << server_->SkipReason().toStdString();
    database = server_->CreateDatabase(QStringLiteral("db%1").arg(++databases_));
    serverFolder = QDir(dir.path()).filePath(QStringLiteral("servidor"));
    shared::WriteServerFolder(serverFolder, server_->Url(database), server_->Password());
}

std::unique_ptr<shared::Workstation> SharedServerTest::Connected(const QString& name) {
    const QString folder = QDir(dir.path()).filePath(name);
    shared::WriteProgramFolder(folder, serverFolder);
    auto w = std::make_unique<shared::Workstation>(folder);
    EXPECT_TRUE(w->Connect()) << dialogs->texts().join(" | ").toStdString();
    return w;
}

QString SharedServerTest::Value(const QString& sql) {
    QString result;
    {
        QSqlDatabase db = server_->Open(QStringLiteral("value"), database);
        QSqlQuery q(db);
        if (!q.exec(sql)) ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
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
        while (!p->canReadLine() && p->waitForReadyRead(60000)) {
        }
        const QString first = QString::fromUtf8(p->readLine()).trimmed();
        if (first != QLatin1String("PRONTO")) lines << QStringLiteral("not ready: ") + first;
    }
    for (auto& p : workers) {
        p->write("VAI\n");
        p->waitForBytesWritten(10000); // written now, not when this program next waits on that process
        p->closeWriteChannel();
    }
    for (auto& p : workers) {
        if (!p->waitForFinished(300000)) lines << QStringLiteral("a workstation did not finish");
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
        if (l.endsWith(QLatin1String(" 0")) && !l.startsWith(QLatin1String("ERRO")))
            ++done;
        else
            failures << l;
    }
    return done;
}
