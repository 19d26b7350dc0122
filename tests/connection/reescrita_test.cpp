// The before-open rewrite of server data sets, as text against a recording connection.
#include "connection/reescrita_sql.h"
#include "platform/data/sql_dataset.h"
#include "tests/connection/fixture.h"

using namespace cnx;
using namespace dal;

namespace {

// Marks the translation so the tests see when it ran: "T[" + text + "]".
QString Marca(const QString& sql, const QString&, int, bool) {
    // Ignores the database, number and flag, and only wraps the text, so each case shows whether
    // translation ran.
    return "T[" + sql + "]";
}

// One rewrite case: the database kind, the mode, the input text with its parameter values, and the
// expected text and parameter count afterwards.
struct Caso {
    const char* nome;
    const char* banco;
    TEscritaParametros modo;
    QString texto;
    QList<QPair<QString, QVariant>> valores;
    QString esperado;
    // The number of parameters left on the data set after the rewrite.
    int parametrosDepois;
};

} // namespace

TEST(Reescrita, WritesValuesIntoTheTextByTheRulesOfEachMode) {
    const auto sub = TEscritaParametros::SomenteComSubSelect;
    const auto sempre = TEscritaParametros::Sempre;
    const Caso casos[] = {
        {"SemSubSelectFicaComParametro",
         "SQLSERVER",
         sub,
         "select * from T where B = :B",
         {{"B", 5}},
         "select * from T where B = :B",
         1},
        {"ComSubSelectEscreveETraduz",
         "SQLSERVER",
         sub,
         "select * from T where A in (select A from U)\nand B = :B",
         {{"B", 5}},
         "T[select * from T where A in (select A from U) and B = /*B*/'5' ]",
         0},
        {"ValorVazioFicaParametro",
         "SQLSERVER",
         sub,
         "select (select max(X) from U) from T where A = :A and B = :B",
         {{"A", 1}, {"B", ""}},
         "T[select (select max(X) from U) from T where A = /*A*/'1' and B = :B ]",
         0},
        {"AspasDobradas",
         "SQLSERVER",
         sempre,
         "select * from T where NOME = :NOME",
         {{"NOME", "O'Brien"}},
         "T[select * from T where NOME = /*NOME*/'O''Brien' ]",
         0},
        {"ParentesesMantido",
         "SQLSERVER",
         sempre,
         "select * from T where (EMPRESA = :Empresa)",
         {{"Empresa", 1}},
         "T[select * from T where (EMPRESA = /*Empresa*/'1') ]",
         0},
        {"SemParametrosTraduzEApara", "SQLSERVER", sub, "select 1 from T\n", {}, "T[select 1 from T  ]", 0},
        {"TodosVaziosMantemLista",
         "SQLSERVER",
         sempre,
         "select * from T\nwhere A = :A",
         {{"A", ""}},
         "T[select * from T where A = :A ]",
         1},
        {"OutroBancoSoTraduz",
         "INTERBASE",
         sempre,
         "select * from T where (select 1 from U) = :A",
         {{"A", 1}},
         "T[select * from T where (select 1 from U) = :A]",
         1},
        {"ValorComReferenciaNaoEReescrito",
         "SQLSERVER",
         sempre,
         "select :A , :B from T",
         {{"A", ":B x"}, {"B", 2}},
         "T[select /*A*/':B x' , /*B*/'2' from T ]",
         0},
    };
    // A fresh data set per case, so no parameter carries over.
    for (const Caso& c : casos) {
        TSQLDataSet ds;
        ds.SetCommandText(c.texto);
        for (const auto& v : c.valores)
            ds.ParamByName(v.first)->SetValue(v.second);
        ReescreveAntesDeAbrir(ds, c.banco, 1, c.modo, Marca);
        EXPECT_EQ(ds.CommandText(), c.esperado) << c.nome;
        EXPECT_EQ(ds.Params().Count(), c.parametrosDepois) << c.nome;
    }
}

