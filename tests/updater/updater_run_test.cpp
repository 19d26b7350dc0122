/*
 * Runs UpdaterEngine end to end against a test database. FirebirdRun seeds GER_REVENDA, writes a
 * conexao.dat pointing at that database and connects before each test. run() hands a script to
 * FonteScript and calls Executa with the recording view. Each outcome is checked through the
 * RunResult, the run log read back as lines, the dialog texts and queries on the engine's own
 * connection. The cases cover which failures get logged, directives that stop a run, what stays
 * committed, termination signals, the choice of log folder, Spanish messages and broken set-up
 * files.
 */
#include <QCoreApplication>
#include <QDir>
#include <QRegularExpression>
#include <csignal>

#include "platform/os/sleeper.h"
#include "platform/os/termination_signals.h"
#include "platform/rtl/clock.h"
#include "tests/updater/updater_fixture.h"
#include "utilities/zubo_utils.h"

using namespace updater;

namespace {

// Fixture for tests that need a connected engine on a real database file.
class FirebirdRun : public UpdaterEngineTest {
protected:
    void SetUp() override {
        // GER_REVENDA needs a row so that a script's update of UTILIZA_VEP has something to change
        // and to read back.
        db.isql("INSERT INTO GER_REVENDA (EMPRESA, REVENDA) VALUES (1, 1);\nCOMMIT;\n");
        configureFirebird(db.path());
        // An ASSERT in SetUp ends the test before its body if the connection fails.
        ASSERT_TRUE(engine->Conecta());
    }
    // Catalogue names are stored upper-case, so callers pass UPD_S rather than upd_s. The name is
    // pasted into the SQL literal, so it must contain no quote.
    bool tableExists(const QString& name) {
        return scalar("SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = '" + name + "'").toInt() == 1;
    }
    testsupport::TestDatabase db;
};

// The script mixes several cases: a ';' inside a value, a doubled quote, a command split over two
// lines, a failing insert and the same insert tagged TRY, an {ORACLE} insert, a column whose name
// contains TRY, and the two-line GER_REVENDA update. Only the untagged failure is logged. The
// {ORACLE} insert is skipped on this connection, so UPD_T keeps 2 rows.
TEST_F(FirebirdRun, RunsTheScriptAndLogsOnlyTheFailures) {
    // A fixed clock makes the log name predictable: LogExecucao_ followed by the year, month, day,
    // hour, minute, second and millisecond digits.
    rtl::ScopedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 2, 33, 123)));
    const RunResult result = run({
        "//VERSAOBANCO=3.03U01;",
        "create table upd_t (id integer not null, descr varchar2(20), obs varchar2(10));",
        "insert into upd_t values (1, 'a;b', null);",
        "insert into upd_t values (2, 'O''Brien', 'x');",
        "update upd_t set obs = ';', descr = 'c'",
        "where id = 2;",
        "insert into tabela_inexistente values (1);",
        "TRY insert into tabela_inexistente values (2);",
        "{ORACLE}insert into upd_t values (3, 'oracle', null);",
        "alter table upd_t add COUNTRY varchar(2);",
        "update GER_REVENDA",
        "set UTILIZA_VEP = 'S';",
    });
    // CommandsFailed means the run finished with logged failures, and it maps to exit code 1;
    // Stopped maps to 2.
    EXPECT_EQ(result, RunResult::CommandsFailed);
    EXPECT_EQ(ExitCodeOf(result), 1);

    EXPECT_EQ(QFileInfo(engine->CaminhoLog()).fileName(), "LogExecucao_20240305140233123.txt");
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2) << log.join('\n').toStdString();
    // The header line holds the database path, the clock as dd/MM/yyyy hh:mm:ss and the running
    // program's path after Script.
    EXPECT_EQ(log[0],
              "Base: " + db.path() + " Data: 05/03/2024 14:02:33 Script: " + QCoreApplication::applicationFilePath());
    EXPECT_TRUE(log[1].startsWith("Comando: insert into tabela_inexistente values (1);  Erro:  "))
        << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("TABELA_INEXISTENTE"));

    EXPECT_EQ(scalar("SELECT DESCR FROM UPD_T WHERE ID = 1").toString(), "a;b");
    // Row 2 got descr 'c' and obs ';' from the two-line update, so the concatenation gives "c;".
    // This shows that the quoted ';' reached the database.
    EXPECT_EQ(scalar("SELECT DESCR || OBS FROM UPD_T WHERE ID = 2").toString(), "c;");
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM UPD_T").toInt(), 2);
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'UPD_T' AND "
                     "RDB$FIELD_NAME = 'COUNTRY'")
                  .toInt(),
              1);
    EXPECT_EQ(scalar("SELECT UTILIZA_VEP FROM GER_REVENDA").toString(), "S");

    // The memo's last command is the joined form of the two-line update. The only dialog is the
    // closing message, which names the log file.
    EXPECT_EQ(view.progress, 100);
    EXPECT_EQ(view.shown.last(), "update GER_REVENDA set UTILIZA_VEP = 'S';");
    EXPECT_TRUE(view.cleared);
    EXPECT_EQ(dialogs->texts(),
              QStringList({"SQL Finalizado. Veja Arquivo de LOG - LogExecucao_20240305140233123.txt"}));
}

