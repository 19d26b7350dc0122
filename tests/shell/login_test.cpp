// The login on embedded Firebird: by command line and by hand, the password rule, the three tries, the
// single-session rule, the company and dealer of the command line, and what an unattended run is spared.
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include "shell/frm_conversor.h"
#include "tests/shell/startup_fixture.h"

namespace {

const QString kInvalida = "Usuário ou senha inválida.";

class Login : public StartupFixture {
protected:
    // An automatic login (user and password given), as the main window's show step starts it.
    bool Automatico(const QString& usuario, const QString& senha, const QString& empresa = {},
                    const QString& revenda = {}) {
        aplicacao->SetELoginAutomatico(true);
        return login->LogaUsuario(usuario, senha, empresa, revenda);
    }
    // An interactive login: the form opens and the tries are typed into it.
    bool PorDigitacao(const QStringList& senhas, const QString& usuario = "ana") {
        QTimer::singleShot(0, [&] {
            EXPECT_TRUE(login->isVisible());
            for (const QString& senha : senhas) {
                if (!login->isVisible()) break;
                login->edtUsuario->clear();
                QTest::keyClicks(login->edtUsuario, usuario);
                login->edtSenha->clear();
                QTest::keyClicks(login->edtSenha, senha);
                QTest::mouseClick(login->btnOk, Qt::LeftButton);
            }
            if (login->isVisible()) login->reject();
        });
        return login->LogaUsuario({}, {}, {}, {});
    }
    // A session row of another workstation for the user, valid for some minutes more.
    void SessaoAberta(int usuario, int minutosDeValidade, const char* acertaEstoque = "N") {
        const rtl::TDateTime validade = rtl::Now() + minutosDeValidade / 1440.0;
        Sql(QString("insert into GER_SESSAO_USUARIO (ID, USUARIO, EMPRESA, REVENDA, NOME_APLICATIVO, DTA_VALIDADE, "
                    "ACERTA_ESTOQUE) values (%1, %2, 1, 1, '%3', %4, '%5')")
                .arg(++ids)
                .arg(usuario)
                .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                .arg(DataHoraPSql("INTERBASE", validade))
                .arg(acertaEstoque));
    }
    int ids = 1000;
};

TEST_F(Login, CommandLineLoginFillsTheSessionStatusBarAndConverter) {
    aplicacao->SetELoginAutomatico(true);
    ASSERT_TRUE(tela->EfetuaLogin("ANA", "SEGREDO1", {}, {}));
    EXPECT_EQ(aplicacao->LoginUsuario(), "ANA");
    EXPECT_EQ(aplicacao->Usuario(), 1);
    EXPECT_EQ(aplicacao->Empresa(), 1);
    EXPECT_EQ(aplicacao->Revenda(), 1);
    EXPECT_TRUE(aplicacao->JaLogou);
    EXPECT_EQ(Inteiro("select count(*) from GER_SESSAO_USUARIO where USUARIO = 1"), 1);
    EXPECT_EQ(Texto("select IP from GER_USUARIO where USUARIO = 1"), "10.0.0.5");
    EXPECT_EQ(tela->Panels[0]->text(), rtl::DateToStr(rtl::Date()));
    EXPECT_EQ(tela->Panels[1]->text(), "Usuário: ANA");
    EXPECT_EQ(tela->Panels[2]->text(), "");
    EXPECT_EQ(tela->Panels[3]->text(), "Empresa/Revenda [1.1] - AUTO SUL LTDA");
    ASSERT_TRUE(tela->Form1);
    EXPECT_TRUE(tela->JaExiste(tela->Form1));
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join('|').toStdString();
    EXPECT_TRUE(LogLogin().isEmpty());

    // Closing the converter frees it; the next login creates a new one.
    QPointer<TForm1> primeiro = tela->Form1;
    primeiro->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(primeiro);
    ASSERT_TRUE(tela->EfetuaLogin("ANA", "SEGREDO1", {}, {}));
    ASSERT_TRUE(tela->Form1);
    EXPECT_EQ(tela->mdiArea->subWindowList().size(), 1);
}

TEST_F(Login, PasswordCaseCountsOnlyUnderAPolicy) {
    Usuario(2, "BIA", "ABC");
    const struct {
        int criterio;
        const char* digitada;
        bool entra;
    } casos[] = {{0, "abc", true}, {0, "ABC", true}, {0, "abd", false}, {1, "abc", false}, {1, "ABC", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitada);
        Sql(QString("update GER_REVENDA set CRITERIO_SEGURANCA_SENHA = %1").arg(c.criterio));
        EXPECT_EQ(Automatico("BIA", c.digitada), c.entra);
    }
}

TEST_F(Login, AutomaticLoginRefusalsGoToTheLogWithoutDialogs) {
    Usuario(2, "BIA", "Outra1");
    Sql("update GER_USUARIO set ATIVO = 'N' where USUARIO = 2");
    EXPECT_FALSE(Automatico("ANA", "ERRADA"));
    EXPECT_FALSE(Automatico("NINGUEM", "X"));
    EXPECT_FALSE(Automatico("BIA", "OUTRA1"));
    EXPECT_EQ(LogLogin(), QStringList({kInvalida, kInvalida, "Usuário inativo não permite Login."}));
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_EQ(Inteiro("select count(*) from GER_SESSAO_USUARIO"), 0);
}

TEST_F(Login, ByHandTwoFailuresThenTheRightPasswordLogIn) {
    EXPECT_TRUE(PorDigitacao({"errada", "outra", "segredo1"}));
    EXPECT_EQ(login->Tentativas, 2);
    EXPECT_EQ(dialogs->texts(), QStringList({kInvalida, kInvalida}));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    EXPECT_EQ(aplicacao->LoginUsuario(), "ANA");
    EXPECT_TRUE(LogLogin().isEmpty());
}

TEST_F(Login, ByHandTheThirdFailureEndsTheLogin) {
    EXPECT_FALSE(PorDigitacao({"errada", "outra", "mais", "segredo1"}));
    EXPECT_EQ(dialogs->texts(), QStringList({kInvalida, kInvalida, kInvalida}));
    EXPECT_FALSE(login->isVisible());
    EXPECT_TRUE(aplicacao->LoginUsuario().isEmpty());
    // Through the main window, a failed login ends the program.
    QTimer::singleShot(0, [&] { login->reject(); });
    EXPECT_FALSE(tela->EfetuaLogin({}, {}, {}, {}));
    EXPECT_TRUE(tela->Encerrado);
    EXPECT_EQ(tela->CodigoSaida, 1);
}

TEST_F(Login, TwoBareParametersLogTheFirstLoginIn) {
    login->Parametros = {"ana", "segredo1"};
    EXPECT_TRUE(login->LogaUsuario({}, {}, {}, {}));
    EXPECT_EQ(aplicacao->LoginUsuario(), "ANA");
    // Switches are not bare parameters: the form opens.
    aplicacao->SetLoginUsuario({});
    login->Parametros = {"/MEN=1", "/PRO=2"};
    EXPECT_FALSE(PorDigitacao({}));
}

// A session row counts as alive until 24 minutes before it expires (about 6 minutes after its refresh).
TEST_F(Login, SingleSessionFollowsTheRuleText) {
    Usuario(3, "CAIO", "Caio1", "UTILIZAR_SESSAO_UNICA, IP", "'S', '10.0.0.9'");
    const struct {
        int validade; // minutes the other session is still valid
        bool entra;
    } casos[] = {{20, true}, {23, true}, {25, false}, {29, false}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.validade);
        Sql("delete from GER_SESSAO_USUARIO");
        Sql("update GER_USUARIO set IP = '10.0.0.9' where USUARIO = 3");
        SessaoAberta(3, c.validade);
        dialogs->clear();
        EXPECT_EQ(Automatico("CAIO", "CAIO1"), c.entra);
        if (!c.entra) {
            EXPECT_EQ(dialogs->texts(),
                      QStringList("Usuário [CAIO] já está logado no sistema. Estação [10.0.0.9]. Não é permitido abrir "
                                  "nova sessão."));
        }
    }
}

