/*
 * Tests the marketplace methods class against the fixture's simulator and database. The catalogue
 * services (2 to 7) and the versions service (8) merge reply lists into tables. The price service
 * (10) returns values through out parameters, and services 0 and 9 only send requests and keep the
 * reply. Each test queues replies with Reply, calls a service, then checks three things: the table
 * rows through Rows, the sent text through Envio, and the reply or error envelope through Retorno.
 * The simulator journal starts with INICIALIZA, adds one "service<TAB>request" line per call, and
 * shows FINALIZA only once the methods object is destroyed.
 */
#include "tests/marketplace/metodos_fixture.h"

#include <functional>

using namespace icarros;

namespace {

using Servico = std::function<void(TICarrosMetodosClass&, dal::TSQLConnection*)>;

// One table-driven case: a service number, how to call it, the rows to seed, and two replies, each
// with the rows expected after merging it.
struct CasoCatalogo {
    // Used both to queue the reply and as the prefix of each journal line.
    int servico;
    Servico chama;
    QString pedido;       // the request text the simulator must receive
    QString antes;        // rows already in the table (statements)
    QByteArray resposta1; // first reply
    QStringList linhas1;  // the table after the first merge
    QByteArray resposta2; // a changed reply
    QStringList linhas2;  // the table after the second merge
    // Ordered by ID so the row lists compare in a fixed order; Rows joins each row's columns with
    // "|".
    QString consulta;
};

// The CNPJ fragment that every request here is expected to carry first.
const QString kCnpjJson = QStringLiteral("\"CNPJ\":\"12345678000199\"");

} // namespace

// Each catalogue service merges its list into its table: listed ids are updated or inserted (names with
// apostrophes kept, 8-bit replies decoded), rows the reply does not list stay, and the simulator receives the
// exact request text.
TEST_F(MetodosFixture, CatalogueServicesMergeTheirListsIntoTheirTables) {
    // Service 3 maps a missing or false disponivelCatalogo to N and true to S, and drops
    // categoria. Service 5 stores each make name with " - " and the requested segment appended, so
    // 'Antiga - CARRO' becomes 'Honda - MOTO'. Service 6 keeps only id, marcaId and nome. In
    // services 2 and 7, the Status object next to the list is ignored.
    const CasoCatalogo casos[] = {
        {2,
         [](auto& m, auto* c) { m.ICarrosServico2(c, 1, 1); },
         "{" + kCnpjJson + "}",
         "insert into ICA_COR values (1, 'Velho'); insert into ICA_COR values (9, 'Fora da lista')",
         "{\"Cores\":[{\"id\":1,\"nome\":\"Azul d'It\xe1lia\"},{\"id\":2,\"nome\":\"Preto\"}],"
         "\"Status\":{\"Codigo\":0,\"Descricao\":\"\",\"Versao\":\"\"}}",
         {"1|Azul d'Itália", "2|Preto", "9|Fora da lista"},
         R"({"Cores":[{"id":2,"nome":"Preto \u00d4nix"},{"id":3,"nome":"Branco"}]})",
         {"1|Azul d'Itália", "2|Preto Ônix", "3|Branco", "9|Fora da lista"},
         "select ID, NOME from ICA_COR order by ID"},
        {3,
         [](auto& m, auto* c) { m.ICarrosServico3(c, 1, 1, "CARRO"); },
         "{" + kCnpjJson + ",\"Segmento\":\"CARRO\"}",
         "insert into ICA_ACESSORIO values (4, 'S', 'Rodas')",
         R"({"Acessorios":[{"categoria":"x","disponivelCatalogo":false,"id":4,"nome":"Rodas de liga"},)"
         R"({"categoria":"y","disponivelCatalogo":true,"id":5,"nome":"Teto solar"}]})",
         {"4|N|Rodas de liga", "5|S|Teto solar"},
         R"({"Acessorios":[{"disponivelCatalogo":true,"id":4,"nome":"Rodas"},{"id":6,"nome":"Som d'\u00e1gua"}]})",
         {"4|S|Rodas", "5|S|Teto solar", "6|N|Som d'água"},
         "select ID, DISPONIVEL_CATALOGO, NOME from ICA_ACESSORIO order by ID"},
        {4,
         [](auto& m, auto* c) { m.ICarrosServico4(c, 1, 1); },
         "{" + kCnpjJson + "}",
         "",
         R"({"Combustiveis":[{"id":1,"nome":"Gasolina"},{"id":2,"nome":"Flex"}]})",
         {"1|Gasolina", "2|Flex"},
         R"({"Combustiveis":[{"id":1,"nome":"Gasolina comum"},{"id":3,"nome":"Diesel"}]})",
         {"1|Gasolina comum", "2|Flex", "3|Diesel"},
         "select ID, NOME from ICA_COMBUSTIVEL order by ID"},
        {5,
         [](auto& m, auto* c) { m.ICarrosServico5(c, 1, 1, "MOTO"); },
         "{" + kCnpjJson + ",\"Segmento\":\"MOTO\"}",
         "insert into ICA_MARCA values (7, 'Antiga - CARRO')",
         R"({"Marcas":[{"id":7,"nome":"Honda"},{"id":8,"nome":"D'Amato"}]})",
         {"7|Honda - MOTO", "8|D'Amato - MOTO"},
         R"({"Marcas":[{"id":8,"nome":"Yamaha"}]})",
         {"7|Honda - MOTO", "8|Yamaha - MOTO"},
         "select ID, NOME from ICA_MARCA order by ID"},
        {6,
         [](auto& m, auto* c) { m.ICarrosServico6(c, 1, 1, "CARRO"); },
         "{" + kCnpjJson + ",\"Segmento\":\"CARRO\"}",
         "",
         R"({"Modelos":[{"id":10,"imagemVersao":3,"marcaId":7,"marcaNome":"Honda","nome":"Civic"}]})",
         {"10|7|Civic"},
         R"({"Modelos":[{"id":10,"marcaId":8,"nome":"Civic Si"},{"id":11,"marcaId":7,"nome":"Fit"}]})",
         {"10|8|Civic Si", "11|7|Fit"},
         "select ID, ID_MARCA, NOME from ICA_MODELO order by ID"},
        {7,
         [](auto& m, auto* c) { m.ICarrosServico7(c, 1, 1); },
         "{" + kCnpjJson + "}",
         "",
         R"({"Status":{"Codigo":0},"Transmissoes":[{"id":1,"nome":"Manual"}]})",
         {"1|Manual"},
         R"({"Transmissoes":[{"id":1,"nome":"Manual"},{"id":2,"nome":"Autom\u00e1tica: CVT"}]})",
         {"1|Manual", "2|Automática: CVT"},
         "select ID, NOME from ICA_TRANSMISSAO order by ID"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servico);
        // Seed statements are split on ';' with empty parts skipped, so an empty seed runs
        // nothing, and a seed value must not itself contain ';'.
        for (const QString& s : c.antes.split(';', Qt::SkipEmptyParts))
            Exec(s);
        {
            TICarrosMetodosClass metodos(false);
            Reply(c.servico, c.resposta1);
            c.chama(metodos, &conn);
            EXPECT_EQ(Rows(c.consulta), c.linhas1);
            EXPECT_EQ(metodos.Envio(), c.pedido);
            // The second reply changes some listed ids and adds new ones, while leaving seeded or
            // earlier ids out; those rows must survive unchanged.
            Reply(c.servico, c.resposta2);
            c.chama(metodos, &conn);
            EXPECT_EQ(Rows(c.consulta), c.linhas2);
        }
        // Both calls send the same request, so the journal holds it twice between INICIALIZA and
        // FINALIZA.
        const QString pedido = QString::number(c.servico) + QLatin1Char('\t') + c.pedido;
        EXPECT_EQ(Journal(), QStringList({"INICIALIZA", pedido, pedido, "FINALIZA"}));
    }
}

