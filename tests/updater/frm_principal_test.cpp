#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <csignal>

#include "platform/os/termination_signals.h"
#include "tests/support/test_server.h"
#include "tests/updater/updater_fixture.h"
#include "updater/frm_principal.h"
#include "utilities/zubo_utils.h"

using namespace updater;

namespace {

class FrmPrincipalTest : public testing::Test {
protected:
    void SetUp() override {
        db.isql("INSERT INTO GER_REVENDA (EMPRESA, REVENDA) VALUES (1, 1);\nCOMMIT;\n");
        writeFile(dir.filePath("conexao.dat"), "[BANCODADOS]=INTERBASE\r\n[DATABASE]=" + db.path() + "\r\n");
    }
    QString utilizaVep(TFrmPrincipal& form) {
        const dal::TQueryResult r = form.Engine().SQLConnection->Query("SELECT UTILIZA_VEP FROM GER_REVENDA", {});
        return r.Rows.Rows.value(0).Values.value(0).toString();
    }
    testsupport::TestDatabase db;
    QTemporaryDir dir;
    ui::ScriptedDialogsGuard dialogs;
};

TEST_F(FrmPrincipalTest, RunByHand) {
    TFrmPrincipal form({"/DIR=" + dir.path()});
    form.Engine().PastaAtual = dir.path();
    form.show();
    EXPECT_EQ(form.windowTitle(), "Quindle");
    EXPECT_EQ(form.size(), QSize(337, 315));
    EXPECT_EQ(form.labDescr->text(), "Atualizando Banco de Dados");
    EXPECT_EQ(form.lblBanco->text(), db.path());
    EXPECT_EQ(form.lblVersao->text(), "3.03U01");
    EXPECT_TRUE(dialogs->shown().empty());

    QTest::mouseClick(form.btnExecutar, Qt::LeftButton);
    EXPECT_EQ(form.pbProgressao->value(), 100);
    EXPECT_TRUE(form.mmoComando->toPlainText().isEmpty());
    ASSERT_EQ(dialogs->texts().size(), 1u);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("SQL Finalizado. Veja Arquivo de LOG - LogExecucao_"));
    EXPECT_EQ(utilizaVep(form), "S");
    EXPECT_EQ(form.CodigoSaida(), 0);

    QTest::mouseClick(form.btnFechar, Qt::LeftButton);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(FrmPrincipalTest, SpanishTexts) {
    TFrmPrincipal form({}, 2);
    EXPECT_EQ(form.windowTitle(), "Actualiza Base de Datos (Script)");
    EXPECT_EQ(form.btnExecutar->text(), "Ejecutar");
    EXPECT_EQ(form.btnFechar->text(), "Cerrar");
    EXPECT_EQ(form.labDescr->text(), "Actualizando Banco de Datos");
}

TEST_F(FrmPrincipalTest, AutomaticRunClosesWithoutWaitingOnDialogs) {
    TFrmPrincipal form({"/DIR=" + dir.path(), "/exe=AUTO"});
    form.Engine().PastaAtual = dir.path();
    form.show();
    EXPECT_TRUE(form.Engine().ExecucaoAutomatica);
    QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 60000);
    EXPECT_FALSE(form.btnExecutar->isEnabled());
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(form.CodigoSaida(), 0);
    EXPECT_EQ(readLog(form.Engine().CaminhoLog()).size(), 1);
    EXPECT_EQ(utilizaVep(form), "S");
}

// A signal that asks the program to end: once the unattended run has committed (it arrives while the run
// reconnects at its end) the run ends as it ran, status 0, and the log says nothing was undone; before the run
// began, nothing runs and the status is 2.
TEST_F(FrmPrincipalTest, TheStatusAfterASignalSaysWhetherTheRunWasDone) {
    for (const bool tarde : {true, false}) {
        SCOPED_TRACE(tarde ? "after the commit" : "before the run");
        db.isql("UPDATE GER_REVENDA SET UTILIZA_VEP = 'N';\nCOMMIT;\n");
        os::TerminationSignals sinais;
        TFrmPrincipal form({"/DIR=" + dir.path(), "/EXE=AUTO"});
        form.Engine().PastaAtual = dir.path();
        bool atualizou = false, enviado = false;
        form.Engine().SQLConnection->AddTraceListener([&](const QString& texto) {
            if (texto.contains(QLatin1String("UTILIZA_VEP")))
                atualizou = true;
            else if (tarde && atualizou && !enviado && texto.endsWith(QLatin1String("attach")))
                enviado = sendSignal(SIGTERM);
        });
        QObject::connect(&sinais, &os::TerminationSignals::Requested, &form, [&form] { form.EncerraPorSinal(); });
        form.show();
        if (!tarde) enviado = sendSignal(SIGTERM);
        QTRY_VERIFY_WITH_TIMEOUT(!form.isVisible(), 60000);
        ASSERT_TRUE(enviado);
        EXPECT_TRUE(os::TerminationSignals::Received());
        EXPECT_EQ(form.CodigoSaida(), tarde ? 0 : 2);
        EXPECT_EQ(readLog(form.Engine().CaminhoLog()).size(), tarde ? 1 : 0);
        EXPECT_EQ(utilizaVep(form), tarde ? "S" : "N");
    }
}