// Only a scheduled run ("/MEN" with "/PRO") is spared the password change and the single-session rule.
TEST_F(Login, ExemptionsHoldOnlyInAScheduledRun) {
    Usuario(3, "CAIO", "Caio1", "UTILIZAR_SESSAO_UNICA, DTA_ULT_TROCA_SENHA",
            "'S', " + DataPSql("INTERBASE", rtl::Date() - 60));
    Sql("update GER_REVENDA set TROCA_SENHA_PERIODICA = 'S', QTDE_DIAS_TROCA_SENHA = 30, QTDE_DIAS_AVISA_TROCA = 5 "
        "where REVENDA = 1");
    SessaoAberta(3, 29);

    aplicacao->SetMenuLoginAutomatico("16000");
    dialogs->queueAnswer(ui::mrNo); // no change now: the expired password ends the login
    EXPECT_FALSE(Automatico("CAIO", "CAIO1"));
    EXPECT_EQ(dialogs->texts(), QStringList("Sua Senha expirou.\r\nDeseja alterá-la agora?"));

    dialogs->clear();
    aplicacao->SetProcessoLoginAutomatico("7");
    aplicacao->SetIP("999.999.999.999");
    EXPECT_TRUE(Automatico("CAIO", "CAIO1"));
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join('|').toStdString();
}

