#include "tests/marketplace/metodos_fixture.h"

#include "marketplace/icarros_module.h"
#include "platform/rtl/clock.h"

#include <QDateTime>

using namespace icarros;

// A dealer without a marketplace id, or without a row, makes every service a silent no-op: nothing sent,
// no table changed, the module not even initialised, Envio/Retorno and out-parameters untouched.
TEST_F(MetodosFixture, UnregisteredDealerSendsNothingAndChangesNothing) {
    for (int s : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11})
        Reply(s, R"({"Cores":[{"id":1,"nome":"x"}],"Marcas":[{"id":1,"nome":"x"}],"Status":{"Codigo":0}})");
    for (int revenda : {2, 9}) {
        SCOPED_TRACE(revenda);
        TICarrosMetodosClass metodos(false);
        metodos.SetEnvio("antes");
        metodos.SetRetorno("antes");
        metodos.ICarrosServico0(&conn, 1, revenda, "proxy");
        EXPECT_FALSE(metodos.ICarrosServico1(&conn, 1, revenda, "s", "u", "sf", "uf").has_value());
        metodos.ICarrosServico2(&conn, 1, revenda);
        metodos.ICarrosServico3(&conn, 1, revenda, "CARRO");
        metodos.ICarrosServico4(&conn, 1, revenda);
        metodos.ICarrosServico5(&conn, 1, revenda, "CARRO");
        metodos.ICarrosServico6(&conn, 1, revenda, "CARRO");
        metodos.ICarrosServico7(&conn, 1, revenda);
        metodos.ICarrosServico8(&conn, 1, revenda); // would fail on the empty ICA_MARCA if it went on
        metodos.ICarrosServico9(&conn, 1, revenda);
        double p[9] = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
        metodos.ICarrosServico10(&conn, 1, revenda, 2020, 0, 1, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8]);
        metodos.ICarrosServico11(&conn, 1, revenda);
        EXPECT_EQ(std::vector<double>(p, p + 9), std::vector<double>(9, -1.0));
        EXPECT_EQ(metodos.Envio(), "antes");
        EXPECT_EQ(metodos.Retorno(), "antes");
        EXPECT_FALSE(metodos.UsaICarros());
    }
    EXPECT_EQ(Journal(), QStringList());
    for (const char* t : {"ICA_COR", "ICA_MARCA", "ICA_PLANO_REVENDA", "LOG"})
        EXPECT_EQ(Rows(QStringLiteral("select count(*) from ") + t), QStringList{"0"}) << t;
}

// The marketplace's refusal and a missing module both come back as the envelope in Retorno and an error
// whose text names the service.
TEST_F(MetodosFixture, FailuresComeBackAsTheErrorEnvelope) {
    TICarrosMetodosClass metodos(false);
    Reply(11, R"({"Dealers":[{"id":1,"dealerPublishPlans":[{"id":1,"dealerId":1}]}],)"
              R"("Status":{"Codigo":401,"Descricao":"Acesso n\u00e3o permitido"}})");
    const QString recusa =
        QString::fromUtf8("Erro ao processar serviço [Obtém Dealers]: Código=401 Descrição=Acesso não permitido");
    EXPECT_EQ(Raised([&] { metodos.ICarrosServico11(&conn, 1, 1); }), recusa);
    EXPECT_EQ(metodos.Retorno(), "{\"Erro\":\"Erro ao processar servi\\u00e7o [Obt\\u00e9m Dealers]: C\\u00f3digo=401 "
                                 "Descri\\u00e7\\u00e3o=Acesso n\\u00e3o permitido\"}");
    EXPECT_EQ(Rows("select count(*) from ICA_PLANO_REVENDA"), QStringList{"0"});

    // The simulator's answer to a service it has no reply for.
    QFile::remove(fixtures.filePath("servico11.json"));
    EXPECT_EQ(Raised([&] { metodos.ICarrosServico11(&conn, 1, 1); }),
              QString::fromUtf8("Erro ao processar serviço [Obtém Dealers]: Código=404 Descrição=Serviço 11 sem "
                                "resposta no simulador"));

    // A reply that is not JSON.
    Reply(2, "<html>erro</html>");
    EXPECT_TRUE(Raised([&] {
                    metodos.ICarrosServico2(&conn, 1, 1);
                }).startsWith(QString::fromUtf8("Erro ao processar serviço [Obtém Cores]: ")));

    QTemporaryDir vazia;
    DefinePastaModulo(vazia.path());
    struct Restaura {
        ~Restaura() { DefinePastaModulo(QString()); }
    } restaura;
    const QString semModulo = QString::fromUtf8("Erro ao processar serviço [Obtém Cores]: Library file not found: ") +
                              vazia.path() + "/libTarnekiCarros.so";
    {
        TICarrosMetodosClass outro(false); // initialises at its first dealer check, which fails
        EXPECT_EQ(Raised([&] { outro.ICarrosServico2(&conn, 1, 1); }), semModulo);
        TErroProcessoClass envelope;
        envelope.Erro = semModulo;
        EXPECT_EQ(outro.Retorno(), envelope.AsJSON());
    }
    EXPECT_TRUE(Raised([] { TICarrosMetodosClass comModulo(true); }).startsWith("Library file not found: "));
}

