// The real program started from a folder of its own, as an installation holds it: the ways the start-up ends,
// an automatic login refused, and an unattended scheduled run that writes its messages to the log and ends
// without waiting on anybody. Interactive runs send their dialogs to a log file named by PELMAR_DIALOGOS_LOG.
#include <QElapsedTimer>
#include <QScopeGuard>
#include <csignal>
#include <sys/stat.h>

#include "tests/apps/pelmar_fixture.h"
#include "tests/support/agente_teste.h"
#include "tests/support/test_server.h"

namespace {

// An X server of the test's own (Xvfb on a free display); its display name, or empty when none started.
QString IniciaServidorX(QProcess& xvfb) {
    xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1280x800x24", "-nolisten", "tcp"});
    if (!xvfb.waitForStarted(5000)) return QString();
    const QDeadlineTimer prazo(15000);
    while (!xvfb.canReadLine() && !prazo.hasExpired() && xvfb.state() == QProcess::Running)
        xvfb.waitForReadyRead(100);
    const QString numero = QString::fromLatin1(xvfb.readLine()).trimmed();
    return numero.isEmpty() ? QString() : ":" + numero;
}

// The threads of a process that let SIGTERM, SIGINT or SIGHUP through, but for the thread that takes them
// ("signals", waiting for them); the names of all its threads in `linhas`.
QStringList LinhasQueNaoBloqueiam(qint64 pid, QStringList& linhas) {
    QStringList abertas;
    const QDir tarefas(QString("/proc/%1/task").arg(pid));
    const QStringList ids = tarefas.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& id : ids) {
        QFile status(tarefas.filePath(id + "/status"));
        if (!status.open(QIODevice::ReadOnly)) continue;
        QString nome;
        quint64 bloqueados = 0;
        for (const QByteArray& l : status.readAll().split('\n')) {
            if (l.startsWith("Name:")) nome = QString::fromLatin1(l.mid(5)).trimmed();
            if (l.startsWith("SigBlk:")) bloqueados = l.mid(7).trimmed().toULongLong(nullptr, 16);
        }
        linhas << nome;
        if (nome == "signals") continue;
        for (int sinal : {SIGTERM, SIGINT, SIGHUP})
            if (!(bloqueados & (quint64(1) << (sinal - 1)))) {
                abertas << nome + "/" + id;
                break;
            }
    }
    return abertas;
}

TEST_F(Pelmar, EachStartUpFailureEndsWithItsMessage) {
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QStringList ambiente;
        QString mensagem;
        QString log; // the log line of the failure, when it writes one
    };
    const Caso casos[] = {
        {"connection file missing", [&] { QFile::remove(Caminho("conexao.dat")); }, {}, "conexao.dat", {}},
        {"database not reachable",
         [&] { Conexao(Caminho("nao_existe.fdb")); },
         {},
         "[Erro 2004] Não consegui conectar com o banco de dados.",
         "[Erro 2004] Não consegui conectar com o banco de dados. Banco de dados ["},
        {"library refuses the database version", [] {}, {"ZQGERAL01_VERSOES=9.99"}, "Versão da DLL ZqGeral01.dll", {}},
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
        // Nothing after the failure ran: no login; the log holds only the reason the database gave.
        const QStringList log = Log("logbrisar.txt");
        if (c.log.isEmpty()) {
            EXPECT_TRUE(log.isEmpty()) << log.join('|').toStdString();
        } else {
            ASSERT_EQ(log.size(), 1) << log.join('|').toStdString();
            EXPECT_TRUE(log[0].startsWith(c.log) && log[0].contains("nao_existe.fdb")) << log[0].toStdString();
        }
        QFile::remove(Caminho("logbrisar.txt"));
    }
    EXPECT_EQ(Valor("select count(*) from GER_SESSAO_USUARIO"), "0");
}