// A file already under the run log's name (a run started in the same millisecond, or one planted there) keeps what
// it holds; the run logs under the next free name and its end names that one.
TEST_F(FirebirdRun, ALogNameAlreadyTakenIsLeftAsItWas) {
    // The same fixed clock as the previous test, so the run's log name meets the planted file.
    rtl::ScopedClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 2, 33, 123)));
    const QString tomado = dir.filePath("LogExecucao_20240305140233123.txt");
    writeFile(tomado, "linha de outra execucao\r\n");
    EXPECT_EQ(run({"insert into nada values (1);"}), RunResult::CommandsFailed);
    // The free name gets _1 before .txt, and CaminhoLog gives an absolute path.
    EXPECT_EQ(engine->CaminhoLog(), QFileInfo(dir.filePath("LogExecucao_20240305140233123_1.txt")).absoluteFilePath());
    EXPECT_EQ(logLines().size(), 2);
    EXPECT_EQ(readLog(tomado), QStringList{"linha de outra execucao"});
    EXPECT_EQ(dialogs->texts().last(), "SQL Finalizado. Veja Arquivo de LOG - LogExecucao_20240305140233123_1.txt");
}

// The "modify a not null" is logged in its rewritten form, ALTER ... ALTER A SET NOT NULL, because
// a null is stored. The refused primary key is logged too. The modify of b then succeeds, and the
// check constraint is accepted while a is null.
TEST_F(FirebirdRun, ColumnChangesAndChangesRefusedAtCommit) {
    const RunResult result = run({
        "create table upd_n (id integer, a varchar(10), b varchar(10));", "insert into upd_n values (1, null, 'x');",
        "alter table upd_n modify a not null;",             // refused: a null is stored
        "alter table upd_n modify b varchar(20) not null;", // the table is not left locked by the refusal
        "alter table upd_n add constraint ck_a check (a in ('p','q'));", "insert into upd_n values (2, null, 'y');",
        "alter table upd_n add constraint pk_upd_n primary key (id);", // refused: id accepts nulls
    });
    EXPECT_EQ(result, RunResult::CommandsFailed);
    const QStringList log = logLines();
    // Header plus exactly two failures, the NOT NULL on A and the primary key; the modify of B and
    // the check constraint raise none.
    ASSERT_EQ(log.size(), 3) << log.join('\n').toStdString();
    EXPECT_TRUE(log[1].startsWith("Comando: ALTER TABLE UPD_N ALTER A SET NOT NULL  Erro::  ")) << log[1].toStdString();
    EXPECT_TRUE(log[1].contains("NULLs present"));
    EXPECT_TRUE(log[2].startsWith("Comando: ALTER TABLE UPD_N ADD CONSTRAINT PK_UPD_N PRIMARY KEY (ID);  Erro:  "));

    // A single modify command gave B both changes: the not-null flag here and the length of 20
    // below.
    EXPECT_EQ(scalar("SELECT RDB$NULL_FLAG FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'UPD_N' AND "
                     "RDB$FIELD_NAME = 'B'")
                  .toInt(),
              1);
    EXPECT_EQ(scalar("SELECT F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                     "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = 'UPD_N' AND "
                     "R.RDB$FIELD_NAME = 'B'")
                  .toInt(),
              20);
    // Both rows keep a null A. The NOT NULL change was refused, and the check on A lets the second
    // null insert through, because a check that evaluates to unknown on null does not reject the
    // row.
    EXPECT_EQ(scalar("SELECT COUNT(*) FROM UPD_N WHERE A IS NULL").toInt(), 2);
}