// The dealer's CNPJ is read once per company and dealer; switching the dealer reads it again.
TEST_F(MetodosFixture, DealerDataIsReadOncePerDealer) {
    Exec("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, UF, ID_NO_ICARROS) values (2, 1, '11222333000181', 'MG', "
         "'7')");
    int leituras = 0;
    conn.AddTraceListener([&](const QString& sql) { leituras += sql.startsWith("select CNPJ, UF") ? 1 : 0; });
    Reply(9, R"({"Status":{"Codigo":0}})");
    TICarrosMetodosClass metodos(false);
    metodos.ICarrosServico9(&conn, 1, 1);
    metodos.ICarrosServico9(&conn, 1, 1);
    EXPECT_EQ(leituras, 1);
    metodos.ICarrosServico9(&conn, 2, 1);
    EXPECT_EQ(leituras, 2);
    EXPECT_EQ(metodos.Envio(), R"({"CNPJ":"11222333000181"})");
}

// A marketplace id that is not a number is refused with a clear error, and the cache keeps the previous dealer.
TEST_F(MetodosFixture, MarketplaceIdThatIsNotANumberIsRefused) {
    Exec("insert into GER_REVENDA (EMPRESA, REVENDA, CNPJ, ID_NO_ICARROS) values (1, 3, '1', 'abc')");
    Reply(9, R"({"Status":{"Codigo":0}})");
    TICarrosMetodosClass metodos(false);
    metodos.ICarrosServico9(&conn, 1, 1);
    EXPECT_EQ(Raised([&] { metodos.ICarrosServico9(&conn, 1, 3); }),
              QString::fromUtf8("Erro ao processar serviço [Obtém Provedores de Publicidade]: O identificador no "
                                "iCarros da revenda (ID_NO_ICARROS) não é um número: 'abc'."));
    metodos.ICarrosServico9(&conn, 1, 1);
    EXPECT_EQ(metodos.Envio(), R"({"CNPJ":"12345678000199"})");
}

// The internal log numbers its lines and keeps quotes.
TEST_F(MetodosFixture, InternalLogAppendsNumberedLines) {
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33)));
    TICarrosMetodosClass metodos(false);
    metodos.SetaConexao(&conn, 1, 1);
    metodos.GravaLogInterno("venda d'Ana");
    metodos.GravaLogInterno("fim");
    EXPECT_EQ(Rows("select CONTEUDO, DTA_HORA from LOG order by CONTEUDO"),
              QStringList({"0001 - venda d'Ana|2016-03-05T14:02:33.000", "0002 - fim|2016-03-05T14:02:33.000"}));
}

