#include "tests/marketplace/metodos_fixture.h"

using namespace icarros;

namespace {

// A plan of the reply of service 11.
QByteArray Plano(int dealer, int id, bool zeroKm, int quota) {
    return QStringLiteral(R"({"id":%2,"dealerId":%1,"publishProviderId":3,"zeroKm":%3,"priority1Qty":%4,)"
                          R"("priority2Qty":2,"priority3Qty":3,"priority4Qty":4,"priority5Qty":5,"feature1Qty":6,)"
                          R"("feature2Qty":7,"feature3Qty":8})")
        .arg(dealer)
        .arg(id)
        .arg(zeroKm ? "true" : "false")
        .arg(quota)
        .toLatin1();
}

QByteArray Dealers(const QList<QByteArray>& dealers) {
    return "{\"Dealers\":[" + dealers.join(',') + "],\"Status\":{\"Codigo\":0,\"Descricao\":\"OK\"}}";
}

QByteArray Dealer(int id, const QByteArray& plano1, const QByteArray& plano2) {
    return QStringLiteral(R"({"id":%1,"name":"Loja","cnpj":12345678000199,"dealerPublishPlans":[)").arg(id).toLatin1() +
           plano1 + "," + plano2 + "]}";
}

const char* const kPlanos =
    "select ID_DEALER, ID_PLANO, ID_PROVEDOR, NOVO_USADO, PRIORIDADE1, PRIORIDADE2, PRIORIDADE3, "
    "PRIORIDADE4, PRIORIDADE5, RECURSO1, RECURSO2, RECURSO3, PRIORIDADE1_UTILIZADA "
    "from ICA_PLANO_REVENDA order by ID_DEALER, ID_PLANO";

} // namespace

// Plans of every dealer in the reply are written; a second run updates them (usage counters untouched), inserts
// a new plan and keeps one the reply no longer lists.
TEST_F(MetodosFixture, PlansOfEveryDealerAreMergedByDealerAndPlan) {
    Reply(11, Dealers({Dealer(501, Plano(501, 1, true, 10), Plano(501, 2, false, 11)),
                       Dealer(502, Plano(502, 1, false, 12), Plano(502, 3, false, 13))}));
    BuscaPlanosICarros(&conn, 1, 1);
    EXPECT_EQ(Rows(kPlanos), QStringList({"501|1|3|N|10|2|3|4|5|6|7|8|null", "501|2|3|U|11|2|3|4|5|6|7|8|null",
                                          "502|1|3|U|12|2|3|4|5|6|7|8|null", "502|3|3|U|13|2|3|4|5|6|7|8|null"}));
    EXPECT_EQ(Journal(), QStringList({"INICIALIZA", "11\t{\"CNPJ\":\"12345678000199\"}", "FINALIZA"}));

    Exec("update ICA_PLANO_REVENDA set PRIORIDADE1_UTILIZADA = 4");
    Reply(11, Dealers({Dealer(501, Plano(501, 2, true, 21), Plano(501, 4, false, 22))}));
    BuscaPlanosICarros(&conn, 1, 1);
    EXPECT_EQ(Rows(kPlanos), QStringList({"501|1|3|N|10|2|3|4|5|6|7|8|4", "501|2|3|N|21|2|3|4|5|6|7|8|4",
                                          "501|4|3|U|22|2|3|4|5|6|7|8|null", "502|1|3|U|12|2|3|4|5|6|7|8|4",
                                          "502|3|3|U|13|2|3|4|5|6|7|8|4"}));

    // An empty list with status 0 changes nothing.
    Reply(11, Dealers({}));
    TICarrosMetodosClass metodos(false);
    metodos.ICarrosServico11(&conn, 1, 1);
    EXPECT_EQ(Rows("select count(*) from ICA_PLANO_REVENDA"), QStringList{"5"});
}

// The credentials reach the module, but neither the object's Envio nor the journal keeps the passwords; the
// status description comes back also when the marketplace refuses the access data.
TEST_F(MetodosFixture, CredentialsAreSentWithoutKeepingThePasswords) {
    Reply(1, R"({"Status":{"Codigo":401,"Descricao":"Acesso n\u00e3o permitido"}})");
    TICarrosMetodosClass metodos(false);
    EXPECT_EQ(metodos.ICarrosServico1(&conn, 1, 1, "s3nh@'", "loja", "f1n", "financeira"),
              QString::fromUtf8("Acesso não permitido"));
    const QString semSenhas = R"({"Credenciais":{"CNPJ":"12345678000199","Username":"loja","UsernameF":"financeira"}})";
    EXPECT_EQ(metodos.Envio(), semSenhas);
    EXPECT_EQ(Journal(), QStringList({"INICIALIZA", "1\t" + semSenhas}));

    // Through the form's entry: the answer, or the caller's value when the dealer is not registered.
    Reply(1, R"({"Status":{"Codigo":0,"Descricao":"Credenciais gravadas"}})");
    QString retorno = "antes";
    EnviaCredenciaisICarros(&conn, 1, 1, "s", "loja", "sf", "fin", retorno);
    EXPECT_EQ(retorno, "Credenciais gravadas");
    retorno = "antes";
    EnviaCredenciaisICarros(&conn, 1, 2, "s", "loja", "sf", "fin", retorno);
    EXPECT_EQ(retorno, "antes");
    // Each entry initialises and finalises the module once, and sends nothing for the unregistered dealer.
    EXPECT_EQ(Journal(), QStringList({"INICIALIZA",
                                      "1\t{\"Credenciais\":{\"CNPJ\":\"12345678000199\",\"Username\":"
                                      "\"loja\",\"UsernameF\":\"fin\"}}",
                                      "FINALIZA", "INICIALIZA", "FINALIZA"}));
}

// The entries refuse a missing connection instead of running on nothing.
TEST_F(MetodosFixture, EntriesNeedAConnection) {
    QString retorno;
    const QString erro = QString::fromUtf8("Conexão com o banco de dados não informada para o iCarros.");
    EXPECT_EQ(Raised([&] { EnviaCredenciaisICarros(nullptr, 1, 1, "s", "l", "sf", "lf", retorno); }), erro);
    EXPECT_EQ(Raised([] { BuscaPlanosICarros(nullptr, 1, 1); }), erro);
    EXPECT_EQ(Journal(), QStringList());
}