// The program itself, unattended, as an installation's scheduler starts it.
struct ProgramRun {
    int exitCode = -1;
    QStringList log;
    QString errors;
};

ProgramRun runQuindle(const QString& folder, const QString& workingFolder) {
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    p.setProcessEnvironment(env);
    p.start(testsupport::binDir() + "/quindle", {"/DIR=" + folder, "/EXE=AUTO"});
    ProgramRun out;
    if (!p.waitForFinished(120000)) return out;
    out.exitCode = p.exitCode();
    out.errors = QString::fromUtf8(p.readAllStandardError());
    const QStringList logs = QDir(workingFolder).entryList({"LogExecucao_*.txt"});
    if (logs.size() == 1) out.log = readLog(QDir(workingFolder).filePath(logs[0]));
    return out;
}

TEST(QuindleProgram, UnattendedRunAndItsExitCodes) {
    {
        testsupport::TestDatabase db;
        db.isql("INSERT INTO GER_REVENDA (EMPRESA, REVENDA) VALUES (1, 1);\nCOMMIT;\n");
        QTemporaryDir dir;
        writeFile(dir.filePath("conexao.dat"), "[BANCODADOS]=INTERBASE\n[DATABASE]=" + db.path() + "\n");
        const ProgramRun r = runQuindle(dir.path(), dir.path());
        EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
        ASSERT_EQ(r.log.size(), 1);
        EXPECT_TRUE(r.log[0].startsWith("Base: " + db.path() + " Data: "));
        EXPECT_TRUE(r.log[0].endsWith(" Script: " + testsupport::binDir() + "/quindle"));
        const QString out = db.isql("SELECT TRIM(UTILIZA_VEP) || '<' FROM GER_REVENDA;");
        EXPECT_TRUE(out.contains("S<")) << out.toStdString();
    }
    {
        testsupport::TestDatabase empty(testsupport::TestDatabase::Content::Empty);
        QTemporaryDir dir;
        writeFile(dir.filePath("conexao.dat"), "[BANCODADOS]=INTERBASE\n[DATABASE]=" + empty.path() + "\n");
        const ProgramRun r = runQuindle(dir.path(), dir.path());
        EXPECT_EQ(r.exitCode, 1) << r.errors.toStdString();
        ASSERT_EQ(r.log.size(), 2);
        EXPECT_TRUE(r.log[1].startsWith("Comando: update GER_REVENDA set UTILIZA_VEP = 'S';  Erro:  "));
    }
    {
        QTemporaryDir dir; // no conexao.dat
        const ProgramRun r = runQuindle(dir.path(), dir.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.errors.contains("Erro tentando conectar com o Banco de Dados")) << r.errors.toStdString();
    }
}

// A database kind the connection file does not name is tried as SQL Server; the failure names the file, the key
// and the value on the error output (the unattended run's one line per message), before the driver's own words.
TEST(QuindleProgram, AnUnknownDatabaseKindIsNamedWhenTheConnectionFails) {
    QTemporaryDir dir;
    const QString conexao = dir.filePath("conexao.dat");
    writeFile(conexao, "[BANCODADOS]=MYSQL\n[DATABASE]=srv:dealer\n[DIRATUALIZACAO]=" + dir.path() + "\n");
    writeFile(dir.filePath("senhabd.dat"), EmbaralhaTexto("segredo") + "\n");
    QFile::setPermissions(dir.filePath("senhabd.dat"), QFile::ReadOwner | QFile::WriteOwner);
    const ProgramRun r = runQuindle(dir.path(), dir.path());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.errors.contains("Erro tentando conectar com o Banco de Dados Arquivo [" + conexao +
                                  "]: a chave [BANCODADOS] tem o valor [MYSQL], que não é um tipo de banco de dados "
                                  "(ORACLE, INTERBASE, DB2 ou SQLSERVER); a conexão foi tentada como SQLSERVER. "))
        << r.errors.toStdString();
}