// Each case puts a directive before a create of UPD_S; the table exists afterwards only when the
// run Completed. mrNone queues no answer, so a question takes its default. The mismatch message
// shows the current version as 3.03U01, so the expected 3.03TU01 is accepted with its T missing.
// The expiry date appears as dd/MM/yy. A script ending without ';' is refused whole, so even its
// first create does not run.
TEST_F(FirebirdRun, DirectivesThatStopTheRun) {
    struct Case {
        const char* name;
        QStringList script;
        int answer; // queued answer, or mrNone
        RunResult result;
        const char* shown; // part of the first dialog text
    };
    const QString create = "create table upd_s (a integer);";
    const Case cases[] = {
        {"version mismatch",
         {"VERSAOBANCO=9.99;", create},
         ui::mrNone,
         RunResult::Stopped,
         "Versão Atual do Banco [3.03U01] \nVersão esperada [9.99]."},
        {"test mark left out", {"//VERSAOBANCO=3.03TU01;", create}, ui::mrNone, RunResult::Completed, "SQL Finalizado"},
        {"test version refused",
         {"//VERSAO_ATUALIZACAO=3.04T02;", create},
         ui::mrNo,
         RunResult::Stopped,
         "exclusiva para testes"},
        {"test version confirmed",
         {"//VERSAO_ATUALIZACAO=3.04T02;", create},
         ui::mrYes,
         RunResult::Completed,
         "exclusiva para testes"},
        // Enter on the question takes its default button, No
        {"test version, default answer",
         {"//VERSAO_ATUALIZACAO=3.04T02;", create},
         ui::mrNone,
         RunResult::Stopped,
         "exclusiva para testes"},
        {"expired", {"//DATAVALIDADE=01/01/2001;", create}, ui::mrNone, RunResult::Stopped, "Expirada [01/01/01]"},
        {"not expired", {"//DATAVALIDADE=31/12/2999;", create}, ui::mrNone, RunResult::Completed, "SQL Finalizado"},
        {"not a date", {"//DATAVALIDADE=amanha;", create}, ui::mrNone, RunResult::Stopped, "amanha"},
        // a script that ends inside a command runs none of its commands
        {"no terminator",
         {create, "create table upd_x (a integer)"},
         ui::mrNone,
         RunResult::Stopped,
         "termina sem \";\""},
    };
    // Dialogs are cleared for each case so that the first text belongs to that case. UPD_S is
    // dropped after a completed case so the next case starts without it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs->clear();
        if (c.answer != ui::mrNone) dialogs->queueAnswer(c.answer);
        EXPECT_EQ(run(c.script), c.result);
        ASSERT_FALSE(dialogs->texts().isEmpty());
        EXPECT_TRUE(dialogs->texts().first().contains(c.shown)) << dialogs->texts().first().toStdString();
        EXPECT_EQ(tableExists("UPD_S"), c.result == RunResult::Completed);
        EXPECT_FALSE(tableExists("UPD_X"));
        if (tableExists("UPD_S")) run({"drop table upd_s;"});
    }
}

