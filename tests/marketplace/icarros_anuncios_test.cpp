/*
 * Exercises the marketplace ad services of TICarrosMetodosClass against a test database:
 * recounting plan counters (12), publishing (13), withdrawing (14), changing (16) and the picture
 * services. Each service gets a stubbed answer through Reply, and Journal returns the requests
 * recorded since its previous call. The expected request text is rebuilt by Pedido, and the plan
 * counters are read back by Contadores as one string. Case tables trace each rule through its
 * numbers. The last test records the non-select statements of each database kind and compares them
 * with golden files.
 */
#include "tests/marketplace/metodos_fixture.h"

#include "platform/rtl/clock.h"
#include "tests/support/golden.h"

using namespace icarros;

namespace {

// What varies between the ads the tests send; the rest is fixed.
struct Anuncio {
    const char* veiculo = "V1";
    int plano = 1;
    int prioridade = 0;
    bool recurso1 = false;
    const char* opcionais = "";
    // The price has a fraction so that both the request and the stored row show "35900.5".
    double preco = 35900.5;
};

// The request of services 13 and 16 for an ad of the fixture.
QString Pedido(const Anuncio& a, int id, const QString& equipamentos) {
    return QStringLiteral(R"({"Anuncio":{"colorId":3,"dealerId":501,"doors":4,"equipmentsIds":[%1],"fuelId":2,)"
                          R"("id":%2,"km":15000,"modelYear":2020,"plate":"ABC1D23","price":%3,"priceResale":33000,)"
                          R"("productionYear":2019,"publishes":[{"feature1":%4,"feature2":false,"feature3":false,)"
                          R"("planId":%5,"priority":%6}],"text":"Único dono, revisões em dia","trimId":7001},)"
                          R"("CNPJ":"12345678000199","DealerID":501})")
        .arg(equipamentos)
        .arg(id)
        .arg(QString::fromStdString(JsonNumberText(a.preco)))
        .arg(a.recurso1 ? "true" : "false")
        .arg(a.plano)
        .arg(a.prioridade)
        .replace(QString::fromUtf8("Ú"), "\\u00da")
        .replace(QString::fromUtf8("õ"), "\\u00f5");
}

// Every counter of every plan in a fixed order: a snapshot for comparing the state before and
// after a refused operation.
const char* const kContadores =
    "select ID_DEALER, ID_PLANO, PRIORIDADE1_UTILIZADA, PRIORIDADE2_UTILIZADA, PRIORIDADE3_UTILIZADA, "
    "PRIORIDADE4_UTILIZADA, PRIORIDADE5_UTILIZADA, RECURSO1_UTILIZADO from ICA_PLANO_REVENDA order by 1, 2";
// The stored ad as one "|"-joined line, with null values shown as "null".
const char* const kAnuncios = "select ID, ID_VERSAO, ANO_FABRICACAO, ANO_MODELO, PORTAS, ID_COR, KILOMETRAGEM, "
                              "PRECO, PRECO_REVENDA, ID_COMBUSTIVEL, PLACA, DESCRICAO, DTA_CRIACAO, DTA_ALTERACAO, "
                              "EMPRESA, REVENDA, VEICULO, PRIORIDADE, RECURSO1 from ICA_ANUNCIO order by ID";

// Dealer 501 with a plan for new (1) and one for used vehicles (2), all counters at 1; dealer 502 with one plan;
// vehicle V1 is new, V2 used.
class AnunciosFixture : public MetodosFixture {
protected:
    // Three plans, each with all six counters at 1; the quoted text fills the dealer, the plan and
    // the new-or-used kind.
    void SetUp() override {
        MetodosFixture::SetUp();
        for (const char* plano : {"501, 1, 'N'", "501, 2, 'U'", "502, 1, 'N'"})
            Exec(QStringLiteral("insert into ICA_PLANO_REVENDA (ID_DEALER, ID_PLANO, NOVO_USADO, PRIORIDADE1_UTILIZADA, "
                                "PRIORIDADE2_UTILIZADA, PRIORIDADE3_UTILIZADA, PRIORIDADE4_UTILIZADA, "
                                "PRIORIDADE5_UTILIZADA, RECURSO1_UTILIZADO) values (%1, 1, 1, 1, 1, 1, 1)")
                     .arg(QLatin1String(plano)));
        // The new-or-used kind of these vehicles decides which plans a withdrawal lowers.
        Exec("insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO) values (1, 'V1', 'N')");
        Exec("insert into VEI_VEICULO (EMPRESA, VEICULO, NOVO_USADO) values (1, 'V2', 'U')");
    }