// A set-up file that cannot be used ends an unattended run with one log line that names the file and the key,
// with the value read from it cut short and without its control characters; the run touches nothing. So does the
// installation's password tables file or key file when it is no file (a fifo is not waited on) or is over its
// bound (refused unread).
TEST_F(Pelmar, SetUpFileErrorsNameTheFileAndTheKey) {
    const QByteArray lixo("\x01\x02\xfe\xff\x00\x7f\x1b[0m\n", 11);
    const QByteArray enorme(1000 * 1000, 'x'); // just under the 1 MB a set-up file may hold
    QByteArray binario(16 * 1024 * 1024, '\0');
    for (int i = 0; i < binario.size(); ++i)
        binario[i] = char((i * 7919 + (i >> 9)) & 0xff);
    const QString conexao = Caminho("conexao.dat");
    const QString ini = Caminho("brisar.ini");
    const QString semTipo = "[Erro 2002] Arquivo [" + conexao + "]: a chave [BANCODADOS] não foi encontrada ou está "
                            "vazia: informe o tipo do banco de dados (ORACLE, INTERBASE, DB2 ou SQLSERVER).";
    // The server-folder file's line after "[Erro 2001]".
    const auto doIni = [&](const QString& problema) {
        return " O arquivo [" + ini + "] " + problema +
               ": ele deve ter na primeira linha a pasta do servidor, onde fica o arquivo [conexao.dat].";
    };
    const auto semAbrir = [](const QString& arquivo) {
        return "[Erro 2001] Não consegui abrir o arquivo [" + arquivo + "].";
    };
    // The installation's own files: the password tables, read for the password file, and the key file.
    const auto semTabelas = [&](const QString& motivo) {
        return "[Erro 2002] Valor inválido no arquivo [" + Caminho("senhabd.dat") +
               "], linha 1: Não foi possível ler o arquivo de tabelas de senha " + Caminho("embaralha.dat") + ": " +
               motivo;
    };
    const auto semChave = [&](const QString& motivo) {
        return "Não foi possível ler o arquivo de chave de criptografia " + chave + ": " + motivo;
    };
    const auto comoFifo = [&](const char* nome) {
        return [this, nome] { ASSERT_EQ(::mkfifo(QFile::encodeName(Caminho(nome)).constData(), 0600), 0); };
    };
    const auto comoPasta = [&](const char* nome) { return [this, nome] { ASSERT_TRUE(QDir().mkdir(Caminho(nome))); }; };
    const auto com600MB = [&](const char* nome) {
        return [this, nome] {
            QFile f(Caminho(nome));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(600LL * 1024 * 1024)); // sparse
        };
    };
    QByteArray chaveOriginal;
    {
        QFile f(chave);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        chaveOriginal = f.readAll();
    }
    struct Caso {
        const char* nome;
        const char* arquivo;
        QByteArray conteudo;
        QString mensagem;                // the log line starts with it
        std::function<void()> prepara{}; // in place of writing the content
    };
    const Caso casos[] = {
        {"empty connection file", "conexao.dat", "", semTipo},
        {"binary connection file", "conexao.dat", lixo, semTipo},
        {"connection file without keys", "conexao.dat", "servidor=localhost\nbanco = pelmar\n", semTipo},
        {"unknown database kind", "conexao.dat", "[BANCODADOS]=MYSQL\n[DATABASE]=x\n",
         "[Erro 2002] Arquivo [" + conexao +
             "]: a chave [BANCODADOS] tem o valor [MYSQL], que não é um tipo de "
             "banco de dados (ORACLE, INTERBASE, DB2 ou SQLSERVER)."},
        {"no database", "conexao.dat", "[BANCODADOS]=INTERBASE\n",
         "[Erro 2002] Arquivo [" + conexao +
             "]: a chave [DATABASE] não foi encontrada ou está vazia: informe o "
             "banco de dados."},
        {"database name of almost 1 MB", "conexao.dat", "[BANCODADOS]=INTERBASE\n[DATABASE]=" + enorme + "\n",
         "[Erro 2004] Não consegui conectar com o banco de dados. Banco de dados [" + QString(100, 'x') +
             "]: o arquivo do banco de dados não pôde ser aberto"},
        {"2 MB connection file", "conexao.dat", QByteArray(2 * 1024 * 1024, '\n'),
         semAbrir(conexao) + " O arquivo tem 2.097.152 bytes, mais que o limite de 1.048.576 bytes."},
        {"empty server-folder file", "brisar.ini", "", semAbrir("/conexao.dat") + doIni("está vazio")},
        {"server-folder file of blank lines", "brisar.ini", "\r\n  \n", semAbrir("/conexao.dat") + doIni("está vazio")},
        {"server-folder file with its first line empty", "brisar.ini", "\n" + pasta.path().toUtf8() + "\n",
         semAbrir("/conexao.dat") + doIni("tem a primeira linha vazia")},
        {"binary server-folder file", "brisar.ini", lixo,
         semAbrir("??þÿ???[0m/conexao.dat") +
             doIni("tem na primeira linha [??þÿ???[0m], com caracteres de controle (mostrados como \"?\")")},
        {"server folder that does not exist", "brisar.ini", "C:\\Servidor\\Brisar\n",
         semAbrir("C:/Servidor/Brisar/conexao.dat") +
             doIni("tem na primeira linha [C:\\Servidor\\Brisar], que não é uma pasta existente")},
        {"server folder of almost 1 MB", "brisar.ini", enorme + "\n",
         semAbrir(QString(100, 'x') + ".../conexao.dat") +
             doIni("tem na primeira linha [" + QString(100, 'x') + "...], que não é uma pasta existente")},
        {"16 MB binary server-folder file", "brisar.ini", binario,
         semAbrir(ini) +
             doIni("não pôde ser lido (o arquivo tem 16.777.216 bytes, mais que o limite de 1.048.576 bytes)")},
        {"server-folder file that is a folder",
         "brisar.ini",
         {},
         semAbrir(ini) + doIni("não pôde ser lido (o nome é de uma pasta)"),
         [&] { ASSERT_TRUE(QDir().mkdir(ini)); }},
        {"server-folder file that is a fifo",
         "brisar.ini",
         {},
         semAbrir(ini) + doIni("não pôde ser lido (o nome é de um pipe nomeado, não de um arquivo comum)"),
         [&] { ASSERT_EQ(::mkfifo(ini.toLocal8Bit().constData(), 0600), 0); }},
        {"binary password file", "senhabd.dat", lixo,
         "[Erro 2002] Valor inválido no arquivo [" + Caminho("senhabd.dat") +
             "], linha 1: a senha embaralhada tem caracteres de controle."},
        {"password tables that are a fifo",
         "embaralha.dat",
         {},
         semTabelas("o nome é de um pipe nomeado, não de um arquivo comum"),
         comoFifo("embaralha.dat")},
        {"password tables that are a folder",
         "embaralha.dat",
         {},
         semTabelas("o nome é de uma pasta"),
         comoPasta("embaralha.dat")},
        {"600 MB password tables",
         "embaralha.dat",
         {},
         semTabelas("o arquivo tem 629.145.600 bytes, mais que o limite de 65.536 bytes"),
         com600MB("embaralha.dat")},
        {"key file that is a fifo",
         "pelmar.key",
         {},
         semChave("o nome é de um pipe nomeado, não de um arquivo comum"),
         comoFifo("pelmar.key")},
        {"key file that is a folder", "pelmar.key", {}, semChave("o nome é de uma pasta"), comoPasta("pelmar.key")},
        {"600 MB key file",
         "pelmar.key",
         {},
         semChave("o arquivo tem 629.145.600 bytes, mais que o limite de 1.024 bytes"),
         com600MB("pelmar.key")},
    };
    // Every file as the installation has it, whatever a case put at its name.
    const auto restaura = [&] {
        for (const char* nome : {"brisar.ini", "embaralha.dat", "pelmar.key"}) {
            QDir(Caminho(nome)).removeRecursively();
            QFile::remove(Caminho(nome));
        }
        Escreve("brisar.ini", pasta.path() + "\n");
        Conexao(db.path());
        Escreve("senhabd.dat", EmbaralhaTexto("masterkey"));
        ASSERT_TRUE(QFile::copy(testsupport::binDir() + "/embaralha.dat", Caminho("embaralha.dat")));
        QFile f(chave);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(chaveOriginal) == chaveOriginal.size());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        restaura();
        QFile::remove(Caminho("logbrisar.txt"));
        if (c.prepara) {
            QFile::remove(Caminho(c.arquivo));
            c.prepara();
        } else {
            QFile f(Caminho(c.arquivo));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.conteudo);
        }
        EXPECT_EQ(Executa({"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"}), 1);
        const QStringList log = Log("logbrisar.txt");
        ASSERT_FALSE(log.isEmpty());
        EXPECT_TRUE(log[0].startsWith(c.mensagem)) << log.join('|').left(2000).toStdString();
        EXPECT_LT(QFileInfo(Caminho("logbrisar.txt")).size(), 4096);
        // Nothing of the file's junk reaches the log: no control character but the line ends.
        QFile f(Caminho("logbrisar.txt"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        for (const QChar ch : QString::fromUtf8(f.readAll()))
            if (ch != QLatin1Char('\n')) ASSERT_NE(ch.category(), QChar::Other_Control) << int(ch.unicode());
    }
    restaura();
    EXPECT_EQ(Valor("select ATUALIZADO || (select count(*) from GER_SESSAO_USUARIO) from GER_DBVERSAO"), "N0");
}