// A key listed twice in one reply is inserted once and then updated; the last element wins.
TEST_F(MetodosFixture, KeyListedTwiceInOneReplyIsUpdatedTheSecondTime) {
    // Both elements carry id 1, so the merge inserts "Azul" and then overwrites it with "Azul
    // claro", leaving one row.
    Reply(2, R"({"Cores":[{"id":1,"nome":"Azul"},{"id":1,"nome":"Azul claro"}]})");
    TICarrosMetodosClass metodos(false);
    metodos.ICarrosServico2(&conn, 1, 1);
    EXPECT_EQ(Rows("select ID, NOME from ICA_COR"), QStringList{"1|Azul claro"});
}

// A database error inside a merge stops it at that element: the rows before it stay, Retorno holds the
// envelope and the raised text names the service.
TEST_F(MetodosFixture, MergeErrorKeepsEarlierRowsAndReportsThroughTheEnvelope) {
    // Sixty x's plus the appended " - CARRO" make a 68-character name, which the second element's
    // insert is expected to reject.
    const QString longo(60, QLatin1Char('x')); // with " - CARRO" too long for NOME
    Reply(5, "{\"Marcas\":[{\"id\":1,\"nome\":\"Fiat\"},{\"id\":2,\"nome\":\"" + longo.toLatin1() +
                 "\"},{\"id\":3,\"nome\":\"Ford\"}]}");
    TICarrosMetodosClass metodos(false);
    // Raised returns the text of what the call raises. The third element, Ford, is never reached,
    // and Fiat's row is not rolled back.
    const QString erro = Raised([&] { metodos.ICarrosServico5(&conn, 1, 1, "CARRO"); });
    EXPECT_TRUE(erro.startsWith(QString::fromUtf8("Erro ao processar serviço [Obtém Marcas]: "))) << erro.toStdString();
    // The fixed prefix is 42 characters long, so a size above 45 shows that database error text
    // follows it.
    EXPECT_GT(erro.size(), 45);
    EXPECT_EQ(Rows("select ID, NOME from ICA_MARCA"), QStringList{"1|Fiat - CARRO"});
    TErroProcessoClass envelope;
    envelope.Erro = erro;
    // Retorno holds the error envelope built from the whole raised text.
    EXPECT_EQ(metodos.Retorno(), envelope.AsJSON());
}