    // A stored ad with two pictures.
    void Guarda(int id, const char* veiculo, int prioridade, const char* recurso1) {
        // Stored for company 1, dealer 1, price 100, with no creation or change time set.
        Exec(QStringLiteral("insert into ICA_ANUNCIO (ID, EMPRESA, REVENDA, VEICULO, PRIORIDADE, RECURSO1, PRECO) "
                            "values (%1, 1, 1, '%2', %3, '%4', 100)")
                 .arg(id)
                 .arg(QLatin1String(veiculo))
                 .arg(prioridade)
                 .arg(QLatin1String(recurso1)));
        Exec(QStringLiteral("insert into ICA_ANUNCIO_FOTO (ID_ANUNCIO, ID_FOTO) values (%1, 1)").arg(id));
        Exec(QStringLiteral("insert into ICA_ANUNCIO_FOTO (ID_ANUNCIO, ID_FOTO) values (%1, 2)").arg(id));
    }

    // The fixed arguments match the fixed members of Pedido's request; only the fields of Anuncio
    // vary.
    QString Publica(TICarrosMetodosClass& m, const Anuncio& a) {
        return m.ICarrosServico13(&conn, 1, 1, a.veiculo, 3, 4, 2, 15000, 2020, 2019, 7001, a.plano, a.prioridade,
                                  a.preco, 33000, "ABC1D23", QString::fromUtf8("Único dono, revisões em dia"),
                                  a.opcionais, a.recurso1);
    }
    // Same as Publica, plus the id of the ad being changed, placed between the trim and the plan.
    QString Altera(TICarrosMetodosClass& m, int id, const Anuncio& a) {
        return m.ICarrosServico16(&conn, 1, 1, a.veiculo, 3, 4, 2, 15000, 2020, 2019, 7001, id, a.plano, a.prioridade,
                                  a.preco, 33000, "ABC1D23", QString::fromUtf8("Único dono, revisões em dia"),
                                  a.opcionais, a.recurso1);
    }

    // For example, Retorno("9001") gives
    // {"Retorno":"9001","Status":{"Codigo":0,"Descricao":"OK"}}.
    static QByteArray Retorno(const char* retorno) {
        return QByteArray(R"({"Retorno":")") + retorno + R"(","Status":{"Codigo":0,"Descricao":"OK"}})";
    }

    // The counters of a plan, "P1 P2 P3 P4 P5 R1".
    QString Contadores(int dealer, int plano) {
        // Gives an empty string when the dealer has no such plan.
        return Rows(QStringLiteral("select PRIORIDADE1_UTILIZADA || ' ' || PRIORIDADE2_UTILIZADA || ' ' || "
                                   "PRIORIDADE3_UTILIZADA || ' ' || PRIORIDADE4_UTILIZADA || ' ' || "
                                   "PRIORIDADE5_UTILIZADA || ' ' || RECURSO1_UTILIZADO from ICA_PLANO_REVENDA "
                                   "where ID_DEALER = %1 and ID_PLANO = %2")
                        .arg(dealer)
                        .arg(plano))
            .value(0);
    }

    // The fixed moment is what the creation and change times of the rows written by the tests
    // show.
    rtl::ScopedClock relogio{QDateTime(QDate(2026, 3, 10), QTime(14, 5, 6))};
};

// The error envelope Retorno holds after a failure.
QString ErroProcessoJson(const QString& erro) {
    // The expected value of Retorno() after a failure, built by the class that writes it.
    TErroProcessoClass e;
    e.Erro = erro;
    return e.AsJSON(false, false);
}

// One ad, id 1, holding the given publishes array.
QByteArray Anuncios(const QByteArray& publishes) {
    return R"({"Anuncios":[{"Id":1,"Publishes":)" + publishes + R"(}],"Status":{"Codigo":0,"Descricao":"OK"}})";
}

} // namespace

// The recount writes every plan of the dealer from the marketplace's list: exact priorities 1 to 5 and feature1
// count, unknown plans and other priorities do not; another dealer's plans stay.
TEST_F(AnunciosFixture, RecountOfThePlanCounters) {
    const struct {
        const char* nome;
        QByteArray resposta;
        const char* plano1;
        const char* plano2;
    } casos[] = {
        {"no ads", R"({"Anuncios":[],"Status":{"Codigo":0}})", "0 0 0 0 0 0", "0 0 0 0 0 0"},
        {"no list", R"({"Status":{"Codigo":0}})", "0 0 0 0 0 0", "0 0 0 0 0 0"},
        {"counted",
         Anuncios(R"([{"feature1":true,"planId":1,"priority":2},{"feature1":true,"planId":1,"priority":2.5},)"
                  R"({"feature1":true,"planId":9,"priority":1},{"feature1":false,"planId":2,"priority":6},)"
                  R"({"feature2":true,"planId":2,"priority":5},{"planId":2,"priority":5}])"),
         "0 1 0 0 0 2", "0 0 0 0 2 0"},
    };
    // Priority 1 and feature counters start at 7, so every counter the recount writes is visible.
    // In the "counted" case plan 1 gets P2 = 1, from the exact priority 2, and R1 = 2: the 2.5
    // entry still counts its feature1 but not its priority. Plan 9 is unknown and ignored. In plan
    // 2, priority 6 adds nothing, the two priority-5 entries give P5 = 2, and feature2 does not
    // count.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec("update ICA_PLANO_REVENDA set PRIORIDADE1_UTILIZADA = 7, RECURSO1_UTILIZADO = 7");
        Reply(12, c.resposta);
        // The temporary object is destroyed at the end of its statement, so its journal ends with
        // FINALIZA.
        TICarrosMetodosClass(true).ICarrosServico12(&conn, 1, 1);
        EXPECT_EQ(Contadores(501, 1), c.plano1);
        EXPECT_EQ(Contadores(501, 2), c.plano2);
        // Dealer 502 is not in the answer, so its plan keeps the values set above.
        EXPECT_EQ(Contadores(502, 1), "7 1 1 1 1 7");
        EXPECT_EQ(Journal(), QStringList({"INICIALIZA", R"(12	{"CNPJ":"12345678000199","DealerID":501})", "FINALIZA"}));
    }
}

