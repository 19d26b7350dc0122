// The single-session rule across workstations: a user marked for single sessions who is working at another
// workstation (a connection of its own with its session row on the server) cannot log in here until that
// session ends.
#include <QDir>

#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral_bd.h"
#include "platform/rtl/sysutils.h"
#include "shell/frm_login.h"
#include "shell/frm_tela.h"
#include "tests/shared/fixture.h"
#include "utilities/zubo_utils.h"

class LoginTest : public SharedServerTest {
protected:
    void SetUp() override {
        SharedServerTest::SetUp();
        if (IsSkipped()) return;
        anterior = QDir::currentPath();
        QDir::setCurrent(dir.path()); // the login's log
        const QString chave = QDir(dir.path()).filePath(QStringLiteral("pelmar.key"));
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);

        Run(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"));
        Run(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, RAZAO_SOCIAL, UF, CRITERIO_SEGURANCA_SENHA) "
                           "values (1, 1, 'AUTO SUL LTDA', 'RS', 0)"));
        // The processing month (today's) is the month after the closing month.
        Run(QStringLiteral("insert into PEC_PARAMETRO (EMPRESA, REVENDA, DATA_ENCERRAMENTO) values (1, 1, %1)")
                .arg(DataPSql(QStringLiteral("INTERBASE"), rtl::IncDay(PrimeiroDiaMes(rtl::Date()), -1))));
        Run(QStringLiteral("insert into GER_USUARIO (USUARIO, LOGIN, NOME, ATIVO, GRUPO, SENHA, UTILIZAR_SESSAO_UNICA) "
                           "values (3, 'CAIO', 'CAIO', 'S', 0, '%1', 'S')")
                .arg(Cript(QStringLiteral("Caio1"))));
        Run(QStringLiteral(
            "insert into GER_USUARIO_REVENDA (USUARIO, EMPRESA, REVENDA, PADRAO) values (3, 1, 1, 'S')"));

        aqui = Connected(QStringLiteral("estacao_aqui"));
        ASSERT_TRUE(aqui->geral);
        aqui->aplicacao.SetIP(QStringLiteral("10.0.0.5"));
        dmConexao = aqui->conexao.get();
        funcoes = std::make_unique<TdmFuncoesGerais>(nullptr, aqui->conexao.get(), aqui->geral.get());
        bd = std::make_unique<TdmGeralBD>(nullptr, aqui->conexao.get());
        login = std::make_unique<TfrmLogin>();
        login->Parametros.clear();
    }
    void TearDown() override {
        login.reset();
        bd.reset();
        funcoes.reset();
        dmConexao = nullptr;
        aqui.reset();
        qunsetenv("PELMAR_KEY_FILE");
        if (!anterior.isEmpty()) QDir::setCurrent(anterior);
    }
    bool Automatico() {
        aqui->aplicacao.SetELoginAutomatico(true);
        return login->LogaUsuario(QStringLiteral("CAIO"), QStringLiteral("CAIO1"), {}, {});
    }

    QString anterior;
    std::unique_ptr<shared::Workstation> aqui;
    std::unique_ptr<TdmFuncoesGerais> funcoes;
    std::unique_ptr<TdmGeralBD> bd;
    std::unique_ptr<TfrmLogin> login;
};

TEST_F(LoginTest, SingleSessionUserWorkingAtAnotherWorkstationIsRefusedUntilItEnds) {
    // The other workstation: its own connection to the server, the user logged in there.
    auto outra = Pair();
    outra->dm->IncluiSessaoUsuario(3);
    ASSERT_GT(outra->dm->RetornaIDSessaoUsuario(), 0) << outra->dm->GetMensagemErro().toStdString();
    ASSERT_TRUE(outra->dm->ExecutaDML(QStringLiteral("update GER_USUARIO set IP = '10.0.0.7' where USUARIO = 3")));

    EXPECT_FALSE(Automatico());
    EXPECT_EQ(dialogs->texts(), QStringList(QStringLiteral("Usuário [CAIO] já está logado no sistema. Estação "
                                                           "[10.0.0.7]. Não é permitido abrir nova sessão.")));

    // The other session ends (its row goes with it): the login goes through and writes this workstation's row.
    outra.reset();
    dialogs->clear();
    EXPECT_TRUE(Automatico()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    const double id = aqui->conexao->RetornaIDSessaoUsuario();
    ASSERT_GT(id, 0);
    EXPECT_EQ(Value(QStringLiteral("select USUARIO from GER_SESSAO_USUARIO where ID = %1").arg(qlonglong(id))), "3");
}

// The same user logging in at another workstation at the same moment: this login's write of the workstation
// address waits for the other's and, once that one is committed, is made again in a new transaction instead of
// failing on the conflict.
TEST_F(LoginTest, TheWorkstationWriteThatMeetsAnotherLoginOfTheSameUserIsMadeAgain) {
    Run(QStringLiteral("update GER_USUARIO set UTILIZAR_SESSAO_UNICA = 'N' where USUARIO = 3"));
    QStringList falhas;
    std::thread outra =
        HoldUntilWaitedOn({QStringLiteral("update GER_USUARIO set IP = '10.0.0.7' where USUARIO = 3")},
                          QStringLiteral("GER_USUARIO set IP"), {}, true, falhas);
    const bool entrou = Automatico();
    outra.join();
    EXPECT_TRUE(falhas.isEmpty()) << falhas.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(entrou) << dialogs->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(Value(QStringLiteral("select IP from GER_USUARIO where USUARIO = 3")), QStringLiteral("10.0.0.5"));
}