// Versions are fetched make by make, with the segment each make was stored for; apostrophes in version
// names become blanks; a second run updates.
TEST_F(MetodosFixture, VersionsAreFetchedMakeByMakeWithTheMakesSegment) {
    Exec("insert into ICA_MARCA values (1, 'Honda - MOTO')");
    Exec("insert into ICA_MARCA values (2, 'Fiat - CARRO')");
    Exec("insert into ICA_MARCA values (3, 'Scania - CAMINHAO')");
    // This name contains MOTO before its " - CARRO" suffix, and the expected request for make 4
    // carries MOTO. The segment is therefore not read from the suffix alone.
    Exec("insert into ICA_MARCA values (4, 'MOTOCARRO - CARRO')");
    // The seeded version sets only ID and NOME; Rows prints its other columns as null, and it must
    // stay after both runs.
    Exec("insert into ICA_VERSAO (ID, NOME) values (99, 'Fora da lista')");
    Reply("servico8_1.json",
          R"({"Versoes":[{"AnoFinal":2020,"AnoInicial":2018,"Id":10,"MarcaId":1,"ModeloId":5,"Nome":"CG 160 D'Or"}]})");
    Reply("servico8_2.json",
          R"({"Versoes":[{"AnoFinal":2022,"AnoInicial":2021,"Id":20,"MarcaId":2,"ModeloId":6,"Nome":"Uno"}]})");
    // Makes 3 and 4 have no per-make reply here, and the Retorno checked below equals this body
    // after the last make.
    Reply("servico8.json", R"({"Status":{"Codigo":0},"Versoes":[]})");

    TICarrosMetodosClass metodos(false);
    metodos.ICarrosServico8(&conn, 1, 1);
    // Each make's request carries the CNPJ, the derived segment and the make's id, in that order.
    const QString base = QStringLiteral("8\t{\"CNPJ\":\"12345678000199\",\"Segmento\":\"%1\",\"MarcaID\":%2}");
    EXPECT_EQ(Journal(), QStringList({"INICIALIZA", base.arg("MOTO").arg(1), base.arg("CARRO").arg(2),
                                      base.arg("CAMINHAO").arg(3), base.arg("MOTO").arg(4)}));
    // The apostrophe in "CG 160 D'Or" is stored as a blank. Both listed versions are inserted, and
    // row 99 is left alone.
    EXPECT_EQ(
        Rows("select ID, ID_MARCA, ID_MODELO, NOME, ANO_INICIAL, ANO_FINAL from ICA_VERSAO order by ID"),
        QStringList({"10|1|5|CG 160 D Or|2018|2020", "20|2|6|Uno|2021|2022", "99|null|null|Fora da lista|null|null"}));
    // Envio and Retorno hold the last make's exchange.
    EXPECT_EQ(metodos.Envio(), base.arg("MOTO").arg(4).mid(2));
    EXPECT_EQ(metodos.Retorno(), R"({"Status":{"Codigo":0},"Versoes":[]})");

    Reply("servico8_2.json",
          R"({"Versoes":[{"AnoFinal":2023,"AnoInicial":2021,"Id":20,"MarcaId":2,"ModeloId":6,"Nome":"Uno Way"}]})");
    // Only make 2's reply changes, and the second run updates version 20 instead of inserting a
    // duplicate.
    metodos.ICarrosServico8(&conn, 1, 1);
    EXPECT_EQ(Rows("select NOME, ANO_FINAL from ICA_VERSAO where ID = 20"), QStringList{"Uno Way|2023"});
}

// Service 8 without makes, and a make without versions: the raised text ends with the last statement built,
// Retorno holds the envelope without it.
TEST_F(MetodosFixture, VersionsErrorsNameTheLastStatement) {
    TICarrosMetodosClass metodos(false);
    const QString semMarcas = QString::fromUtf8(
        "Erro ao processar serviço [Obtém Versões]: É necessário realizar primeiro a carga das Marcas do iCarros. "
        "Faça isso no cadastro de Famílias.");
    // With ICA_MARCA empty, the raised text is the message plus " - " and the last statement
    // built, here the make query.
    EXPECT_EQ(Raised([&] { metodos.ICarrosServico8(&conn, 1, 1); }), semMarcas + " - select ID, NOME from ICA_MARCA");
    TErroProcessoClass envelope;
    envelope.Erro = semMarcas;
    // Unlike the merge error above, the envelope holds the message without the appended statement.
    EXPECT_EQ(metodos.Retorno(), envelope.AsJSON());

    Exec("insert into ICA_MARCA values (1, 'Fiat - CARRO')");
    Exec("insert into ICA_MARCA values (2, 'Ford - CARRO')");
    Reply("servico8_1.json",
          R"({"Versoes":[{"AnoFinal":2020,"AnoInicial":2018,"Id":10,"MarcaId":1,"ModeloId":5,"Nome":"Palio"}]})");
    // Make 1's version is inserted; make 2 has no reply queued, and the failure names make 1's
    // INSERT as the last statement.
    EXPECT_EQ(Raised([&] { metodos.ICarrosServico8(&conn, 1, 1); }),
              QString::fromUtf8("Erro ao processar serviço [Obtém Versões]: Falha ao buscar versões de veículos. - "
                                "INSERT INTO ICA_VERSAO(ID, NOME, ID_MARCA, ID_MODELO, ANO_INICIAL, "
                                "ANO_FINAL)VALUES(10,'Palio',1,5,2018,2020)"));
    EXPECT_EQ(Rows("select ID from ICA_VERSAO"), QStringList{"10"});
}

// Service 10 reads the nine prices (zeros for a missing quotation or missing prices) and sends the dealer's UF.
TEST_F(MetodosFixture, PricesComeBackThroughTheOutParameters) {
    TICarrosMetodosClass metodos(false);
    double p[9];
    auto chama = [&] {
        // Resetting to -1 before each call shows that zeros in the results were written by the
        // method rather than left over.
        std::fill(std::begin(p), std::end(p), -1.0);
        metodos.ICarrosServico10(&conn, 1, 1, 2019, 35000, 1234.5, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7],
                                 p[8]);
    };
    Reply(10, R"({"Precos":{"precoFipe":50000.5,"cotacaoBrasil":{"precoFipe":1,"precoMaximo":2,"precoMinimo":3,)"
              R"("precoMedio":4},"cotacaoUF":{"precoFipe":5,"precoMaximo":6,"precoMinimo":7,"precoMedio":8}}})");
    chama();
    // The order is the top-level precoFipe, then the national quotation's precoFipe, precoMaximo,
    // precoMinimo and precoMedio, then the UF quotation's four prices in the same order.
    EXPECT_EQ(std::vector<double>(p, p + 9), std::vector<double>({50000.5, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The request keys come out in alphabetical order, and VersaoID keeps its fractional value
    // 1234.5.
    EXPECT_EQ(metodos.Envio(), R"({"Ano":2019,"CNPJ":"12345678000199","Km":35000,"UF":"SP","VersaoID":1234.5})");

    Reply(
        10,
        R"({"Precos":{"precoFipe":7,"cotacaoBrasil":{"precoFipe":1,"precoMaximo":2,"precoMinimo":3,"precoMedio":4}}})");
    chama();
    // Without cotacaoUF the last four values are zero, while the first five still come from the
    // reply.
    EXPECT_EQ(std::vector<double>(p, p + 9), std::vector<double>({7, 1, 2, 3, 4, 0, 0, 0, 0}));

    Reply(10, R"({"Status":{"Codigo":0}})");
    chama();
    // Without Precos every one of the nine values is zero.
    EXPECT_EQ(std::vector<double>(p, p + 9), std::vector<double>(9, 0.0));
}

// Services 0 and 9 send their requests and keep the reply in Retorno; neither tests the status.
TEST_F(MetodosFixture, ProxyAndProvidersSendAndKeepTheReply) {
    TICarrosMetodosClass metodos(false);
    // Status code 3 raises nothing; service 0 sends only the new address, with no CNPJ.
    Reply(0, R"({"Status":{"Codigo":3,"Descricao":"ignorado"}})");
    metodos.ICarrosServico0(&conn, 1, 1, "http://proxy:3128");
    Reply(9, R"({"Provedores":[{"Id":1,"Name":"iCarros"}]})");
    metodos.ICarrosServico9(&conn, 1, 1);
    // Retorno holds the latest call's reply verbatim, here service 9's list.
    EXPECT_EQ(metodos.Retorno(), R"({"Provedores":[{"Id":1,"Name":"iCarros"}]})");
    // No FINALIZA yet, because the methods object is still alive when the journal is read.
    EXPECT_EQ(Journal(), QStringList({"INICIALIZA", "0\t{\"NovoEndereco\":\"http://proxy:3128\"}",
                                      "9\t{\"CNPJ\":\"12345678000199\"}"}));
}
