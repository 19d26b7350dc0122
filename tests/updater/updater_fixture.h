#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/data/sql_connection.h"
#include "platform/os/termination_signals.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/support/test_database.h"
#include "updater/updater_engine.h"

// What a run showed: the commands of the memo and the progress.
struct RecordingView : updater::UpdaterView {
    QStringList shown;
    int progress = 0;
    bool cleared = false;
    void MostraComando(const QString& sql) override { shown << sql; }
    void LimpaComando() override { cleared = true; }
    int Progresso() const override { return progress; }
    void SetProgresso(int p) override { progress = p; }
};

// A signal sent to this process as a scheduler sends it, and the wait until the program has noted it (its own
// thread takes it; a thread the database engine started before it does through the program's handler).
inline bool sendSignal(int signal) {
    os::TerminationSignals::Reinstall();
    if (::kill(::getpid(), signal) != 0) return false;
    const QDeadlineTimer deadline(10000);
    while (!os::TerminationSignals::Received() && !deadline.hasExpired())
        QThread::msleep(1);
    return os::TerminationSignals::Received();
}

inline void writeFile(const QString& path, const QString& text) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.toUtf8());
}

// The lines of a run log (windows-1252, CR LF).
inline QStringList readLog(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    QString text = QStringDecoder("windows-1252").decode(f.readAll());
    if (text.endsWith(QStringLiteral("\r\n"))) text.chop(2);
    return text.split(QStringLiteral("\r\n"));
}

// An updater engine set up from a conexao.dat in a temporary folder; the log goes to that folder.
class UpdaterEngineTest : public testing::Test {
protected:
    void configure(const QString& conexao, int idioma = 1) {
        writeFile(dir.filePath("conexao.dat"), conexao);
        engine = std::make_unique<updater::UpdaterEngine>(idioma);
        engine->PastaAtual = dir.path();
        engine->PastaPrograma = dir.path();
        engine->LeConfiguracao({"/DIR=" + dir.path()});
    }
    void configureFirebird(const QString& databasePath) {
        configure("// test database\n[BANCODADOS]=INTERBASE\n[DATABASE]=" + databasePath + "\n");
    }
    updater::RunResult run(const QStringList& script) {
        engine->FonteScript = [script] { return script; };
        return engine->Executa(view);
    }
    QVariant scalar(const QString& sql) {
        const dal::TQueryResult r = engine->SQLConnection->Query(sql, {});
        return r.Rows.Rows.isEmpty() ? QVariant() : r.Rows.Rows.first().Values.value(0);
    }
    QStringList logLines() const { return readLog(engine->CaminhoLog()); }

    QTemporaryDir dir;
    std::unique_ptr<updater::UpdaterEngine> engine;
    ui::ScriptedDialogsGuard dialogs;
    RecordingView view;
};