// The client object's own JSON: its values in declaration order, read back into another object; the life-cycle
// flags are written and never read; a text that is not a JSON object changes nothing.
TEST_F(MetodosFixture, ClientObjectJsonRoundTrips) {
    TICarrosMetodosClass novo(false);
    EXPECT_EQ(novo.AsJSON(), R"({"ctd":0,"inicializouIcarros":false,"Empresa":0,"Revenda":0,"iPvEmpresaAnt":-1,)"
                             R"("iPvRevendaAnt":-1,"iPvDealerID":0,"BancoDados":"","sPvRetorno":"","sPvEnvio":"",)"
                             R"("sPvUF":"","sPvCNPJ":"","oPvErro":{"Erro":""},"bPvUtilizaiCarros":false})");
    EXPECT_EQ(novo.AsJSONObject(), ParseJson(novo.AsJSON().toStdString()));

    TICarrosMetodosClass atendido(false);
    Reply(2, R"({"Cores":[{"id":1,"nome":"Azul"}],"Status":{"Codigo":0}})");
    atendido.ICarrosServico2(&conn, 1, 1);
    atendido.GravaLogInterno("linha");
    TICarrosMetodosClass recusado(false);
    Reply(11, R"({"Status":{"Codigo":401,"Descricao":"Acesso n\u00e3o permitido"}})");
    EXPECT_NE(Raised([&] { recusado.ICarrosServico11(&conn, 1, 1); }), "(nothing raised)");

    const auto semCicloDeVida = [](ordered_json j) {
        j.erase("inicializouIcarros");
        j.erase("bPvUtilizaiCarros");
        return j;
    };
    const struct {
        const char* nome;
        TICarrosMetodosClass& origem;
    } casos[] = {{"new", novo}, {"after a service", atendido}, {"after a refusal", recusado}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        TICarrosMetodosClass copia(false);
        copia.AssignFromJSON(c.origem.AsJSON());
        EXPECT_EQ(semCicloDeVida(copia.AsJSONObject()), semCicloDeVida(c.origem.AsJSONObject()));
        EXPECT_EQ(copia.Envio(), c.origem.Envio());
        EXPECT_EQ(copia.Retorno(), c.origem.Retorno());
        EXPECT_EQ(copia.AsJSONObject()["bPvUtilizaiCarros"], false);
        // The parsed object reads the same as the text.
        TICarrosMetodosClass porObjeto(false);
        porObjeto.AssignFromJSON(c.origem.AsJSONObject());
        EXPECT_EQ(porObjeto.AsJSON(), copia.AsJSON());
    }
    EXPECT_EQ(atendido.AsJSONObject()["sPvCNPJ"], kCnpj);
    EXPECT_EQ(atendido.AsJSONObject()["ctd"], 1);
    EXPECT_TRUE(recusado.Retorno().startsWith(R"({"Erro":"Erro ao processar servi\u00e7o [Obt\u00e9m Dealers]: C)"))
        << recusado.Retorno().toStdString();
    EXPECT_EQ(recusado.AsJSONObject()["oPvErro"]["Erro"].get<std::string>().rfind("Erro ao processar", 0), 0u);

    // A text that is not a JSON object, or not JSON at all, raises the message classes' error; nothing changes.
    const QString antes = atendido.AsJSON();
    for (const char* texto : {"[1,2]", "\"texto\"", "null", "{\"ctd\":", "nao json"}) {
        SCOPED_TRACE(texto);
        EXPECT_THROW(atendido.AssignFromJSON(QString::fromLatin1(texto)), rtl::Exception);
        EXPECT_EQ(atendido.AsJSON(), antes);
    }
    EXPECT_THROW(atendido.AssignFromJSON(ordered_json::array()), rtl::Exception);
    EXPECT_EQ(atendido.AsJSON(), antes);
}

TEST(IcarrosMetodos, QtdeOcorrenciasCountsNonOverlappingOccurrences) {
    const struct {
        const char* sub;
        const char* texto;
        int n;
    } casos[] = {{",", "1,2,3", 2}, {"aa", "aaaa", 2}, {"aa", "aaa", 1}, {"", "abc", 0}, {"x", "", 0}};
    for (const auto& c : casos)
        EXPECT_EQ(TICarrosMetodosTestAccess::QtdeOcorrencias(c.sub, c.texto), c.n) << c.sub << " in " << c.texto;
}

TEST(IcarrosMetodos, DatabaseKindComesFromTheDriverName) {
    const struct {
        const char* driver;
        const char* banco;
    } casos[] = {{"ORACLE", "ORACLE"},       {"DevartOracle", "ORACLE"},
                 {"Interbase", "INTERBASE"}, {"DevartInterBase", "INTERBASE"},
                 {"Firebird", "INTERBASE"},  {"MSSQL", "SQLSERVER"},
                 {"Oracle", "SQLSERVER"},    {"interbase", "SQLSERVER"},
                 {"DB2", "SQLSERVER"}};
    for (const auto& c : casos) {
        dal::TSQLConnection conexao;
        conexao.DriverName = c.driver;
        TICarrosMetodosClass metodos(false);
        metodos.SetaConexao(&conexao, 1, 1);
        EXPECT_EQ(TICarrosMetodosTestAccess::BancoDados(metodos), c.banco) << c.driver;
    }
}

namespace {

// A recording SQL Server connection on which dealer (1, 1) is registered and ICA_COR holds colour 1.
class SqlServerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures.isValid());
        qputenv("TARNEKICARROS_FIXTURES", fixtures.path().toLocal8Bit());
        conn.DriverName = "MSSQL";
        const auto linhas = [](const QStringList& campos, const QVariantList& valores) {
            dal::TCannedResult r;
            r.FieldNames = campos;
            r.Rows = {valores};
            return r;
        };
        conn.AddCannedResult("select CNPJ, UF",
                             linhas({"CNPJ", "UF", "ID_NO_ICARROS", "TIPO_MARCA"}, {kCnpj, "SP", "501", ""}));
        conn.AddCannedResult("select ID_NO_ICARROS", linhas({"ID_NO_ICARROS"}, {"501"}));
        conn.AddCannedResult("from ICA_COR", linhas({"ID", "NOME"}, {"1", "Azul"}));
    }
    void TearDown() override { qunsetenv("TARNEKICARROS_FIXTURES"); }

    QStringList Statements() const {
        QStringList out;
        for (const auto& s : conn.RecordedStatements())
            out << s.Text;
        return out;
    }

    QTemporaryDir fixtures;
    dal::TSQLConnection conn;
};

} // namespace

