// The real program on the demo database (its companies, users, rights and mail), driven as its users would
// drive it through the test agent: a command from the command line or a scheduled run opens only with the
// user's right, logging in again leaves nothing of the previous user on screen, and every way the program ends
// after a login clears the session row and the user's workstation address, a signal's end included (status
// 143 for SIGTERM).
#include <QFileInfo>
#include <QScopeGuard>
#include <csignal>

#include "tests/apps/pelmar_fixture.h"
#include "tests/support/agente_teste.h"
#include "tests/support/planilha_lida.h"

namespace {

class PelmarDemo : public Pelmar {
protected:
    // The demo data as the run command writes it: the files of schema/demo, the users' passwords enciphered.
    QString DadosIniciais() const override {
        QString script = DadosDemo();
        for (const auto& [login, senha] : {std::pair{"ADMIN", "demo123"}, {"ANA", "ana2024"}, {"CARLOS", "carlos2024"}})
            script += QString("update GER_USUARIO set SENHA = '%1' where LOGIN = '%2';\n").arg(Cript(senha), login);
        return script + "commit;\n";
    }

    // Starts the program with the agent in it; false when the agent did not connect.
    bool Abre(QProcess& p, const QStringList& parametros, const QStringList& ambiente = {}) {
        Inicia(p, parametros, agente.Ambiente() + ambiente);
        return agente.Conecta(p);
    }
    // Waits for the program's end; its exit code (-1 when it had to be killed).
    int Fim(QProcess& p, int prazoMs = 60000) {
        if (!p.waitForFinished(prazoMs)) {
            p.kill();
            p.waitForFinished();
            ADD_FAILURE() << "the program did not end: " << p.readAllStandardError().toStdString();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
    int Termina(QProcess& p) {
        ::kill(pid_t(p.processId()), SIGTERM);
        return Fim(p);
    }
    // Waits until a log file of the folder has the line.
    bool EsperaLinha(const QString& arquivo, const QString& linha) {
        const QDeadlineTimer prazo(60000);
        while (!Log(arquivo).contains(linha))
            if (prazo.hasExpired())
                return false;
            else
                QThread::msleep(50);
        return true;
    }
    // The logged-in state through the login form shown at start.
    void EntraPeloFormulario(const QString& usuario, const QString& senha) {
        ASSERT_TRUE(agente.Espera("edtUsuario"));
        agente.Escreve("edtUsuario", usuario);
        agente.Escreve("edtSenha", senha);
        agente.Clica("btnOk");
        ASSERT_TRUE(agente.Espera("Panel1", "Usuário: " + usuario));
    }
    // "Sistema" > an entry, as a click on the menu.
    void Menu(int codigo) {
        agente.Clica("mni10000");
        agente.Clica("mni" + QString::number(codigo));
    }
    QString SessaoEEstacao() {
        return Valor("select count(*) || '|' || coalesce((select cast(list(LOGIN) as varchar(100)) from GER_USUARIO "
                     "where IP is not null), '-') from GER_SESSAO_USUARIO");
    }

    testsupport::AgenteTeste agente{pasta.path()};
};

TEST_F(PelmarDemo, ACommandLineMenuOpensOnlyWithTheUsersRight) {
    const QString recusa = "Usuário não possui permissão para a opção [220100].";
    {
        // CARLOS has no "Cadastros" menu: refused before the access log; the program stays open.
        QProcess p;
        ASSERT_TRUE(Abre(p, {"/USU=CARLOS", "/SEN=carlos2024", "/MEN=220100"}));
        ASSERT_TRUE(EsperaLinha("dialogos.txt", recusa));
        EXPECT_FALSE(agente.Janelas().contains("frmMntEmpresaRevenda"));
        EXPECT_EQ(Termina(p), 143);
    }
    EXPECT_EQ(Valor("select count(*) from GER_LOG_ACESSO_MENU"), "0");
    EXPECT_EQ(Valor("select count(*) from GER_LOG_CADASTROS"), "0");
    {
        // ADMIN holds it in his dealers: the form opens.
        QProcess p;
        ASSERT_TRUE(Abre(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=220100"}));
        EXPECT_TRUE(agente.Espera("frmMntEmpresaRevenda"));
        EXPECT_EQ(Termina(p), 143);
    }
    EXPECT_EQ(Valor("select USUARIO || '|' || MENU from GER_LOG_ACESSO_MENU"), "1|220100");
    EXPECT_EQ(Log("dialogos.txt").count(recusa), 1);
    // The mailbox is every user's; a code that is no command, a negative one: the dispatch's own message.
    struct Caso {
        QString menu, mensagem;
    };
    for (const Caso& c :
         {Caso{"16000", ""}, Caso{"1", "Função Inválida. Opção: 1"}, Caso{"-5", "Função Inválida. Opção: -5"}}) {
        SCOPED_TRACE(c.menu.toStdString());
        QFile::remove(Caminho("dialogos.txt"));
        QProcess p;
        ASSERT_TRUE(Abre(p, {"/USU=CARLOS", "/SEN=carlos2024", "/MEN=" + c.menu}));
        if (c.mensagem.isEmpty())
            EXPECT_TRUE(agente.Espera("frmCorreio"));
        else
            EXPECT_TRUE(EsperaLinha("dialogos.txt", c.mensagem));
        EXPECT_EQ(Termina(p), 143);
        EXPECT_FALSE(Log("dialogos.txt").contains(recusa));
    }
}

TEST_F(PelmarDemo, AScheduledRunOfAMenuTheUserLacksEndsWithAnError) {
    db.isql("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, PERIODO, ULTIMA_GERACAO) "
            "values (220100, 2, 'frmMntEmpresaRevenda', 'pnlFiltro', 'btnGravar', 'M', '2024-01-31 08:00:00');\n"
            "commit;\n");
    struct Caso {
        QStringList parametros;
        int saida;
        QString log;
    };
    const Caso casos[] = {
        {{"/USU=CARLOS", "/SEN=carlos2024", "/MEN=220100", "/PRO=2"},
         1,
         "Usuário não possui permissão para a opção [220100]."},
        // The run command's own: ADMIN's conversion of every dealer.
        {{"/USU=ADMIN", "/SEN=demo123", "/MEN=982000", "/PRO=1"}, 0, "Conversão realizada!"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.parametros.join(' ').toStdString());
        QFile::remove(Caminho("logbrisar.txt"));
        EXPECT_EQ(Executa(c.parametros), c.saida);
        EXPECT_TRUE(Log("logbrisar.txt").contains(c.log)) << Log("logbrisar.txt").join('|').toStdString();
    }
    EXPECT_EQ(Valor("select cast(list(MENU) as varchar(100)) from GER_LOG_ACESSO_MENU"), "982000");
    EXPECT_EQ(Valor("select cast(ULTIMA_GERACAO as varchar(24)) from GER_AGENDAMENTO where CONTADOR = 2"),
              "2024-01-31 08:00:00.0000");
    EXPECT_EQ(SessaoEEstacao(), "0|-");
}

TEST_F(PelmarDemo, LoggingInAgainLeavesNothingOfThePreviousUserOnScreen) {
    QProcess p;
    ASSERT_TRUE(Abre(p, {}));
    EntraPeloFormulario("ADMIN", "demo123");
    EXPECT_EQ(agente.Menus(), QStringList({"mni10000", "mni220005", "mni980000", "mni990000"}));
    Menu(16000);
    ASSERT_TRUE(agente.Espera("frmCorreio"));

    Menu(12000);
    EntraPeloFormulario("CARLOS", "carlos2024");
    const QStringList janelas = agente.Janelas();
    EXPECT_FALSE(janelas.contains("frmCorreio")) << janelas.join(' ').toStdString();
    EXPECT_TRUE(janelas.contains("Form1")) << janelas.join(' ').toStdString();
    // CARLOS's own menu: no "Cadastros"; his mailbox opens on his own (empty) inbox.
    EXPECT_EQ(agente.Menus(), QStringList({"mni10000", "mni980000", "mni990000"}));
    Menu(16000);
    EXPECT_TRUE(agente.Espera("frmCorreio"));
    EXPECT_EQ(Termina(p), 143);

    // The message CARLOS sent ADMIN is still unread: nobody but ADMIN saw it.
    EXPECT_EQ(Valor("select SITUACAO from GER_MENSAGEM where USUARIO_ORIGEM = 3"), "N");
    EXPECT_EQ(SessaoEEstacao(), "0|-");
}

// "Ajuda" > "Sobre", then its OK: no window and no empty frame stays; the menu opens a new about box.
TEST_F(PelmarDemo, TheAboutBoxClosedWithOkLeavesNoFrame) {
    QProcess p;
    ASSERT_TRUE(Abre(p, {}));
    EntraPeloFormulario("ANA", "ana2024");
    for (int vez = 0; vez < 2; ++vez) {
        SCOPED_TRACE(vez);
        agente.Clica("mni990000");
        agente.Clica("mni999000");
        ASSERT_TRUE(agente.Espera("FrmSobre"));
        agente.Clica("FrmSobre/btnOK");
        // The click runs after its answer: the next command is served once it has run.
        const QStringList janelas = agente.Janelas();
        EXPECT_FALSE(janelas.contains("FrmSobre") || janelas.contains("Sobre")) << janelas.join(' ').toStdString();
    }
    EXPECT_EQ(Termina(p), 143);
}

// After a first session, the ways a second login ends the program: each leaves no session row and no
// workstation address.
TEST_F(PelmarDemo, EveryEndAfterALoginClearsTheSession) {
    struct Caso {
        const char* nome;
        std::function<void()> passos;
    };
    const QString outroDia =
        rtl::FormatDateTime("dd/mm/yyyy", rtl::IncDay(rtl::Date(), rtl::DayOf(rtl::Date()) == 1 ? 1 : -1));
    const Caso casos[] = {
        {"cancel", [&] { agente.Clica("btnCancelar"); }},
        {"processing date refused",
         [&] {
             agente.Escreve("edtUsuario", "ADMIN");
             agente.Escreve("edtSenha", "demo123");
             agente.Escreve("dtpData", outroDia);
             agente.Clica("btnOk");
         }},
        {"three failed tries",
         [&] {
             for (int i = 0; i < 3; ++i) {
                 agente.Escreve("edtSenha", "errada");
                 agente.Clica("btnOk");
             }
         }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QProcess p;
        ASSERT_TRUE(Abre(p, {}));
        EntraPeloFormulario("ADMIN", "demo123");
        Menu(12000);
        ASSERT_TRUE(agente.Espera("btnCancelar"));
        c.passos();
        EXPECT_EQ(Fim(p), 1) << Log("dialogos.txt").join('|').toStdString();
        EXPECT_EQ(SessaoEEstacao(), "0|-");
    }
    EXPECT_TRUE(Log("dialogos.txt")
                    .contains("[Erro 2454] Usuário não possui permissão para alterar a Data de "
                              "Processamento.(Função 247)"));
}

// SIGTERM while the company form holds an unsaved row (the dialogs are real): nobody is asked, the row is dropped,
// the log names the window, the session is cleared and the program ends with 143 at once.
TEST_F(PelmarDemo, ASignalWithAnUnsavedRowStillClearsTheSession) {
    QProcess p;
    ASSERT_TRUE(Abre(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=220100"}, {"PELMAR_DIALOGOS_LOG="}));
    ASSERT_TRUE(agente.Espera("frmMntEmpresaRevenda"));
    agente.Escreve("dbNOME_FANTASIA", " PENDENTE");
    ::kill(pid_t(p.processId()), SIGTERM);
    // Well inside the close's own limit (8 s): nothing waits on a question.
    EXPECT_EQ(Fim(p, 6000), 143);
    const QStringList log = Log("logbrisar.txt");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith("Encerramento por sinal: a(s) janela(s) ")) << log.last().toStdString();
    EXPECT_TRUE(log.last().contains("[Manutenção de Empresas e Revendas]")) << log.last().toStdString();
    EXPECT_EQ(SessaoEEstacao(), "0|-");
    EXPECT_EQ(Valor("select count(*) from GER_REVENDA where NOME_FANTASIA like '%PENDENTE%'"), "0");
}

// A signal before the login, while the login form waits, and twice in a row: the program ends with 143 and
// leaves no session row, no workstation address and no row half written.
TEST_F(PelmarDemo, ASignalBeforeOrDuringTheLoginEndsTheProgram) {
    struct Caso {
        const char* nome;
        std::function<void(QProcess&)> passos;
    };
    const Caso casos[] = {
        {"during start-up", [](QProcess& p) { ::kill(pid_t(p.processId()), SIGTERM); }},
        {"login form open",
         [&](QProcess& p) {
             ASSERT_TRUE(agente.Espera("edtUsuario"));
             agente.Escreve("edtUsuario", "ADMIN");
             ::kill(pid_t(p.processId()), SIGTERM);
         }},
        {"twice in a row",
         [&](QProcess& p) {
             ASSERT_TRUE(agente.Espera("edtUsuario"));
             ::kill(pid_t(p.processId()), SIGTERM);
             ::kill(pid_t(p.processId()), SIGTERM);
         }},
    };
    const QString antes = Valor("select count(*) from GER_LOG_ACESSO_MENU") + "|" +
                          Valor("select count(*) from GER_LOG_CADASTROS");
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QProcess p;
        // The agent connects while the application object is made, before the start-up's first step.
        ASSERT_TRUE(Abre(p, {}, {"PELMAR_DIALOGOS_LOG="}));
        c.passos(p);
        EXPECT_EQ(Fim(p), 143);
        EXPECT_EQ(SessaoEEstacao(), "0|-");
    }
    EXPECT_EQ(Valor("select count(*) from GER_LOG_ACESSO_MENU") + "|" + Valor("select count(*) from GER_LOG_CADASTROS"),
              antes);
}

// The demo's dealers save as they stand: an edited dealer is posted with no dialog (its customer code and tax
// number are there), and every demo dealer has the customer code a save reminds of.
TEST_F(PelmarDemo, ADemoDealerSavesWithoutAReminder) {
    EXPECT_EQ(Valor("select count(*) from GER_REVENDA where CLIENTE is null"), "0");
    QProcess p;
    ASSERT_TRUE(Abre(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=220100"}));
    ASSERT_TRUE(agente.Espera("frmMntEmpresaRevenda"));
    agente.Escreve("dbNOME_FANTASIA", "Auto Sul Centro");
    agente.Clica("navRevenda/nbPost");
    // The click runs after its answer: the next command is served once it has run.
    const QStringList janelas = agente.Janelas();
    EXPECT_FALSE(janelas.contains("MessageDialog")) << janelas.join(' ').toStdString();
    EXPECT_EQ(Termina(p), 143);
    EXPECT_EQ(Valor("select NOME_FANTASIA from GER_REVENDA where EMPRESA = 1 and REVENDA = 1"), "Auto Sul Centro");
    EXPECT_TRUE(Log("dialogos.txt").isEmpty()) << Log("dialogos.txt").join('|').toStdString();
}

// The program started by hand, with none of the environment variables that name its files: it finds what the
// installation keeps beside it, as the demo does: the key file (the login deciphers the password), the
// certificate store (listed by the dealer's certificate button) and the marketplace stand-in's folder (its
// journal of the call lands there).
// The grids as a user meets them: the picker of the NF-e notice user takes the row its find text leaves (typed and
// confirmed at once), and nothing when the text leaves none; the stock screen's spreadsheet has its columns as the
// user dragged their headers, and opens though a part's description holds characters XML forbids.
TEST_F(PelmarDemo, APickerTakesTheRowItsFindTextLeavesAndTheSpreadsheetTheColumnsAsDragged) {
    // As hexadecimal: isql reading a line in the C locale would drop its 8-bit bytes.
    const auto descricao = [&](const QString& texto) {
        db.isql("update PEC_ITEM_ESTOQUE set DES_ITEM_ESTOQUE = _utf8 x'" + QString::fromLatin1(texto.toUtf8().toHex()) +
                "' where EMPRESA = 1 and ITEM_ESTOQUE = 7;\ncommit;\n");
    };
    descricao(QString::fromUtf8("Peça 7 \uFFFF") + QChar(0) + "fim");
    const auto volta = qScopeGuard([&] {
        try {
            descricao(QString::fromUtf8("Peça 7"));
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    });
    QProcess p;
    // The platform's own dialogs, so that the spreadsheet's name is typed into its box.
    ASSERT_TRUE(Abre(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=220100"}, {"PELMAR_DIALOGOS_LOG="}));
    ASSERT_TRUE(agente.Espera("frmMntEmpresaRevenda"));
    agente.Aba("NF-e>Parâmetros");
    for (const auto& [texto, usuario] : {std::pair{"ana", "2"}, {"zzz", "2"}, {"carlos", "3"}}) {
        SCOPED_TRACE(texto);
        agente.Clica("btnSelUSUARIO_NOTIFICACAO_NFE");
        ASSERT_TRUE(agente.Espera("frmFindRegistro"));
        agente.Escreve("cxgrdbtblvwConsultaFindPanel", texto);
        agente.Clica("frmFindRegistro/btnOk");
        EXPECT_TRUE(agente.Espera("dbUSUARIO_NOTIFICACAO_NFE", usuario));
        EXPECT_FALSE(agente.Janelas().contains("frmFindRegistro"));
    }

    agente.Clica("Abre tela programa");
    ASSERT_TRUE(agente.Espera("frmTelasPrograma"));
    agente.Arrasta("tvEstoqueSite", 3, 0); // "Valor" to the front
    // A blank name, or one of dots, is refused in a message on screen, and nothing is written.
    const struct {
        QString nome;
        const char* motivo;
    } recusados[] = {{"   ", "o nome do arquivo está em branco"},
                     {pasta.path() + "/..", "falta o nome do arquivo antes da extensão"}};
    for (const auto& r : recusados) {
        SCOPED_TRACE(r.nome.toStdString());
        agente.Clica("btnPlanilha");
        ASSERT_TRUE(agente.Espera("InputQuery"));
        agente.Escreve("InputQuery", r.nome);
        agente.Clica("InputQuery/OK");
        ASSERT_TRUE(agente.Espera("MessageDialog"));
        EXPECT_EQ(agente.Texto("Message"), "Não foi possível gerar a planilha [" + r.nome + "]: " + r.motivo);
        agente.Clica("MessageDialog/OK");
        EXPECT_TRUE(QDir(pasta.path()).entryList({"*.xls*"}, QDir::Files | QDir::Hidden).isEmpty());
    }
    const QString planilha = QDir(pasta.path()).filePath("estoque.xlsx");
    agente.Clica("btnPlanilha");
    ASSERT_TRUE(agente.Espera("InputQuery"));
    agente.Escreve("InputQuery", planilha);
    agente.Clica("InputQuery/OK");
    const QDeadlineTimer prazo(30000);
    while (!QFileInfo::exists(planilha) && !prazo.hasExpired())
        QThread::msleep(50);
    const QStringList linhas = testsupport::LinhasDaPlanilha(planilha);
    EXPECT_EQ(linhas.value(0), "Valor|Item|Descrição|Quantidade|Dias em estoque");
    EXPECT_EQ(linhas.filter(QString::fromUtf8("|7|Peça 7 ")).join('\n').section('|', 2, 2).toStdString(),
              QString::fromUtf8("Peça 7 \uFFFD\uFFFDfim").toStdString());
    EXPECT_EQ(Termina(p), 143);
}

TEST_F(PelmarDemo, AProgramStartedByHandFindsTheInstallationBesideIt) {
    ASSERT_TRUE(QDir(pasta.path()).mkpath("certificados/chaves") && QDir(pasta.path()).mkdir("TarnekiCarros"));
    for (const QString n : {"1", "2"}) {
        const QString chave = Caminho("certificados/chaves/" + n + ".key"), pem = Caminho("certificados/chaves/" + n);
        QProcess req, p12;
        req.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "30", "-subj",
                              "/CN=REVENDA DEMO " + n + " LTDA", "-keyout", chave, "-out", pem});
        ASSERT_TRUE(req.waitForFinished(60000) && req.exitCode() == 0) << req.readAllStandardError().toStdString();
        p12.start("openssl", {"pkcs12", "-export", "-in", pem, "-inkey", chave, "-passout", "pass:", "-out",
                              Caminho("certificados/revenda" + n + ".pfx")});
        ASSERT_TRUE(p12.waitForFinished(60000) && p12.exitCode() == 0) << p12.readAllStandardError().toStdString();
    }
    db.isql(QString("update GER_REVENDA set LOGIN_ICARROS = 'loja', ID_NO_ICARROS = '77', SENHA_LOJA_ICARROS = "
                    "'%1' where EMPRESA = 1 and REVENDA = 1;\ncommit;\n")
                .arg(Cript("segredo")));
    QProcess p;
    ASSERT_TRUE(Abre(p, {"/USU=ADMIN", "/SEN=demo123", "/MEN=220100"},
                     {"PELMAR_KEY_FILE=", "PELMAR_CERT_STORE=", "TARNEKICARROS_FIXTURES="}));
    ASSERT_TRUE(agente.Espera("frmMntEmpresaRevenda"));
    agente.Aba("NF-e");
    agente.Aba("Configuração de Acesso");
    agente.Clica("btnNFE_CERTIFICADO");
    ASSERT_TRUE(agente.Espera("frmSelecionaCertificado"));
    EXPECT_EQ(agente.Linhas("lvCertificados"), QStringList({"REVENDA DEMO 1 LTDA", "REVENDA DEMO 2 LTDA"}));
    agente.Clica("btnCancelar");
    agente.Aba("iCarros");
    agente.Clica("btnBuscaPlanos");
    // The stand-in has no replies there: the call is journaled and answered "not found".
    const QDeadlineTimer prazo(60000);
    while (!QFile::exists(Caminho("TarnekiCarros/journal.txt")) && !prazo.hasExpired())
        QThread::msleep(50);
    agente.Janelas(); // served once the click has run
    EXPECT_EQ(Termina(p), 143);
    QFile diario(Caminho("TarnekiCarros/journal.txt"));
    ASSERT_TRUE(diario.open(QIODevice::ReadOnly)) << Log("dialogos.txt").join('|').toStdString();
    EXPECT_TRUE(diario.readAll().startsWith("INICIALIZA\n"));
}

// A second program on the embedded database that the first one holds: the connection error in an error box
// ("Erro"); the first program goes on.
TEST_F(PelmarDemo, ASecondProgramOnTheEmbeddedDatabaseIsToldWhy) {
    testsupport::AgenteTeste doPrimeiro(pasta.path(), "primeiro.sock");
    QProcess primeiro;
    Inicia(primeiro, {"/USU=ADMIN", "/SEN=demo123"}, doPrimeiro.Ambiente());
    ASSERT_TRUE(doPrimeiro.Conecta(primeiro));
    ASSERT_TRUE(doPrimeiro.Espera("Panel1", "Usuário: ADMIN"));

    QProcess segundo;
    ASSERT_TRUE(Abre(segundo, {"/USU=ANA", "/SEN=ana2024"}, {"PELMAR_DIALOGOS_LOG="}));
    ASSERT_TRUE(agente.Espera("MessageDialog"));
    EXPECT_EQ(agente.Titulo("MessageDialog"), "Erro");
    // The database named, and in the program's words why.
    const QString motivo = "Banco de dados [" + db.path() + "]: o arquivo do banco de dados não pôde ser aberto (não "
                           "existe, sem permissão ou em uso por outro programa).";
    EXPECT_EQ(agente.Texto("Message"),
              "[Erro 2004] Não consegui conectar com o banco de dados. " + motivo);
    agente.Clica("OK");
    EXPECT_EQ(Fim(segundo), 1);
    const QStringList log = Log("logbrisar.txt");
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().startsWith("[Erro 2004] Não consegui conectar com o banco de dados. " + motivo + " Causa: "))
        << log.last().toStdString();
    EXPECT_TRUE(log.last().contains("lock") && log.last().contains(db.path())) << log.last().toStdString();

    EXPECT_TRUE(doPrimeiro.Espera("Form1"));
    EXPECT_EQ(Termina(primeiro), 143);
}

} // namespace