// Values of the connection file echoed in the messages of the error output (the database, the update folder of
// the password file) show each control character (escape sequences, BEL, DEL, a C1 control) as "?": no byte
// below 0x20 but the line ends reaches the terminal.
TEST(QuindleProgram, ControlCharactersOfTheConnectionFileShowAsQuestionMarks) {
    QTemporaryDir dir;
    const QString controles = QString::fromUtf8("\x1b[31m\x07\x01\x7f\xc2\x9b");
    const struct {
        const char* nome;
        QString conexao;
        QString esperado;
    } casos[] = {
        {"database", "[BANCODADOS]=INTERBASE\n[DATABASE]=" + dir.filePath(controles + "banco.fdb") + "\n",
         "Banco de dados [" + dir.filePath("?[31m????banco.fdb") + "]: "},
        {"update folder",
         "[BANCODADOS]=INTERBASE\n[DATABASE]=dbhost:/db/x.fdb\n[DIRATUALIZACAO]=" + dir.filePath("\x1b]0;titulo\x07") +
             "\n",
         "Arquivo de senha [" + dir.filePath("?]0;titulo?/senhabd.dat") + "] não encontrado."},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        writeFile(dir.filePath("conexao.dat"), c.conexao);
        const ProgramRun r = runQuindle(dir.path(), dir.path());
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_TRUE(r.errors.contains(c.esperado)) << r.errors.toStdString();
        for (const QChar ch : r.errors)
            if (ch != QLatin1Char('\n')) ASSERT_TRUE(ch.isPrint()) << int(ch.unicode());
    }
}

// The unattended run on a server database whose row its update needs is held by another connection: the signal
// cannot reach the statement that waits for the lock, so the program ends by its last resort, within its bound
// (20 s), with status 2 and a line saying it stopped by the signal on the error output and in the run log;
// nothing of the run is committed.
TEST(QuindleProgram, ASignalWhileAStatementWaitsForALockEndsWithinTheBound) {
    testsupport::FirebirdServer servidor;
    if (!servidor.Running()) GTEST_SKIP() << servidor.SkipReason().toStdString();
    const QString banco = servidor.CreateDatabase(QStringLiteral("quindle"));
    servidor.Isql(banco, "INSERT INTO GER_REVENDA (EMPRESA, REVENDA, UTILIZA_VEP) VALUES (1, 1, 'N');\nCOMMIT;\n");
    auto valor = [&](const QString& consulta) {
        return servidor.Isql(banco, "set heading off;\n" + consulta + ";\n").trimmed();
    };
    QTemporaryDir dir;
    writeFile(dir.filePath("conexao.dat"),
              "[BANCODADOS]=INTERBASE\n[DATABASE]=" + servidor.Url(banco) + "\n[DIRATUALIZACAO]=" + dir.path() + "/\n");
    writeFile(dir.filePath("senhabd.dat"), EmbaralhaTexto(servidor.Password()) + "\n");
    QFile::setPermissions(dir.filePath("senhabd.dat"), QFile::ReadOwner | QFile::WriteOwner);

    QSqlDatabase trava = servidor.Open(QStringLiteral("trava"), banco);
    ASSERT_TRUE(trava.transaction());
    QSqlQuery q(trava);
    ASSERT_TRUE(q.exec("update GER_REVENDA set UTILIZA_VEP = UTILIZA_VEP")) << q.lastError().text().toStdString();

    QProcess p;
    p.setWorkingDirectory(dir.path());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(testsupport::binDir() + "/quindle", {"/DIR=" + dir.path(), "/EXE=AUTO"});
    // The run's update waits for the row the test holds.
    const QDeadlineTimer prazo(60000);
    bool esperando = false;
    while (!esperando && !prazo.hasExpired() && p.state() != QProcess::NotRunning) {
        esperando = valor("select count(*) from MON$STATEMENTS where MON$STATE > 0 and MON$SQL_TEXT containing "
                          "'UTILIZA_VEP' and MON$ATTACHMENT_ID <> CURRENT_CONNECTION") != "0";
        if (!esperando) QThread::msleep(100);
    }
    ASSERT_TRUE(esperando) << "the run never reached its update: " << p.readAllStandardError().toStdString();

    QElapsedTimer relogio;
    relogio.start();
    ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
    ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
    EXPECT_LT(relogio.elapsed(), 30000);
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 2);
    const QString linha = "Execução interrompida pelo sinal 15: o programa foi encerrado sem esperar o banco de dados; "
                          "os comandos não confirmados não foram gravados.";
    const QString erros = QString::fromLocal8Bit(p.readAllStandardError());
    EXPECT_TRUE(erros.contains(linha)) << erros.toStdString();
    const QStringList logs = QDir(dir.path()).entryList({"LogExecucao_*.txt"});
    ASSERT_EQ(logs.size(), 1);
    const QStringList log = readLog(QDir(dir.path()).filePath(logs[0]));
    ASSERT_EQ(log.size(), 2) << log.join('|').toStdString();
    EXPECT_EQ(log[1], linha);

    // The held row let go, nothing of the run is there.
    q.finish();
    ASSERT_TRUE(trava.rollback());
    EXPECT_EQ(valor("select UTILIZA_VEP from GER_REVENDA"), "N");
}

} // namespace