// On SQL Server the merge and the log are written with that kind's literals, quotes doubled.
TEST_F(SqlServerFixture, StatementsAreWrittenWithSqlServerLiterals) {
    QFile f(fixtures.filePath("servico2.json"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"({"Cores":[{"id":1,"nome":"Azul d'It\u00e1lia"},{"id":2,"nome":"O'Neil"},{"id":3,"nome":""}]})");
    f.close();
    rtl::ScopedClock relogio(QDateTime(QDate(2016, 3, 5), QTime(14, 2, 33)));
    TICarrosMetodosClass metodos(false);
    metodos.ICarrosServico2(&conn, 1, 1);
    metodos.GravaLogInterno("it's");
    EXPECT_EQ(
        Statements(),
        QStringList({"select ID_NO_ICARROS from GER_REVENDA where EMPRESA = 1 and   REVENDA = 1",
                     "select CNPJ, UF, ID_NO_ICARROS, TIPO_MARCA  from GER_REVENDA where EMPRESA = 1 and   REVENDA = 1",
                     "select ID, NOME from ICA_COR",
                     QString::fromUtf8("update ICA_COR  set NOME = 'Azul d''Itália' where ID = 1"),
                     "INSERT INTO ICA_COR(ID, NOME)VALUES(2,'O''Neil')", "INSERT INTO ICA_COR(ID, NOME)VALUES(3,null)",
                     "insert into LOG (DTA_HORA, CONTEUDO)  values (CONVERT(DATETIME,'2016-03-05 14:02:33',120),"
                     "'0001 - it''s')"}));
}

// Before a work query opens on SQL Server, parameter values are written into a text with a nested SELECT
// (quotes doubled) and the parameters dropped; without a nested SELECT they stay bound.
TEST_F(SqlServerFixture, ParameterValuesAreWrittenIntoNestedQueries) {
    TICarrosMetodosClass metodos(false);
    metodos.SetaConexao(&conn, 1, 1);
    dal::TSQLDataSet& q = TICarrosMetodosTestAccess::sdsAux1(metodos);

    q.SetCommandText(
        "select NOME from GER_REVENDA where CNPJ in (select CNPJ from X where NOME = :NOME)\nand UF = :UF");
    q.ParamByName("NOME")->SetAsString("O'Brien");
    q.ParamByName("UF")->SetAsString("SP");
    q.Open();
    q.Close();
    const dal::TRecordedStatement aninhada = conn.RecordedStatements().last();
    EXPECT_EQ(aninhada.Text, "select NOME from GER_REVENDA where CNPJ in (select CNPJ from X where NOME = "
                             "/*NOME*/'O''Brien') and UF = /*UF*/'SP'");
    EXPECT_TRUE(aninhada.Values.isEmpty());
    EXPECT_EQ(q.Params().Count(), 0);

    q.SetCommandText("select NOME from GER_REVENDA where UF = :UF");
    q.ParamByName("UF")->SetAsString("SP");
    q.Open();
    const dal::TRecordedStatement simples = conn.RecordedStatements().last();
    EXPECT_EQ(simples.Text, "select NOME from GER_REVENDA where UF = :UF");
    EXPECT_EQ(simples.Values, QVariantList{"SP"});
}