// Each command is committed as the run goes. The insert after a failed command still lands, and
// the VERSAOBANCO mismatch stops the run before value 3, leaving "1,2" and no open transaction.
// The stop adds no log line, so the log holds only the header and the failed insert.
TEST_F(FirebirdRun, ChangesBeforeAStopStayCommitted) {
    ASSERT_EQ(run({"create table upd_s (a integer);"}), RunResult::Completed);
    EXPECT_EQ(run({"insert into upd_s values (1);", "insert into nada values (1);", "insert into upd_s values (2);",
                   "VERSAOBANCO=9.99;", "insert into upd_s values (3);"}),
              RunResult::Stopped);
    EXPECT_FALSE(engine->SQLConnection->InTransaction());
    EXPECT_EQ(scalar("SELECT LIST(A) FROM UPD_S").toString(), "1,2");
    EXPECT_EQ(logLines().size(), 2); // the failed insert
}

// With ExecucaoAutomatica set, no dialog appears. The test-version question is answered No, that
// answer ends the second log line, and the run stops before the create.
TEST_F(FirebirdRun, UnattendedRunTakesTheSafeAnswerAndLogsIt) {
    engine->ExecucaoAutomatica = true;
    EXPECT_EQ(run({"//VERSAO_ATUALIZACAO=3.04T02;", "create table upd_s (a integer);"}), RunResult::Stopped);
    EXPECT_TRUE(dialogs->shown().empty());
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[1].endsWith("Execução automática - resposta: Não")) << log[1].toStdString();
    EXPECT_FALSE(tableExists("UPD_S"));

    // a completed unattended run shows no finished message
    EXPECT_EQ(run({"create table upd_s (a integer);"}), RunResult::Completed);
    EXPECT_TRUE(dialogs->shown().empty());
}

// ScopedSleeper records pause lengths instead of sleeping. Only the untagged ESPERA pauses, for
// 10000 ms; the {DB2} one is skipped on this INTERBASE connection. After FECHA reconnects, the
// tagged create still runs.
TEST_F(FirebirdRun, PauseReconnectAndKindTags) {
    QList<int> pauses;
    os::ScopedSleeper sleeper([&](int ms) { pauses << ms; });
    EXPECT_EQ(run({"ESPERA;", "FECHA;", "{DB2}ESPERA;", "{INTERBASE}create table upd_s (a integer);"}),
              RunResult::Completed);
    EXPECT_EQ(pauses, QList<int>({10000}));
    EXPECT_TRUE(tableExists("UPD_S"));
}

// A signal that asks the program to end, arriving while a command runs: the run stops there, the data changes
// not yet committed (that command's among them) are undone, the log says where, and nothing after it runs.
// The next run completes.
TEST_F(FirebirdRun, SignalStopsTheRunAtTheCommandUnderWay) {
    // UPD_S is created in an earlier completed run, so the table itself lies outside what the
    // interrupted run undoes.
    ASSERT_EQ(run({"create table upd_s (a integer);"}), RunResult::Completed);
    // The signal is raised from inside MostraComando as the second insert is shown, so it arrives
    // while that command is under way.
    struct SignallingView : RecordingView {
        void MostraComando(const QString& sql) override {
            RecordingView::MostraComando(sql);
            if (sql.contains(QLatin1String("(2)"))) ASSERT_TRUE(sendSignal(SIGTERM));
        }
    } signalling;
    {
        // sinais lives only in this block, which holds the interrupted run; the run after the
        // block is expected to complete.
        os::TerminationSignals sinais;
        engine->FonteScript = [] {
            return QStringList{"insert into upd_s values (1);", "insert into upd_s values (2);",
                               "insert into upd_s values (3);"};
        };
        EXPECT_EQ(engine->Executa(signalling), RunResult::Stopped);
        // LastResult keeps the Stopped result of that run, which maps to exit code 2.
        EXPECT_EQ(updater::ExitCodeOf(engine->LastResult), 2);
    }
    EXPECT_EQ(signalling.shown, QStringList({"insert into upd_s values (1);", "insert into upd_s values (2);"}));
    // A count of 0 means the first insert was undone along with the second, since neither had been
    // committed when the signal came.
    EXPECT_EQ(scalar("select count(*) from upd_s").toInt(), 0);
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2) << log.join('|').toStdString();
    // The log gives the signal number, 15 for SIGTERM, and the command that was under way.
    EXPECT_TRUE(log[1].startsWith("Execução interrompida pelo sinal 15 no comando: insert into upd_s values (2);"))
        << log[1].toStdString();

    EXPECT_EQ(run({"insert into upd_s values (3);"}), RunResult::Completed);
    EXPECT_EQ(scalar("select count(*) from upd_s").toInt(), 1);
}