// Publishing: the request built from the parameters, the row written from it and the counters raised.
TEST_F(AnunciosFixture, PublishInsertsTheRowAndRaisesTheCounters) {
    const struct {
        const char* nome;
        Anuncio anuncio;
        const char* retorno;
        const char* equipamentos;
        const char* contadores; // plan 1 afterwards
        const char* linhas;     // ad rows afterwards
    } casos[] = {
        {"priority 0 without feature", {"V1", 1, 0, false, "12,15"}, "9001", "12,15", "1 1 1 1 1 1", "1"},
        {"priority 0 with feature", {"V1", 1, 0, true}, "9002", "", "1 1 1 1 1 2", "2"},
        {"priority 3 with feature", {"V1", 1, 3, true, "-4"}, "9003", "-4", "1 1 2 1 1 3", "3"},
        {"answer 0", {"V1", 1, 3, true}, "0", "", "1 1 2 1 1 3", "3"},
        {"empty answer", {"V1", 1, 3, true}, "", "", "1 1 2 1 1 3", "3"},
    };
    // One object serves every case; draining the journal here leaves each case with only its own
    // request.
    TICarrosMetodosClass metodos(true);
    Journal();
    // Worked cases: priority 0 raises no priority counter, and feature1 raises R1 (1 to 2).
    // Priority 3 with the feature raises P3 to 2 and R1 to 3. An answer of "0" or "" is returned
    // as it came, writes no row and changes no counter. The equipment id "-4" is taken.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Reply(13, Retorno(c.retorno));
        EXPECT_EQ(Publica(metodos, c.anuncio), QLatin1String(c.retorno));
        EXPECT_EQ(Journal(), QStringList{"13\t" + Pedido(c.anuncio, 0, c.equipamentos)});
        // Envio() holds the last request sent.
        EXPECT_EQ(metodos.Envio(), Pedido(c.anuncio, 0, c.equipamentos));
        EXPECT_EQ(Contadores(501, 1), c.contadores);
        EXPECT_EQ(Rows("select count(*) from ICA_ANUNCIO"), QStringList{c.linhas});
    }
    // The first row, ad 9001: creation time set, no change time, priority 0 and feature "N".
    EXPECT_EQ(Rows(kAnuncios).value(0),
              QString::fromUtf8("9001|7001|2019|2020|4|3|15000|35900.5|33000|2|ABC1D23|Único dono, revisões em dia|"
                                "2026-03-10T14:05:06.000|null|1|1|V1|0|N"));
    // The plan given is plan 1, so plan 2 of the same dealer keeps its counters.
    EXPECT_EQ(Contadores(501, 2), "1 1 1 1 1 1");
}