TEST_F(Login, WorkstationAndDateNoticesOfAnAutomaticLoginGoToTheLog) {
    Usuario(3, "CAIO", "Caio1", "IP", "'10.0.0.9'");
    aplicacao->SetDataProcessamento(rtl::IncDay(rtl::Date(), -1));
    if (rtl::MonthOf(rtl::IncDay(rtl::Date(), -1)) != rtl::MonthOf(rtl::Date())) GTEST_SKIP() << "first of the month";
    // Function 247 lets the user take another processing date.
    Sql("insert into GER_FUNCAO_USUARIO (USUARIO, FUNCAO) values (3, 247)");
    ASSERT_TRUE(Automatico("CAIO", "CAIO1"));
    EXPECT_EQ(LogLogin(),
              QStringList({"Usuário [CAIO] já está logado no sistema. Estação [10.0.0.9].",
                           // The notice's line breaks go on in indented lines of the log.
                           QString("Aviso\n    Data de Processamento [%1]\n    Data do Banco de Dados [%2].")
                               .arg(rtl::DateToStr(rtl::IncDay(rtl::Date(), -1)), rtl::DateToStr(rtl::Date()))}));
}

TEST_F(Login, RefusalsThatEndTheLogin) {
    Usuario(4, "DUDA", "Duda1");
    Sql("update GER_USUARIO_REVENDA set PADRAO = 'N' where USUARIO = 4");
    EXPECT_FALSE(Automatico("DUDA", "DUDA1"));
    EXPECT_EQ(
        dialogs->texts(),
        QStringList("[Erro 2009] Nenhuma Revenda vinculada a este usuário. Comunique o administrador do sistema."));

    // A stock count running in the user's dealer.
    Usuario(9, "ZECA", "Zeca1");
    SessaoAberta(9, 30, "S");
    dialogs->clear();
    EXPECT_FALSE(Automatico("ANA", "SEGREDO1"));
    EXPECT_EQ(dialogs->texts(),
              QStringList("O usuário ZECA está executando o processo de Apuração de quantidades e saldos do estoque, "
                          "para todo o estoque. Login cancelado."));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Information);
}

// The company and dealer of the command line need a link of the user, unless his group sees every dealer.
TEST_F(Login, CommandLineCompanyAndDealerNeedALink) {
    Usuario(5, "EVA", "Eva1");
    Sql("update GER_USUARIO set GRUPO = 2 where USUARIO = 5");
    const struct {
        int grupo;
        const char *empresa, *revenda;
        bool entra;
    } casos[] = {{2, "1", "2", false}, {2, "1", "1", true}, {2, "x", "1", false}, {0, "1", "2", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.empresa) + "." + c.revenda + " group " + std::to_string(c.grupo));
        Sql(QString("update GER_USUARIO set GRUPO = %1 where USUARIO = 5").arg(c.grupo));
        dialogs->clear();
        EXPECT_EQ(Automatico("EVA", "EVA1", c.empresa, c.revenda), c.entra);
        if (c.entra)
            EXPECT_EQ(aplicacao->Revenda(), QString(c.revenda).toInt());
        else
            EXPECT_EQ(
                dialogs->texts(),
                QStringList(
                    QString("Usuário [EVA] não está vinculado à Empresa/Revenda [%1.%2].").arg(c.empresa, c.revenda)));
    }
}

TEST_F(Login, PasswordsReachNeitherTheDatabaseTextsNorTheLog) {
    QStringList comandos;
    // The listener must not outlive the list: the fixture's teardown still runs statements.
    const int escuta = conexao->SQLConnection->AddTraceListener([&](const QString& t) { comandos << t; });
    const auto fim = qScopeGuard([&] { conexao->SQLConnection->RemoveTraceListener(escuta); });
    EXPECT_FALSE(Automatico("ANA", "ERRADA1"));
    EXPECT_TRUE(Automatico("ANA", "SEGREDO1"));
    ASSERT_FALSE(comandos.isEmpty());
    for (const char* senha : {"ERRADA1", "SEGREDO1"}) {
        EXPECT_TRUE(comandos.filter(senha, Qt::CaseInsensitive).isEmpty()) << senha;
        EXPECT_TRUE(LogLogin().filter(senha, Qt::CaseInsensitive).isEmpty()) << senha;
    }
}

TEST_F(Login, EnterInTheEditsPressesOk) {
    QTimer::singleShot(0, [&] {
        login->edtUsuario->clear();
        QTest::keyClicks(login->edtUsuario, "ana");
        EXPECT_EQ(login->edtUsuario->text(), "ANA");
        login->edtSenha->clear();
        QTest::keyClicks(login->edtSenha, "segredo1");
        QTest::keyClick(login->edtSenha, Qt::Key_Return);
        if (login->isVisible()) login->reject();
    });
    EXPECT_TRUE(login->LogaUsuario({}, {}, {}, {}));
    EXPECT_EQ(login->windowTitle(), "Identificação ");
}

} // namespace
