// The real program started from a folder of its own, as an installation holds it: the ways the start-up ends,
// an automatic login refused, and an unattended scheduled run that writes its messages to the log and ends
// without waiting on anybody. Interactive runs send their dialogs to a log file named by PELMAR_DIALOGOS_LOG.
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "tests/support/test_database.h"
#include "tests/support/test_server.h"
#include "utilities/zubo_utils.h"

namespace {

class Pelmar : public ::testing::Test {
protected:
    void SetUp() override {
        QDir origem(testsupport::binDir());
        QStringList arquivos = origem.entryList({"lib*.so"}, QDir::Files);
        arquivos << "pelmar"
                 << "embaralha.dat";
        for (const QString& a : arquivos)
            ASSERT_TRUE(QFile::copy(origem.filePath(a), Caminho(a))) << a.toStdString();
        QFile::setPermissions(Caminho("pelmar"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        chave = Caminho("pelmar.key");
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);

        // The program folder is the server folder and the update folder too.
        Escreve("brisar.ini", pasta.path() + "\n");
        Conexao(db.path());
        Escreve("senhabd.dat", EmbaralhaTexto("masterkey"));
        Escreve("memoria.txt", "[MEMORIA]=85\n");
        db.isql(Dados());
    }
    void TearDown() override { qunsetenv("PELMAR_KEY_FILE"); }
    // The company, dealer and user of the runs, and the scheduled conversion.
    static QString Dados() {
        const rtl::TDateTime fechamento = rtl::IncDay(PrimeiroDiaMes(rtl::Date()), -1);
        return QString("insert into GER_EMPRESA (EMPRESA) values (1);\n"
                       "insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, CRITERIO_SEGURANCA_SENHA) "
                       "values (1, 1, 'AUTO SUL LTDA', 0);\n"
                       "insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 1, '%1');\n"
                       "insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, SENHA) "
                       "values (1, 'ADMIN', 'Administrador', 'S', 0, '%2');\n"
                       "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (1, 1, 1, 'S');\n"
                       "insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, PERIODO, "
                       "ULTIMA_GERACAO) values (982000, 1, 'Form1', 'pnlConversor', 'btnGerar', 'M', "
                       "'2024-01-31 08:00:00');\n"
                       "update GER_DBVERSAO set ATUALIZADO = 'N';\ncommit;\n")
            .arg(rtl::FormatDateTime("yyyy-mm-dd", fechamento), Cript("demo123"));
    }

    QString Caminho(const QString& nome) const { return QDir(pasta.path()).filePath(nome); }
    void Escreve(const QString& nome, const QString& texto) {
        QFile f(Caminho(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(texto.toUtf8());
    }
    void Conexao(const QString& banco) {
        Escreve("conexao.dat",
                QString("[BANCODADOS]=INTERBASE\n[DATABASE]=%1\n[DIRATUALIZACAO]=%2/\n").arg(banco, pasta.path()));
    }
    // Starts the program; its dialogs go to "dialogos.txt" of the folder.
    void Inicia(QProcess& p, const QStringList& parametros, const QStringList& ambiente = {}) {
        p.setProgram(Caminho("pelmar"));
        p.setArguments(parametros);
        p.setWorkingDirectory(pasta.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("PELMAR_DIALOGOS_LOG", Caminho("dialogos.txt"));
        for (const QString& v : ambiente)
            env.insert(v.section('=', 0, 0), v.section('=', 1));
        p.setProcessEnvironment(env);
        p.start();
    }
    // Runs the program to its end. Returns the exit code.
    int Executa(const QStringList& parametros, const QStringList& ambiente = {}) {
        QProcess p;
        Inicia(p, parametros, ambiente);
        if (!p.waitForFinished(60000)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end: " << p.readAllStandardError().toStdString();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    // The entries of a log file without their date and time.
    QStringList Log(const QString& nome) const {
        QFile f(Caminho(nome));
        QStringList linhas;
        if (!f.open(QIODevice::ReadOnly)) return linhas;
        for (const QString& l : QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts))
            linhas << l.section("] : ", 1);
        return linhas;
    }
    QString Valor(const QString& consulta) {
        const QString saida = db.isql("set heading off;\n" + consulta + ";\n");
        return saida.trimmed();
    }

    QTemporaryDir pasta;
    testsupport::TestDatabase db;
    QString chave;
};

TEST_F(Pelmar, EachStartUpFailureEndsWithItsMessage) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QStringList ambiente;
        QString mensagem;
    };
    const Caso casos[] = {
        {"connection file missing", [&] { QFile::remove(Caminho("conexao.dat")); }, {}, "conexao.dat"},
        {"database not reachable",
         [&] { Conexao(Caminho("nao_existe.fdb")); },
         {},
         "[Erro 2004] Não consegui conectar com o banco de dados."},
        {"library refuses the database version", [] {}, {"ZQGERAL01_VERSOES=9.99"}, "Versão da DLL ZqGeral01.dll"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(Caminho("dialogos.txt"));
        Conexao(db.path());
        c.prepara();
        EXPECT_EQ(Executa({"/USU=ADMIN", "/SEN=demo123"}, c.ambiente), 1);
        const QStringList dialogos = Log("dialogos.txt");
        ASSERT_EQ(dialogos.size(), 1) << dialogos.join('|').toStdString();
        EXPECT_TRUE(dialogos[0].contains(c.mensagem)) << dialogos[0].toStdString();
        // Nothing after the failure ran: no login.
        EXPECT_FALSE(QFile::exists(Caminho("logbrisar.txt")));
    }
    EXPECT_EQ(Valor("select count(*) from GER_SESSAO_USUARIO"), "0");
}

TEST_F(Pelmar, AutomaticLoginWithAWrongPasswordEndsTheProgram) {
    EXPECT_EQ(Executa({"/USU=ADMIN", "/SEN=errada"}), 1);
    EXPECT_EQ(Log("logbrisar.txt"), QStringList("Usuário ou senha inválida."));
    EXPECT_FALSE(QFile::exists(Caminho("dialogos.txt")));
}

TEST_F(Pelmar, ScheduledRunLogsItsMessagesAndEnds) {
    EXPECT_EQ(Executa({"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"}), 0);
    EXPECT_EQ(Log("logbrisar.txt"),
              QStringList({"Conversão realizada!", "Processo agendado concluído. Menu [982000] Contador [1]."}));
    EXPECT_FALSE(QFile::exists(Caminho("dialogos.txt")));
    EXPECT_EQ(Valor("select ATUALIZADO from GER_DBVERSAO"), "S");
    EXPECT_EQ(Valor("select count(*) from GER_LOG_ACESSO_MENU where MENU = 982000"), "1");
    EXPECT_EQ(Valor("select cast(cast(ULTIMA_GERACAO as date) as varchar(10)) from GER_AGENDAMENTO"),
              rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()));
    // The run took the address of an unattended run and cleared it when it ended.
    EXPECT_EQ(Valor("select coalesce(IP, 'vazio') from GER_USUARIO where USUARIO = 1"), "vazio");

    // Even a window that would wait for an answer (the first-run prompt for the server folder) is closed.
    QFile::remove(Caminho("brisar.ini"));
    QFile::remove(Caminho("logbrisar.txt"));
    EXPECT_EQ(Executa({"/MEN=982000", "/PRO=1"}), 1);
    const QStringList log = Log("logbrisar.txt");
    ASSERT_EQ(log.size(), 2) << log.join('|').toStdString();
    EXPECT_TRUE(log[0].startsWith("Janela fechada sem resposta na execução agendada")) << log[0].toStdString();
    EXPECT_TRUE(log[1].contains("brisar.ini")) << log[1].toStdString();
}

// A scheduled run whose process fails ends with a non-zero status, says so in its log and leaves the row's last
// generation where it was, so that the period is generated by the next run, which then succeeds.
TEST_F(Pelmar, AFailedScheduledRunEndsNonZeroAndKeepsItsPeriod) {
    db.isql("create exception TST_FALHA 'Versão bloqueada';\nset term ^;\n"
            "create trigger TST_FALHA_VERSAO for GER_DBVERSAO active before update as begin exception TST_FALHA; "
            "end^\nset term ;^\ncommit;\n");
    const QString ultima = "select cast(ULTIMA_GERACAO as varchar(30)) from GER_AGENDAMENTO";
    EXPECT_EQ(Executa({"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"}), 1);
    QStringList log = Log("logbrisar.txt");
    ASSERT_EQ(log.size(), 2) << log.join('|').toStdString();
    EXPECT_TRUE(log[0].contains("Versão bloqueada")) << log[0].toStdString();
    EXPECT_TRUE(log[1].startsWith("Processo agendado não concluído. Menu [982000] Contador [1]: ") &&
                log[1].contains("Versão bloqueada"))
        << log[1].toStdString();
    EXPECT_EQ(Valor(ultima), "2024-01-31 08:00:00.0000");
    EXPECT_EQ(Valor("select ATUALIZADO from GER_DBVERSAO"), "N");

    db.isql("drop trigger TST_FALHA_VERSAO;\ncommit;\n");
    QFile::remove(Caminho("logbrisar.txt"));
    EXPECT_EQ(Executa({"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"}), 0);
    EXPECT_EQ(Log("logbrisar.txt"),
              QStringList({"Conversão realizada!", "Processo agendado concluído. Menu [982000] Contador [1]."}));
    EXPECT_EQ(Valor("select cast(cast(ULTIMA_GERACAO as date) as varchar(10)) from GER_AGENDAMENTO"),
              rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()));
}

// A logged-in Pelmar asked to end by a signal closes as its close box would: the user's workstation address
// and the session row are gone, the status is 0; a second signal does not disturb the close. The database is
// on a server of the test's own, so the test can watch the session while the program holds it.
TEST_F(Pelmar, SignalClosesTheSessionAsTheCloseBoxWould) {
    testsupport::FirebirdServer servidor;
    if (!servidor.Running()) GTEST_SKIP() << servidor.SkipReason().toStdString();
    const QString banco = servidor.CreateDatabase(QStringLiteral("sinal"));
    servidor.Isql(banco, Dados());
    Conexao(servidor.Url(banco));
    Escreve("senhabd.dat", EmbaralhaTexto(servidor.Password()));
    auto valor = [&](const QString& consulta) {
        return servidor.Isql(banco, "set heading off;\n" + consulta + ";\n").trimmed();
    };

    for (int sinal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(sinal);
        QProcess pelmar;
        Inicia(pelmar, {"/USU=ADMIN", "/SEN=demo123"});
        // Logged in: the session row is written last.
        const QDeadlineTimer prazo(60000);
        while (valor("select count(*) from GER_SESSAO_USUARIO") != "1" && !prazo.hasExpired())
            QThread::msleep(100);
        ASSERT_EQ(valor("select count(*) from GER_SESSAO_USUARIO"), "1") << pelmar.readAllStandardError().toStdString();
        ASSERT_NE(valor("select coalesce(IP, 'vazio') from GER_USUARIO where USUARIO = 1"), "vazio");

        ASSERT_EQ(::kill(pid_t(pelmar.processId()), sinal), 0);
        ::kill(pid_t(pelmar.processId()), sinal);
        ASSERT_TRUE(pelmar.waitForFinished(15000)) << "the program did not end";
        EXPECT_EQ(pelmar.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(pelmar.exitCode(), 0);
        EXPECT_EQ(valor("select coalesce(IP, 'vazio') from GER_USUARIO where USUARIO = 1"), "vazio");
        EXPECT_EQ(valor("select count(*) from GER_SESSAO_USUARIO"), "0");
    }
    EXPECT_FALSE(QFile::exists(Caminho("dialogos.txt")));
}

} // namespace