// Bad input stops the publish: an equipment id that is not a decimal integer before anything is sent, an ad id
// that is not one before anything local changes.
TEST_F(AnunciosFixture, PublishRefusesBadIdsWithTheLabel) {
    TICarrosMetodosClass metodos(true);
    Journal();
    // A trailing comma, an empty item, a space, letters, hexadecimal and an eleven-digit number
    // are each refused before anything is sent.
    for (const char* opcionais : {"12,15,", "12,,15", "12, 15", "1x", "0x1F", "99999999999"}) {
        SCOPED_TRACE(opcionais);
        Anuncio a;
        a.opcionais = opcionais;
        const QString erro = Raised([&] { Publica(metodos, a); });
        EXPECT_TRUE(erro.startsWith(QString::fromUtf8("Erro ao processar serviço [Envia Anúncio]: O opcional ")))
            << qPrintable(erro);
        EXPECT_EQ(metodos.Retorno(), ErroProcessoJson(erro));
        EXPECT_TRUE(Journal().isEmpty());
    }
    // This id is refused after the request is sent, before any row or counter is written.
    Reply(13, Retorno("A-17"));
    const QString erro = Raised([&] { Publica(metodos, {"V1", 1, 1, true}); });
    EXPECT_EQ(erro, QString::fromUtf8("Erro ao processar serviço [Envia Anúncio]: O iCarros devolveu um identificador "
                                      "de anúncio inválido: 'A-17'."));
    EXPECT_EQ(Rows("select count(*) from ICA_ANUNCIO"), QStringList{"0"});
    EXPECT_EQ(Contadores(501, 1), "1 1 1 1 1 1");
}

// Withdrawing: only "true" changes anything; the counters of every plan of the vehicle's new-or-used kind go
// down, then the pictures and the row go.
TEST_F(AnunciosFixture, WithdrawLowersTheCountersOfTheVehicleKind) {
    // Ad 10 is a new vehicle at priority 2 with the feature; ad 11 is a used vehicle at priority 6
    // without it.
    Guarda(10, "V1", 2, "S");
    Guarda(11, "V2", 6, "N");
    const struct {
        const char* nome;
        int anuncio;
        const char* retorno;
        const char* plano1;
        const char* plano2;
        const char* restantes; // ads left, "id:pictures"
    } casos[] = {
        {"capitals", 10, "TRUE", "1 1 1 1 1 1", "1 1 1 1 1 1", "10:2 11:2"},
        {"refused", 10, "false", "1 1 1 1 1 1", "1 1 1 1 1 1", "10:2 11:2"},
        {"new vehicle", 10, "true", "1 0 1 1 1 0", "1 1 1 1 1 1", "11:2"},
        {"priority outside 1 to 5, no feature", 11, "true", "1 0 1 1 1 0", "1 1 1 1 1 1", ""},
        {"no local row", 12, "true", "1 0 1 1 1 0", "1 1 1 1 1 1", ""},
    };
    // A picture of an ad with no row, which the "no local row" case still removes.
    Exec("insert into ICA_ANUNCIO_FOTO (ID_ANUNCIO, ID_FOTO) values (12, 1)");
    TICarrosMetodosClass metodos(true);
    // Only the exact "true" acts: "TRUE" and "false" leave everything. Withdrawing ad 10 (new
    // vehicle) lowers P2 and R1 of plan 1, the only new plan of dealer 501. Ad 11 has priority 6
    // and no feature, so it changes no counter, but its row and pictures still go.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Reply(14, Retorno(c.retorno));
        EXPECT_EQ(metodos.ICarrosServico14(&conn, 1, 1, c.anuncio), QLatin1String(c.retorno));
        EXPECT_EQ(Contadores(501, 1), c.plano1);
        EXPECT_EQ(Contadores(501, 2), c.plano2);
        EXPECT_EQ(Contadores(502, 1), "1 1 1 1 1 1");
        EXPECT_EQ(Rows("select A.ID || ':' || (select count(*) from ICA_ANUNCIO_FOTO F where F.ID_ANUNCIO = A.ID) "
                       "from ICA_ANUNCIO A order by A.ID")
                      .join(' '),
                  c.restantes);
    }
    // The picture of the ad without a row went too.
    EXPECT_EQ(Rows("select count(*) from ICA_ANUNCIO_FOTO"), QStringList{"0"});
}