// Each rewrite starts from the text as last set, not from the previously rewritten text. A newly
// set text becomes the new starting point.
TEST(Reescrita, EachOpenStartsFromTheTextAsWritten) {
    TSQLDataSet ds;
    ds.SetCommandText("select * from T where EMPRESA = :Empresa and REVENDA = :Revenda");
    ds.ParamByName("Empresa")->SetAsInteger(1);
    ds.ParamByName("Revenda")->SetAsInteger(2);
    ReescreveAntesDeAbrir(ds, "SQLSERVER", 1, TEscritaParametros::Sempre, Marca);
    EXPECT_EQ(ds.CommandText(), "T[select * from T where EMPRESA = /*Empresa*/'1' and REVENDA = /*Revenda*/'2' ]");

    // The provider hands the client's parameters again before the next open.
    ds.Params().CreateParam(ftInteger, "Empresa")->SetAsInteger(3);
    ds.Params().CreateParam(ftString, "Revenda")->SetAsString("");
    ReescreveAntesDeAbrir(ds, "SQLSERVER", 1, TEscritaParametros::Sempre, Marca);
    EXPECT_EQ(ds.CommandText(), "T[select * from T where EMPRESA = /*Empresa*/'3' and REVENDA = :Revenda ]");

    // A text set from outside is the new text as written.
    ds.SetCommandText("select 1 from U");
    // Without parameters, the new text is only translated and given the trailing space.
    ReescreveAntesDeAbrir(ds, "SQLSERVER", 1, TEscritaParametros::Sempre, Marca);
    EXPECT_EQ(ds.CommandText(), "T[select 1 from U ]");
}

TEST(Reescrita, MarkedValuesOfATextWrittenElsewhereAreReplaced) {
    struct {
        QString texto;
        QString esperado;
    } casos[] = {
        {"where B = /*B*/'5' and C = 1", "where B = /*B*/'7' and C = 1"},
        {"where B = /*b*/'a b''c' and C = 1", "where B = /*B*/'7' and C = 1"},
        {"where B = /*B*/5 and C = 1", "where B = /*B*/'7' and C = 1"},
        {"where B = /*B*/'5'", "where B = /*B*/'7'"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TrocaValoresMarcados(c.texto, {{"B", "7"}}), c.esperado) << c.texto.toStdString();
    // TemSubSelect needs a second select standing as its own word; "selectselect" counts as
    // neither.
    EXPECT_TRUE(TemSubSelect("select a from (select b from c)"));
    EXPECT_FALSE(TemSubSelect("selectselect"));
    EXPECT_FALSE(TemSubSelect("update T set A = 1"));
}

// On SQLSERVER, dspConsulta writes the client's parameter into the text before running it. The
// recording connection therefore sees one statement with the value inline, no :GRUPO, and no bound
// values.
TEST(Reescrita, ServerModuleRewritesThroughTheTranslatorOnSqlServer) {
    TValoresSessaoConexao sessao;
    sessao.vBancoDados = "SQLSERVER";
    sessao.vRevenda = 1;
    TSQLConnection conexao;
    conexao.DriverName = "MSSQL";
    conexao.AddCannedResult("GER_USUARIO", {{"NOME"}, {{"Ana"}}});
    TdmConexaoServer server(nullptr, &conexao, &sessao);
    TClientDataSet cds;
    cds.SetProvider(server.dspConsulta);
    cds.CommandText =
        "select NOME from GER_USUARIO where USUARIO = (select max(USUARIO) from GER_USUARIO where GRUPO = :GRUPO)";
    cds.Params().CreateParam(ftInteger, "GRUPO")->SetAsInteger(10);
    cds.Open();
    EXPECT_EQ(cds.FieldByName("NOME")->AsString(), "Ana");
    ASSERT_EQ(conexao.RecordedStatements().size(), 1);
    const TRecordedStatement r = conexao.RecordedStatements().first();
    EXPECT_TRUE(r.Text.contains("GRUPO = /*GRUPO*/'10')")) << r.Text.toStdString();
    EXPECT_FALSE(r.Text.contains(":GRUPO"));
    EXPECT_TRUE(r.Values.isEmpty());

    // Reopening with 20 rewrites from the original text again, so 10 leaves no trace.
    cds.Close();
    cds.Params().ParamByName("GRUPO")->SetAsInteger(20);
    cds.Open();
    EXPECT_TRUE(conexao.RecordedStatements().last().Text.contains("/*GRUPO*/'20')"));
    EXPECT_FALSE(conexao.RecordedStatements().last().Text.contains("'10'"));
}