// A 600 MB "brisar.ini" (sparse) ends the start-up at once with status 1 and the message naming the file and its
// size, none of it read; a first line of control bytes is told as such. Qt has nothing to warn about on the error
// output in either case.
TEST_F(Pelmar, AHugeOrJunkServerFolderFileEndsTheStartUpAtOnce) {
    const QString ini = Caminho("brisar.ini");
    const QString fim = ": ele deve ter na primeira linha a pasta do servidor, onde fica o arquivo [conexao.dat].";
    struct Caso {
        const char* nome;
        std::function<void()> prepara;
        QString mensagem;
    };
    const Caso casos[] = {
        {"600 MB server-folder file",
         [&] {
             QFile f(ini);
             ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.resize(600LL * 1024 * 1024));
         },
         "[Erro 2001] Não consegui abrir o arquivo [" + ini + "]. O arquivo [" + ini +
             "] não pôde ser lido (o arquivo tem 629.145.600 bytes, mais que o limite de 1.048.576 bytes)" + fim},
        {"server folder of control bytes",
         [&] { Escreve("brisar.ini", QString::fromLatin1("\x01\x02\x1b\x7f\r\n", 6)); },
         "[Erro 2001] Não consegui abrir o arquivo [????/conexao.dat]. O arquivo [" + ini +
             "] tem na primeira linha [????], com caracteres de controle (mostrados como \"?\")" + fim},
        {"server folder of NUL bytes", [&] { Escreve("brisar.ini", QString(3, QChar(0)) + "\n"); },
         "[Erro 2001] Não consegui abrir o arquivo [???/conexao.dat]. O arquivo [" + ini +
             "] tem na primeira linha [???], com caracteres de controle (mostrados como \"?\")" + fim},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile::remove(ini);
        QFile::remove(Caminho("logbrisar.txt"));
        c.prepara();
        QElapsedTimer relogio;
        relogio.start();
        QProcess p;
        Inicia(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"});
        ASSERT_TRUE(p.waitForFinished(60000)) << "the program did not end";
        EXPECT_LT(relogio.elapsed(), 10000); // a guard: reading the whole file took more than a minute
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 1);
        const QStringList log = Log("logbrisar.txt");
        EXPECT_EQ(log, QStringList(c.mensagem)) << log.join('|').toStdString();
        const QString erros = QString::fromLocal8Bit(p.readAllStandardError());
        EXPECT_FALSE(erros.contains("Broken filename")) << erros.toStdString();
    }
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