// PastaAtual points at a folder that does not exist, so the log goes to PastaPrograma. When both
// folders are missing, the run stops with a dialog before its first command, and UPD_S is not
// created.
TEST_F(FirebirdRun, LogGoesToTheProgramFolderWhenTheCurrentOneCannotBeWritten) {
    QTemporaryDir program;
    engine->PastaAtual = dir.filePath("missing/folder");
    engine->PastaPrograma = program.path();
    EXPECT_EQ(run({"insert into nada values (1);"}), RunResult::CommandsFailed);
    EXPECT_EQ(QFileInfo(engine->CaminhoLog()).absolutePath(), QFileInfo(program.path()).absoluteFilePath());
    EXPECT_EQ(logLines().size(), 2);

    // neither folder: the run ends before its first command
    engine->PastaPrograma = dir.filePath("missing/too");
    dialogs->clear();
    EXPECT_EQ(run({"create table upd_s (a integer);"}), RunResult::Stopped);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("Não foi possível abrir o arquivo de LOG!"));
    EXPECT_FALSE(tableExists("UPD_S"));
}

// With idioma 2, the header says Fecha, the failure label is Error and the closing message is in
// Spanish. The log goes to PastaPrograma even though PastaAtual is writable.
TEST_F(UpdaterEngineTest, SpanishRunLogsInTheProgramFolderAndOpensTheLog) {
    testsupport::TestDatabase db;
    QTemporaryDir program;
    configure("[BANCODADOS]=INTERBASE\n[DATABASE]=" + db.path() + "\n", 2);
    engine->PastaPrograma = program.path();
    // EditorLog names the program given the log at the end. The POSIX true utility exits at once
    // with success.
    engine->EditorLog = "true";
    ASSERT_TRUE(engine->Conecta());
    EXPECT_EQ(run({"insert into nada values (1);"}), RunResult::CommandsFailed);
    EXPECT_EQ(QFileInfo(engine->CaminhoLog()).absolutePath(), QFileInfo(program.path()).absoluteFilePath());
    const QStringList log = logLines();
    ASSERT_EQ(log.size(), 2);
    EXPECT_TRUE(log[0].startsWith("Base: " + db.path() + " Fecha: "));
    EXPECT_TRUE(log[1].startsWith("Comando: insert into nada values (1);  Error:  "));
    EXPECT_TRUE(dialogs->texts()[0].startsWith("SQL Finalizado. Vea el fichero de LOG - LogExecucao_"));

    // When the EditorLog path does not exist, the run ends Stopped and the last dialog says the
    // log file could not be opened.
    engine->EditorLog = dir.filePath("no-editor");
    dialogs->clear();
    EXPECT_EQ(run({"create table upd_s (a integer);"}), RunResult::Stopped);
    EXPECT_EQ(dialogs->texts().last(), "¡No fue posible abrir el fichero de LOG!");
}

