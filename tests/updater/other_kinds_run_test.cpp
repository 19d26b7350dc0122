/*
 * Drives the updater engine for Oracle, SQL Server and DB2 with no server present. configureKind
 * writes the connection and password files, turns on recording and answers the version query from
 * a canned row. Each test then connects, runs script lines, and checks the recorded statements,
 * connection parameters, dialogs or log against what that kind expects.
 */
#include <QDir>

#include "platform/os/sleeper.h"
#include "tests/updater/updater_fixture.h"
#include "updater/compiled_script.h"
#include "utilities/zubo_utils.h"

using namespace updater;

namespace {

dal::TCannedResult canned(const QString& field, const QVariant& value) {
    dal::TCannedResult r;
    r.FieldNames = {field};
    r.Rows = {{value}};
    return r;
}

// Oracle, SQL Server and DB2 cannot run here: the connection records what it is sent and answers the
// catalogue and version queries from canned rows.
class RecordedRun : public UpdaterEngineTest {
protected:
    // `senha`: the password file's rights, when given.
    void configureKind(const char* kind, const char* database, const QString& version = "3.03U01",
                       QFile::Permissions senha = {}) {
        QDir().mkpath(dir.filePath("upd"));
        // The password is stored through EmbaralhaTexto, and the tests expect Conecta to give back
        // segredo as the Password parameter.
        writeFile(dir.filePath("upd/senhabd.dat"), EmbaralhaTexto("segredo") + "\r\n");
        // The default, an empty permission set, leaves the file with whatever mode writeFile gave
        // it.
        if (senha) ASSERT_TRUE(QFile::setPermissions(dir.filePath("upd/senhabd.dat"), senha));
        configure(QStringLiteral("[BANCODADOS]=%1\n[DATABASE]=%2\n[DIRATUALIZACAO]=%3\n")
                      .arg(kind, database, dir.filePath("upd")));
        engine->SQLConnection->SetRecording(true);
        // Any statement containing GER_DBVERSAO is answered with VERSAO set to version, which is
        // where VersaoBancoAtual gets 3.03U01.
        engine->SQLConnection->AddCannedResult("GER_DBVERSAO", canned("VERSAO", version));
    }
    // The version query is left out, so the expectations list only what the script sent.
    QStringList recorded() const {
        QStringList out;
        for (const dal::TRecordedStatement& s : engine->SQLConnection->RecordedStatements())
            if (!s.Text.contains("GER_DBVERSAO")) out << s.Text;
        return out;
    }
};

TEST_F(RecordedRun, SqlServerRunsTheCompiledScriptWithItsCase) {
    configureKind("SQLSERVER", "SRV01\\INST:DEALER");
    ASSERT_TRUE(engine->Conecta()) << dialogs->texts().join('\n').toStdString();
    // The DATABASE value splits at its colon: SRV01\INST becomes the host name and DEALER the
    // database.
    EXPECT_EQ(engine->SQLConnection->ParamValue("HostName"), "SRV01\\INST");
    EXPECT_EQ(engine->SQLConnection->ParamValue("DataBase"), "DEALER");
    EXPECT_EQ(engine->SQLConnection->ParamValue("Password"), "segredo");
    EXPECT_EQ(engine->VersaoBancoAtual, "3.03U01");

    // The script source returns ScriptLines(); on SQL Server its one update is sent with its ';'
    // kept.
    engine->FonteScript = [] { return updater::ScriptLines(); };
    EXPECT_EQ(engine->Executa(view), RunResult::Completed);
    EXPECT_EQ(recorded(), QStringList({"update GER_REVENDA set UTILIZA_VEP = 'S';"}));
}

TEST_F(RecordedRun, OracleLosesTheTerminatorAndRecompilesTriggers) {
    configureKind("ORACLE", "orcl");
    // The tablespace row is appended to CREATE INDEX, and the user_objects row is itself the
    // recompile statement that is sent.
    engine->SQLConnection->AddCannedResult("DBA_DATA_FILES", canned("TABLESPACE_NAME", "BRISARINDICES"));
    engine->SQLConnection->AddCannedResult("user_objects", canned("X", "alter trigger TG_A compile"));
    engine->Conecta();
    EXPECT_EQ(engine->SQLConnection->ParamValue("User_Name"), "Zubo");
    QList<int> pauses;
    // Pauses are recorded here instead of slept.
    os::ScopedSleeper sleeper([&](int ms) { pauses << ms; });
    // The first two lines join into one command, which on Oracle loses its ';'.
    EXPECT_EQ(run({"update GER_REVENDA", "set UTILIZA_VEP = 'S';", "create index i1 on t (a);", "ESPERA;"}),
              RunResult::Completed);
    const QStringList r = recorded();
    ASSERT_GE(r.size(), 5);
    EXPECT_TRUE(r[0].contains("DBA_DATA_FILES"));
    EXPECT_EQ(r[1], "update GER_REVENDA set UTILIZA_VEP = 'S'");
    EXPECT_EQ(r[2], "CREATE INDEX I1 ON T (A) TABLESPACE BRISARINDICES");
    EXPECT_TRUE(r[3].contains("user_objects"));
    EXPECT_EQ(r[4], "alter trigger TG_A compile");
    EXPECT_EQ(pauses, QList<int>({10000})); // "ESPERA" pauses on Oracle too, though it lost its ";"
}

TEST_F(RecordedRun, Db2ReorganisesChangedTables) {
    configureKind("DB2", "dealer");
    engine->Conecta();
    // varchar2 becomes VARCHAR and the altered table is reorganised under schema Zubo; the
    // {SQLSERVER} line is not sent to DB2.
    EXPECT_EQ(run({"alter table t add x varchar2(10);", "{SQLSERVER}drop table t;"}), RunResult::Completed);
    EXPECT_EQ(recorded(), QStringList({"ALTER TABLE T ADD X VARCHAR(10);",
                                       "CALL ADMIN_CMD('REORG TABLE Zubo.T ALLOW READ ACCESS')"}));
}

TEST_F(RecordedRun, SqlServerLooksUpTheServerDateAndSkipsMissingConstraints) {
    configureKind("SQLSERVER", "srv:db");
    // The server date, 2 Jan 2030, is later than the 1 Jan 2030 DATAVALIDADE, so the first run
    // stops.
    engine->SQLConnection->AddCannedResult("GETDATE", canned("DATA", QDateTime(QDate(2030, 1, 2), QTime())));
    engine->Conecta();
    EXPECT_EQ(rtl::ToQDate(engine->DataBanco()), QDate(2030, 1, 2));
    EXPECT_EQ(run({"//DATAVALIDADE=01/01/2030;", "create table t (a integer);"}), RunResult::Stopped);
    // With no catalogue row for the constraint, the drop is skipped and no ALTER TABLE is sent;
    // nocycle is removed and leaves a double space.
    EXPECT_EQ(run({"DROP CHECK_CONSTRAINT SITUACAO FAT_X;", "create sequence s nocycle;"}), RunResult::Completed);
    const QStringList r = recorded();
    EXPECT_TRUE(r.contains("CREATE SEQUENCE S  ;"));
    EXPECT_FALSE(r.filter("ALTER TABLE").size());
}

TEST_F(RecordedRun, VersionQuestionsAreAskedBeforeTheRun) {
    struct Case {
        const char* version;
        int answer;
        RunResult result;
    };
    for (const Case& c :
         {Case{"2.12", ui::mrNo, RunResult::Stopped}, Case{"3.01U02", ui::mrYes, RunResult::Completed}}) {
        configureKind("SQLSERVER", "srv:db", c.version);
        engine->Conecta();
        // Clearing after Conecta makes shown()[0] the question the run asks, and queueAnswer
        // supplies the reply.
        dialogs->clear();
        dialogs->queueAnswer(c.answer);
        EXPECT_EQ(run({"update t set a = 1;"}), c.result) << c.version;
        ASSERT_FALSE(dialogs->shown().empty());
        EXPECT_EQ(dialogs->shown()[0].caption, "Confirmação");
        EXPECT_EQ(dialogs->shown()[0].buttonTexts.at(ui::mbYes), "&Sim");
        // The update is sent only when the run completes: No on 2.12 stops it, and Yes on 3.01U02
        // lets it go on.
        EXPECT_EQ(recorded().contains("update t set a = 1;"), c.result == RunResult::Completed) << c.version;
    }
}

// A password file that the group or others may read is used all the same; the run's log says so, naming it
// and its mode. One only its owner reads is not mentioned.
TEST_F(RecordedRun, APasswordFileOthersMayReadIsUsedAndLogged) {
    // The mode in the message is owner read and write (0600) plus group read (040) and other read
    // (004), which gives 0644.
    const QString aviso = "Aviso: o arquivo [" + dir.filePath("upd/senhabd.dat") +
                          "] pode ser lido por outros usuários (permissões 0644). Deixe-o legível apenas pelo dono "
                          "(chmod 600).";
    const QFile::Permissions dono = QFile::ReadOwner | QFile::WriteOwner;
    for (const bool aberto : {false, true}) {
        SCOPED_TRACE(aberto);
        configureKind("SQLSERVER", "srv:db", "3.03U01", aberto ? dono | QFile::ReadGroup | QFile::ReadOther : dono);
        ASSERT_TRUE(engine->Conecta()) << dialogs->texts().join('\n').toStdString();
        EXPECT_EQ(engine->SQLConnection->ParamValue("Password"), "segredo");
        EXPECT_EQ(run({"update t set a = 1;"}), RunResult::Completed);
        EXPECT_EQ(logLines().count(aviso), aberto ? 1 : 0) << logLines().join('\n').toStdString();
    }
}

// There is no DIRATUALIZACAO and no senhabd.dat, so Conecta fails and its first dialog names the
// missing file.
TEST_F(RecordedRun, ServerKindsNeedThePasswordFile) {
    configure("[BANCODADOS]=DB2\n[DATABASE]=dealer\n");
    engine->SQLConnection->SetRecording(true);
    EXPECT_FALSE(engine->Conecta());
    EXPECT_TRUE(dialogs->texts()[0].contains("senhabd.dat"));
}

} // namespace