// A scheduled run whose row names a form the program does not have did nothing: it says so in its log and ends
// with an error, its period not counted.
TEST_F(Pelmar, AScheduledRunOfAMissingFormEndsWithAnError) {
    db.isql("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, PERIODO, ULTIMA_GERACAO) "
            "values (982000, 5, 'frmNaoExiste', 'pnlFiltro', 'btnGerar', 'M', '2024-01-31 08:00:00');\ncommit;\n");
    EXPECT_EQ(Executa({"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=5"}), 1);
    EXPECT_EQ(Log("logbrisar.txt"), QStringList("Processo agendado não concluído. Menu [982000] Contador [5]: "
                                                "formulário [frmNaoExiste] não encontrado."));
    EXPECT_EQ(Valor("select cast(ULTIMA_GERACAO as varchar(24)) from GER_AGENDAMENTO where CONTADOR = 5"),
              "2024-01-31 08:00:00.0000");
    EXPECT_EQ(Valor("select ATUALIZADO from GER_DBVERSAO"), "N");
    EXPECT_EQ(Valor("select count(*) from GER_SESSAO_USUARIO"), "0");
}

// A logged-in Pelmar asked to end by a signal closes as its close box would: the user's workstation address
// and the session row are gone, the status is 128 + the signal's number; a second signal does not disturb the
// close. The database is on a server of the test's own, so the test can watch the session while the program
// holds it.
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
        EXPECT_EQ(pelmar.exitCode(), 128 + sinal);
        EXPECT_EQ(valor("select coalesce(IP, 'vazio') from GER_USUARIO where USUARIO = 1"), "vazio");
        EXPECT_EQ(valor("select count(*) from GER_SESSAO_USUARIO"), "0");
    }
    EXPECT_FALSE(QFile::exists(Caminho("dialogos.txt")));
}