// Changing: counters move from the values stored for the ad to the new ones in one statement; the row is updated
// in place, or replaced when the marketplace gives a new id.
TEST_F(AnunciosFixture, ChangeMovesTheCountersAndRewritesTheRow) {
    // Priority and feature are read back from the stored row: the old priority counter goes down
    // by one and the new one up, and the same for the feature. A priority outside 1 to 5 has no
    // counter.
    const struct {
        const char* nome;
        int guardada;
        const char* recursoGuardado;
        Anuncio anuncio;
        const char* retorno;
        const char* plano1;
    } casos[] = {
        {"same values", 2, "S", {"V1", 1, 2, true}, "20", "1 1 1 1 1 1"},
        {"priority 2 to 4", 2, "N", {"V1", 1, 4, false}, "20", "1 0 1 2 1 1"},
        {"feature off", 2, "S", {"V1", 1, 2, false}, "20", "1 1 1 1 1 0"},
        {"priority 3 to 7 and feature on", 3, "N", {"V1", 1, 7, true}, "20", "1 1 0 1 1 2"},
        {"priority 0 to 1", 0, "N", {"V1", 1, 1, false}, "20", "2 1 1 1 1 1"},
        {"new id", 5, "S", {"V2", 1, 1, false}, "21", "2 1 1 1 0 0"},
        {"answer 0", 5, "S", {"V2", 1, 1, false}, "0", "1 1 1 1 1 1"},
    };
    TICarrosMetodosClass metodos(true);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Exec("delete from ICA_ANUNCIO");
        Exec("delete from ICA_ANUNCIO_FOTO");
        Exec("update ICA_PLANO_REVENDA set PRIORIDADE1_UTILIZADA = 1, PRIORIDADE2_UTILIZADA = 1, "
             "PRIORIDADE3_UTILIZADA = 1, PRIORIDADE4_UTILIZADA = 1, PRIORIDADE5_UTILIZADA = 1, RECURSO1_UTILIZADO = 1");
        // Every case starts from one stored ad, id 20, with all counters at 1.
        Guarda(20, "V1", c.guardada, c.recursoGuardado);
        Journal();
        Reply(16, Retorno(c.retorno));
        EXPECT_EQ(Altera(metodos, 20, c.anuncio), QLatin1String(c.retorno));
        EXPECT_EQ(Journal(), QStringList{"16\t" + Pedido(c.anuncio, 20, "")});
        EXPECT_EQ(Contadores(501, 1), c.plano1);
        EXPECT_EQ(Contadores(501, 2), "1 1 1 1 1 1");
        const QString esperado =
            QStringLiteral("%1|7001|2019|2020|4|3|15000|35900.5|33000|2|ABC1D23|") +
            QString::fromUtf8("Único dono, revisões em dia") + QStringLiteral("|%2|%3|1|1|%4|%5|%6");
        const QString recurso = c.anuncio.recurso1 ? "S" : "N";
        const QStringList linhas = Rows(kAnuncios);
        // For the same id the row is updated, so it has a change time but no creation time. A new
        // id replaces the row with one that has a creation time and no change time. An answer of
        // "0" leaves the single row.
        if (QLatin1String(c.retorno) == QLatin1String("20"))
            EXPECT_EQ(linhas, QStringList{esperado.arg("20", "null", "2026-03-10T14:05:06.000", c.anuncio.veiculo)
                                              .arg(c.anuncio.prioridade)
                                              .arg(recurso)});
        else if (QLatin1String(c.retorno) == QLatin1String("21"))
            EXPECT_EQ(linhas, QStringList{esperado.arg("21", "2026-03-10T14:05:06.000", "null", c.anuncio.veiculo)
                                              .arg(c.anuncio.prioridade)
                                              .arg(recurso)});
        else
            EXPECT_EQ(linhas.size(), 1);
        // The replacement row for id 21 has no pictures; in the other cases the two pictures stay.
        EXPECT_EQ(Rows("select count(*) from ICA_ANUNCIO_FOTO").value(0),
                  QLatin1String(c.retorno) == QLatin1String("21") ? "0" : "2");
    }

    // An id that is not a decimal integer: the error path before anything local changes.
    Reply(16, Retorno("21.5"));
    // Refused before anything local is done, so the counters and pictures below are unchanged.
    EXPECT_EQ(Raised([&] { Altera(metodos, 20, {"V1", 1, 1, true}); }),
              QString::fromUtf8("Erro ao processar serviço [Atualiza Anúncio]: O iCarros devolveu um identificador de "
                                "anúncio inválido: '21.5'."));
    EXPECT_EQ(Contadores(501, 1), "1 1 1 1 1 1");
    EXPECT_EQ(Rows("select count(*) from ICA_ANUNCIO_FOTO where ID_ANUNCIO = 20"), QStringList{"2"});
}

