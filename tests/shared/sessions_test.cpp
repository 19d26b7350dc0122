// Session rows of two workstations on one server database: each keeps its own row, the purge of expired rows
// spares the live ones, and a workstation whose own row expired gets it back at its next refresh.
#include "tests/shared/fixture.h"

namespace {
void Timer(ConnectionPair& e) {
    e.dm->dmConexaoServer()->tmrSessoesTimer();
}
} // namespace

class SessionsTest : public SharedServerTest {
protected:
    void SetUp() override {
        SharedServerTest::SetUp();
        if (IsSkipped()) return;
        Run(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"));
        a = Pair();
        b = Pair();
    }
    // Whether the row is there and valid for about 30 more minutes by the database's clock.
    bool ValidaPorMeiaHora(const QString& id) {
        const QString segundos = Value(QStringLiteral("select datediff(second from current_timestamp to DTA_VALIDADE) "
                                                      "from GER_SESSAO_USUARIO where ID = ") +
                                       id);
        return !segundos.isEmpty() && segundos.toInt() > 29 * 60 && segundos.toInt() <= 30 * 60;
    }
    bool Existe(const QString& id) {
        return Value(QStringLiteral("select count(*) from GER_SESSAO_USUARIO where ID = ") + id) == QLatin1String("1");
    }
    void Expira(const QString& id) {
        Run(QStringLiteral("update GER_SESSAO_USUARIO set DTA_VALIDADE = dateadd(minute, -40, current_timestamp) "
                           "where ID = ") +
            id);
    }
    void ZeraRelogioDaLimpeza() { Run(QStringLiteral("update GER_EMPRESA set ULTIMA_ATUALIZACAO_SESSAO = null")); }

    std::unique_ptr<ConnectionPair> a, b;
};

TEST_F(SessionsTest, EachWorkstationKeepsItsRowAndThePurgeSparesTheLiveOnes) {
    a->dm->IncluiSessaoUsuario(5);
    b->dm->IncluiSessaoUsuario(5);
    ASSERT_GT(a->dm->RetornaIDSessaoUsuario(), 0) << a->dm->GetMensagemErro().toStdString();
    ASSERT_GT(b->dm->RetornaIDSessaoUsuario(), 0) << b->dm->GetMensagemErro().toStdString();
    EXPECT_NE(a->Id(), b->Id());
    // Each row carries its own database connection.
    EXPECT_NE(Value("select ID_BANCO from GER_SESSAO_USUARIO where ID = " + a->Id()),
              Value("select ID_BANCO from GER_SESSAO_USUARIO where ID = " + b->Id()));

    // A program that ended without deleting its row; its row expired long ago.
    Run(QStringLiteral("insert into GER_SESSAO_USUARIO (ID, USUARIO, DTA_VALIDADE, NOME_APLICATIVO) values "
                       "(999999, 9, dateadd(minute, -90, current_timestamp), 'outro')"));
    ZeraRelogioDaLimpeza();
    Timer(*a);
    Timer(*b);
    EXPECT_FALSE(Existe("999999"));
    EXPECT_EQ(Value("select count(*) from GER_SESSAO_USUARIO"), "2");
    for (ConnectionPair* e : {a.get(), b.get()})
        EXPECT_TRUE(ValidaPorMeiaHora(e->Id()));

    // The end of one workstation takes only its own row.
    const QString idB = b->Id();
    a.reset();
    EXPECT_EQ(Value("select count(*) from GER_SESSAO_USUARIO"), "1");
    EXPECT_TRUE(Existe(idB));
}

// A workstation whose timer could not run for longer than the validity (a long transaction, a machine asleep):
// its next tick refreshes its row before the purge, so the row is not purged by its own timer.
TEST_F(SessionsTest, OwnExpiredRowIsRefreshedNotPurged) {
    a->dm->IncluiSessaoUsuario(5);
    b->dm->IncluiSessaoUsuario(6);
    Expira(a->Id());
    Expira(b->Id());
    ZeraRelogioDaLimpeza();
    Timer(*a);
    EXPECT_TRUE(ValidaPorMeiaHora(a->Id())) << a->dm->GetMensagemErro().toStdString();
    // The other one's row had expired too: the purge takes it, as a row of a program that ended.
    EXPECT_FALSE(Existe(b->Id()));
}
