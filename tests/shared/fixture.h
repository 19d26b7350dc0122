#pragma once

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <ostream>

#include "platform/ui/scripted_dialogs.h"
#include "tests/shared/workstation.h"
#include "tests/support/qt_print.h"
#include "tests/support/test_server.h"

// One Firebird server for the whole test program (started by the first suite, stopped at the end), a database
// with the schema on it for each test, and the server folder of the installation (conexao.dat naming that
// database as localhost/<port>:<path>, senhabd.dat with the server's password). Tests skip, saying why, when
// the server cannot be started here.
// A workstation reduced to its connection pair, opened on a server database: a connection of its own, as on
// another machine (company 1, dealer 1).
struct ConnectionPair {
    ConnectionPair(const QString& url, const QString& password);
    QString Id() const; // its session row's id
    cnx::TValoresSessaoConexao sessao;
    std::unique_ptr<cnx::TdmConexao> dm;
};

class SharedServerTest : public ::testing::Test {
public:
    static void SetUpTestSuite();
    static void StopServer();

protected:
    void SetUp() override;

    static testsupport::FirebirdServer& server() { return *server_; }
    // A workstation with a program folder of its own, connected; a failure fails the test.
    std::unique_ptr<shared::Workstation> Connected(const QString& name);
    std::unique_ptr<ConnectionPair> Pair() {
        return std::make_unique<ConnectionPair>(server_->Url(database), server_->Password());
    }
    // One value read through a connection of its own (what another program would see).
    QString Value(const QString& sql);
    // Runs statements through a connection of its own, committed.
    void Run(const QString& sql);
    // Starts one helper workstation per argument list (given after its program folder, "estacao<n>", made here),
    // lets them all go at once when every one is connected, and gives back the non-empty lines they printed
    // then, with "not ready: ..." or "a workstation did not finish" for a helper that failed so.
    QStringList RunWorkersTogether(const QList<QStringList>& arguments);
    // Of the lines the workstations printed, those that tell a call done ("... 0", not "ERRO ..."): their count,
    // and every other line in failures.
    static int CountDone(const QStringList& lines, QStringList& failures);
    // Another workstation's transaction, in a thread of its own (with a connection of its own): it runs `hold`
    // (before this returns), keeping the rows it writes, until a statement of another connection whose text contains `waiter` waits
    // for them (at most a minute), then runs `then` and commits, or rolls back when `commit` is false. Whatever
    // fails is in `failures` once the thread has been joined.
    std::thread HoldUntilWaitedOn(const QStringList& hold, const QString& waiter, const QStringList& then, bool commit,
                                  QStringList& failures);

    QTemporaryDir dir;
    QString database;     // path on the server
    QString serverFolder; // conexao.dat, senhabd.dat
    ui::ScriptedDialogsGuard dialogs;

private:
    static std::unique_ptr<testsupport::FirebirdServer> server_;
    static int databases_;
};