// A change whose replacement row the database refuses, and a withdrawal whose second delete it refuses, leave the
// old row, its pictures and the counters as they were.
TEST_F(AnunciosFixture, LocalWorkOfChangeAndWithdrawIsAllOrNothing) {
    // The triggers refuse only the replacement id 999 and the deletion of ad 30, so each operation
    // fails partway through its local work.
    Exec("create exception E_TESTE_ANUNCIO 'recusado pelo teste'");
    Exec("create trigger TG_TESTE_INSERE for ICA_ANUNCIO before insert as begin "
         "if (new.ID = 999) then exception E_TESTE_ANUNCIO; end");
    Exec("create trigger TG_TESTE_EXCLUI for ICA_ANUNCIO before delete as begin "
         "if (old.ID = 30) then exception E_TESTE_ANUNCIO; end");
    Guarda(20, "V1", 2, "S");
    Guarda(30, "V1", 3, "S");
    const QStringList antes = Rows(kContadores) + Rows(kAnuncios) + Rows("select * from ICA_ANUNCIO_FOTO");
    TICarrosMetodosClass metodos(true);

    // The marketplace answers with a new id, so the change tries to replace row 20 with row 999.
    Reply(16, Retorno("999"));
    const QString erro16 = Raised([&] { Altera(metodos, 20, {"V1", 1, 4, false}); });
    EXPECT_TRUE(erro16.startsWith(QString::fromUtf8("Erro ao processar serviço [Atualiza Anúncio]: ")) &&
                erro16.contains("E_TESTE_ANUNCIO"))
        << qPrintable(erro16);

    // The withdrawal first removes the pictures, then fails on the row.
    Reply(14, Retorno("true"));
    const QString erro14 = Raised([&] { metodos.ICarrosServico14(&conn, 1, 1, 30); });
    EXPECT_TRUE(erro14.startsWith(QString::fromUtf8("Erro ao processar serviço [Exclui Anúncio]: "))) << qPrintable(erro14);

    // Rows, pictures and counters are back as they were, and no transaction is left open.
    EXPECT_EQ(Rows(kContadores) + Rows(kAnuncios) + Rows("select * from ICA_ANUNCIO_FOTO"), antes);
    EXPECT_FALSE(conn.InTransaction());
}

// Pictures: a dealer not on the marketplace gets -1 and nothing is sent; deleting removes the local row only on
// "true"; the order goes as it is.
TEST_F(AnunciosFixture, PictureServices) {
    Guarda(40, "V1", 1, "N");
    TICarrosMetodosClass metodos(true);
    Journal();
    // Dealer 2 of company 1 is not on the marketplace: -1 and an empty answer, and nothing is
    // sent.
    EXPECT_EQ(metodos.ICarrosServico17(&conn, 1, 2, 40, "aGVsbG8=", "image/jpeg"), -1);
    EXPECT_EQ(metodos.ICarrosServico14(&conn, 1, 2, 40), "");
    EXPECT_TRUE(Journal().isEmpty());

    Reply(17, R"({"Retorno":77,"Status":{"Codigo":0}})");
    EXPECT_EQ(metodos.ICarrosServico17(&conn, 1, 1, 40, "aGVsbG8=", "image/jpeg"), 77);
    // "TRUE" keeps the local picture row; only "true" removes picture 2, which leaves picture 1.
    Reply(18, Retorno("TRUE"));
    EXPECT_EQ(metodos.ICarrosServico18(&conn, 1, 1, 40, 1), "TRUE");
    Reply(18, Retorno("true"));
    EXPECT_EQ(metodos.ICarrosServico18(&conn, 1, 1, 40, 2), "true");
    Reply(19, Retorno("ok"));
    EXPECT_EQ(metodos.ICarrosServico19(&conn, 1, 1, "2,1", 40), "ok");
    // Service 15 only leaves the raw answer in Retorno().
    Reply(15, R"({"Retorno":"{}"})");
    metodos.ICarrosServico15(&conn, 1, 1, 40);
    EXPECT_EQ(metodos.Retorno(), R"({"Retorno":"{}"})");
    EXPECT_EQ(Journal(),
              QStringList({R"(17	{"AnuncioID":40,"CNPJ":"12345678000199","DealerID":501,"Imagem":{"conteudo":"aGVsbG8=","mimetype":"image/jpeg"}})",
                           R"(18	{"AnuncioID":40,"CNPJ":"12345678000199","DealerID":501,"ImagemID":1})",
                           R"(18	{"AnuncioID":40,"CNPJ":"12345678000199","DealerID":501,"ImagemID":2})",
                           R"(19	{"AnuncioID":40,"CNPJ":"12345678000199","DealerID":501,"Ordem":"2,1"})",
                           R"(15	{"AnuncioID":40,"CNPJ":"12345678000199","DealerID":501})"}));
    EXPECT_EQ(Rows("select ID_FOTO from ICA_ANUNCIO_FOTO"), QStringList{"1"});
}