// With a missing database file, Conecta shows exactly one dialog. A run after that stops with exit
// code 2 and creates no log, so CaminhoLog stays empty.
TEST_F(UpdaterEngineTest, NoConnectionEndsTheRunBeforeAnyCommand) {
    configure("[BANCODADOS]=INTERBASE\n[DATABASE]=" + dir.filePath("missing.fdb") + "\n");
    EXPECT_FALSE(engine->Conecta());
    ASSERT_EQ(dialogs->texts().size(), 1u);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("Erro tentando conectar com o Banco de Dados\n"));
    EXPECT_EQ(run({"create table upd_s (a integer);"}), RunResult::Stopped);
    EXPECT_EQ(ExitCodeOf(RunResult::Stopped), 2);
    EXPECT_TRUE(engine->CaminhoLog().isEmpty());

    // a server database needs the password file; nothing is built in
    configure("[BANCODADOS]=INTERBASE\n[DATABASE]=dbhost:/db/x.fdb\n[DIRATUALIZACAO]=" + dir.filePath("upd") + "\n");
    dialogs->clear();
    EXPECT_FALSE(engine->Conecta());
    EXPECT_TRUE(dialogs->texts()[0].contains("senhabd.dat")) << dialogs->texts()[0].toStdString();
}

// A connection file or password file that cannot be used (over 1 MB, or no file at all): the connection attempt
// says which file and why, and the run ends before any command. A database name of almost 1 MB is cut as the main
// program cuts it.
TEST_F(UpdaterEngineTest, SetUpFileErrorsNameTheFileAndTheKey) {
    const QString conexao = dir.filePath("conexao.dat"), senhas = dir.filePath("upd/senhabd.dat");
    QDir().mkpath(dir.filePath("upd"));
    struct Caso {
        const char* nome;
        QByteArray conexao, senhas;
        QString mensagem;
    };
    // Raw bytes used as both a broken connection file and a broken password file; the explicit
    // length keeps every byte, even past a zero byte.
    const QByteArray lixo("\x01\x02\xfe\xff\x00\x7f\x1b[0m\n", 11);
    // A well-formed server connection whose password file is looked for in the upd folder.
    const QByteArray servidor = "[BANCODADOS]=INTERBASE\n[DATABASE]=dbhost:/db/x.fdb\n[DIRATUALIZACAO]=" +
                                dir.filePath("upd").toUtf8() + "\n";
    // The message for a 2 MB file: 2 * 1024 * 1024 = 2.097.152 bytes against a limit of 1.048.576,
    // written with dot separators.
    const QString grande = "o arquivo tem 2.097.152 bytes, mais que o limite de 1.048.576 bytes";
    // The message for an unknown BANCODADOS value ends in a newline, because the attempt goes on
    // as SQLSERVER and later lines follow it.
    const auto desconhecido = [&](const QString& valor) {
        return "Arquivo [" + conexao + "]: a chave [BANCODADOS] tem o valor [" + valor +
               "], que não é um tipo de banco de dados (ORACLE, INTERBASE, DB2 ou SQLSERVER); a conexão foi tentada "
               "como SQLSERVER.\n";
    };
    // In the junk case, the control characters show as '?' and the value is cut to 20 characters:
    // "?[31m?" plus 14 y. When BANCODADOS appears twice, the last line counts, so the error is
    // about DATABASE rather than MYSQL. The 2 MB connection file is padded to exactly 2 * 1024 *
    // 1024 bytes.
    const Caso casos[] = {
        {"empty connection file", "", {}, "Arquivo [" + conexao + "]: a chave [BANCODADOS] não foi encontrada"},
        {"binary connection file", lixo, {}, "Arquivo [" + conexao + "]: a chave [BANCODADOS] não foi encontrada"},
        {"connection file without keys",
         "servidor=localhost\n",
         {},
         "Arquivo [" + conexao + "]: a chave [BANCODADOS] não foi encontrada"},
        {"no database",
         "[BANCODADOS]=INTERBASE\n",
         {},
         "Arquivo [" + conexao + "]: a chave [DATABASE] não foi encontrada ou está vazia."},
        {"binary password file", servidor, lixo,
         "Arquivo de senha [" + senhas + "]: a senha embaralhada tem caracteres de controle."},
        // Read as SQL Server and tried so; the driver's own message follows the line.
        {"unknown database kind",
         "[BANCODADOS]=MYSQL\n[DATABASE]=srv:db\n[DIRATUALIZACAO]=" + dir.filePath("upd").toUtf8() + "\n",
         EmbaralhaTexto("segredo").toUtf8(), desconhecido("MYSQL")},
        {"unknown database kind without a password file",
         "[BANCODADOS]=MYSQL\n[DATABASE]=srv:db\n",
         {},
         desconhecido("MYSQL") + "Arquivo de senha [senhabd.dat] não encontrado."},
        {"junk database kind",
         "[BANCODADOS]=\x1b[31m\x01" + QByteArray(40, 'y') + "\n[DATABASE]=srv:db\n",
         {},
         desconhecido("?[31m?" + QString(14, 'y'))},
        {"last kind line counts",
         "[BANCODADOS]=MYSQL\n[BANCODADOS]=INTERBASE\n",
         {},
         "Arquivo [" + conexao + "]: a chave [DATABASE] não foi encontrada ou está vazia."},
        {"2 MB connection file", servidor + QByteArray(2 * 1024 * 1024 - servidor.size(), 'x'), {},
         "Arquivo de conexão [" + conexao + "] não pôde ser lido: " + grande},
        {"2 MB password file", servidor, QByteArray(2 * 1024 * 1024, 'x'), senhas + ": " + grande},
    };
    // The password file is removed first, so a case with a null senhas has none. A new engine per
    // case carries no state over. Every case must stop with exactly one dialog and no log.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(senhas);
        if (!c.senhas.isNull()) {
            QFile f(senhas);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(c.senhas);
        }
        {
            QFile f(conexao);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.conexao);
        }
        engine = std::make_unique<UpdaterEngine>(1);
        engine->PastaAtual = dir.path();
        engine->LeConfiguracao({"/DIR=" + dir.path()});
        dialogs->clear();
        EXPECT_EQ(engine->Executa(view), RunResult::Stopped);
        ASSERT_EQ(dialogs->texts().size(), 1u);
        EXPECT_TRUE(dialogs->texts()[0].startsWith("Erro tentando conectar com o Banco de Dados\n" + c.mensagem))
            << dialogs->texts()[0].toStdString();
        EXPECT_TRUE(engine->CaminhoLog().isEmpty());
    }

    // A database name of 1000 * 1000 characters becomes 100 characters in BaseDados.
    writeFile(conexao, "[BANCODADOS]=INTERBASE\n[DATABASE]=" + QString(1000 * 1000, 'x') + "\n");
    engine = std::make_unique<UpdaterEngine>(1);
    engine->LeConfiguracao({"/DIR=" + dir.path()});
    EXPECT_EQ(engine->BaseDados, QString(100, 'x'));

    // A folder now takes the name conexao.dat, and reading it is reported as a folder name.
    ASSERT_TRUE(QFile::remove(conexao));
    ASSERT_TRUE(QDir().mkdir(conexao));
    engine = std::make_unique<UpdaterEngine>(1);
    engine->LeConfiguracao({"/DIR=" + dir.path()});
    dialogs->clear();
    EXPECT_FALSE(engine->Conecta());
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].contains("Arquivo de conexão [" + conexao +
                                             "] não pôde ser lido: o nome é de uma pasta."))
        << dialogs->texts()[0].toStdString();
}

} // namespace