// The start-up's connection check fails (the embedded database is held by another program, here the test) and
// its error dialog waits, with the threads of the database client library and, on an X server of the test's
// own, of the display connection running: no thread lets the signals through but the program's own, and
// SIGTERM closes the dialog and ends the program at once, with 143 and a log line, long before the last resort
// (20 s).
TEST_F(Pelmar, ASignalWhileTheStartUpConnectionDialogWaitsEndsTheProgramAtOnce) {
    QSqlDatabase trava = db.open("trava");
    ASSERT_TRUE(trava.isOpen());
    QProcess xvfb;
    const auto fimXvfb = qScopeGuard([&] {
        xvfb.terminate();
        xvfb.waitForFinished(5000);
    });
    const QString display = IniciaServidorX(xvfb);
    QList<std::pair<QString, QStringList>> telas{{"offscreen", {}}};
    if (!display.isEmpty())
        telas.append({"X server " + display, {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + display}});
    else
        ADD_FAILURE() << "no X server of the test's own (Xvfb): only the offscreen run is tried";
    int n = 0;
    for (const auto& [tela, ambiente] : telas) {
        SCOPED_TRACE(tela.toStdString());
        QFile::remove(Caminho("logbrisar.txt"));
        testsupport::AgenteTeste agente(pasta.path(), QString("agente%1.sock").arg(++n));
        QProcess p;
        Inicia(p, {"/USU=ADMIN", "/SEN=demo123"}, agente.Ambiente() + QStringList{"PELMAR_DIALOGOS_LOG="} + ambiente);
        ASSERT_TRUE(agente.Conecta(p));
        ASSERT_TRUE(agente.Espera("MessageDialog"));
        EXPECT_TRUE(agente.Texto("Message").startsWith("[Erro 2004] Não consegui conectar com o banco de dados."));
        QStringList linhas;
        const QStringList abertas = LinhasQueNaoBloqueiam(p.processId(), linhas);
        EXPECT_TRUE(abertas.isEmpty()) << abertas.join(' ').toStdString();
        EXPECT_TRUE(linhas.contains("signals")) << linhas.join(' ').toStdString();
        if (ambiente.contains("QT_QPA_PLATFORM=xcb"))
            EXPECT_TRUE(linhas.contains("QXcbEventQueue")) << linhas.join(' ').toStdString();

        QElapsedTimer relogio;
        relogio.start();
        ASSERT_EQ(::kill(pid_t(p.processId()), SIGTERM), 0);
        ASSERT_TRUE(p.waitForFinished(30000)) << "the program did not end";
        EXPECT_LT(relogio.elapsed(), 10000);
        EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.exitCode(), 143);
        const QStringList log = Log("logbrisar.txt");
        ASSERT_EQ(log.size(), 2) << log.join('|').toStdString();
        EXPECT_TRUE(log[0].startsWith("[Erro 2004] Não consegui conectar com o banco de dados."))
            << log[0].toStdString();
        EXPECT_EQ(log[1], "Encerramento pelo sinal 15.");
    }
}

} // namespace