namespace {

// The counter and row statements of services 13, 14 and 16 on a recording connection of the kind.
QString CountersRecorded(const QString& driver) {
    // The recording connection answers the selects with canned results and keeps the text of every
    // statement. The quotes in the vehicle code and the description show how each kind writes
    // string literals.
    dal::TSQLConnection rec;
    rec.DriverName = driver;
    rec.SetRecording(true);
    rec.AddCannedResult("from GER_REVENDA", {{"CNPJ", "UF", "ID_NO_ICARROS", "TIPO_MARCA"}, {{kCnpj, "SP", "501", "F"}}});
    // The four-column result answers the select that also reads the company and vehicle; the
    // two-column result answers the select of priority and feature alone.
    rec.AddCannedResult("select PRIORIDADE, RECURSO1, EMPRESA, VEICULO from ICA_ANUNCIO",
                        {{"PRIORIDADE", "RECURSO1", "EMPRESA", "VEICULO"}, {{2, "S", 1, "V'1"}}});
    rec.AddCannedResult("select PRIORIDADE, RECURSO1 from ICA_ANUNCIO", {{"PRIORIDADE", "RECURSO1"}, {{2, "N"}}});
    rec.Open();
    TICarrosMetodosClass metodos(true);
    const QString texto = QString::fromUtf8("Placa d'água");
    metodos.ICarrosServico13(&rec, 1, 1, "V'1", 3, 4, 2, 15000, 2020, 2019, 7001, 1, 2, 35900.5, 33000, "ABC1D23",
                             texto, "12,15", true);
    metodos.ICarrosServico14(&rec, 1, 1, 9001);
    // The first change moves priority 2 to 4 with a resale price of 0.1, a fractional literal; the
    // second moves to priority 6 with the feature off.
    metodos.ICarrosServico16(&rec, 1, 1, "V'1", 3, 4, 2, 15000, 2020, 2019, 7001, 9001, 1, 4, 35900.5, 0.1, "ABC1D23",
                             texto, "", true);
    metodos.ICarrosServico16(&rec, 1, 1, "V'1", 3, 4, 2, 15000, 2020, 2019, 7001, 9001, 1, 6, 35900.5, 33000,
                             "ABC1D23", texto, "", false);
    QString out;
    // Only the writing statements go into the compared text, one per line.
    for (const auto& s : rec.RecordedStatements())
        if (!s.Text.startsWith(QLatin1String("select"))) out += s.Text + QLatin1Char('\n');
    return out;
}

} // namespace

// The replies are set once and answer every call of all three kinds. Each kind is compared with
// its own lower-case golden file.
TEST_F(AnunciosFixture, CounterStatementsPerDatabaseKind) {
    Reply(13, Retorno("9001"));
    Reply(14, Retorno("true"));
    Reply(16, Retorno("9001"));
    for (const char* kind : {"ORACLE", "MSSQL", "Firebird"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(testsupport::ConfereGolden(
            QStringLiteral(TEST_SOURCE_DIR "/golden/anuncios_%1.sql").arg(QString::fromLatin1(kind).toLower()),
            CountersRecorded(kind)));
    }
}
