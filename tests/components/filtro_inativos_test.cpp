/*
 * Checks how a selection form (VerificaColunaInativo) and a key edit (FiltraInativos) rewrite a
 * SELECT so it hides inactive rows. For menu 501, each FROM-list table whose catalogue lists
 * INATIVO_CONSULTAS gets a coalesce condition, and the command comes back upper-cased. For other
 * menus it comes back untouched. The first suite runs every case over a direct connection and over
 * DataSnap. The second records the statements sent on a connection with canned results: the
 * GER_MENU query, then one catalogue query per table, phrased by driver kind.
 */
#include "components/edit_sel_registro.h"
#include "components/filtro_inativos.h"
#include "components/frm_find_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_dataset.h"
#include "tests/components/picker_fixture.h"

using namespace pickertest;

namespace {

// TST_COR holds INATIVO_CONSULTAS from its creation; the suite adds it to TST_LOJA; TST_UF has none.
class FiltroInativosTest : public PickerTest, public ::testing::WithParamInterface<bool> {
public:
    // Runs once for both parameter values, after the base suite has built the schema, so TST_LOJA
    // holds the column in every case; the commit makes the new column visible to the catalogue
    // queries.
    static void SetUpTestSuite() {
        PickerTest::SetUpTestSuite();
        db_->isql("alter table TST_LOJA add INATIVO_CONSULTAS varchar(1);\ncommit;\n");
    }

protected:
    void SetUp() override {
        PickerTest::SetUp();
        if (GetParam()) UsaDataSnap();
        form = std::make_unique<TfrmFindRegistro>();
        form->Tecnologia = GetParam() ? "DATASNAP" : "CLIENTSERVER";
        form->sdsBuscaInativo->SetSQLConnection(conn.get());
        if (GetParam()) form->cdsBuscaInativo->SetProvider(servidor->FindProvider("dspBuscaInativo"));
        edit = std::make_unique<TEditSelRegistro>();
        edit->Connection = conn.get();
    }
    void TearDown() override {
        // Both components are destroyed before the base teardown runs, so neither outlives the
        // connection they were given.
        edit.reset();
        form.reset();
        PickerTest::TearDown();
    }
    std::unique_ptr<TfrmFindRegistro> form;
    std::unique_ptr<TEditSelRegistro> edit;
};

// In most cases the edit's text equals the form's; where it differs it is only a space after "( "
// before a later condition, or, in the UNION case, the edit's lack of the second condition.
struct CasoFiltro {
    const char* comando;
    const char* selecao; // VerificaColunaInativo
    const char* edicao;  // FiltraInativos; null: as the selection form
};

TEST_P(FiltroInativosTest, MaintenanceScreensGetTheConditionOfEveryTableHoldingTheColumn) {
    // Example: in "select * from TST_UF u, TST_LOJA l where ..." only TST_LOJA has the column, so
    // only "L" gets a condition, joined to the existing WHERE by " AND ("; a table without alias
    // is qualified by its own name; GROUP BY and ORDER BY stay after the inserted conditions;
    // TST_UF alone is only upper-cased.
    const CasoFiltro casos[] = {
        {"select COR, DES_COR from TST_COR",
         "SELECT COR, DES_COR FROM TST_COR WHERE (coalesce(TST_COR.INATIVO_CONSULTAS,'N') <> 'S') ", nullptr},
        {"select a.COR, b.NOME from TST_COR a, TST_LOJA b where a.COR = b.REVENDA order by 1",
         "SELECT A.COR, B.NOME FROM TST_COR A, TST_LOJA B WHERE A.COR = B.REVENDA  AND ( "
         "coalesce(A.INATIVO_CONSULTAS,'N') <> 'S')  AND (coalesce(B.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1",
         "SELECT A.COR, B.NOME FROM TST_COR A, TST_LOJA B WHERE A.COR = B.REVENDA  AND ( "
         "coalesce(A.INATIVO_CONSULTAS,'N') <> 'S')  AND ( coalesce(B.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1"},
        {"select COR, count(*) from TST_COR c group by COR",
         "SELECT COR, COUNT(*) FROM TST_COR C WHERE (coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') GROUP BY COR", nullptr},
        {"select a.COR from TST_COR a where a.COR > 1 group by a.COR order by 1",
         "SELECT A.COR FROM TST_COR A WHERE A.COR > 1  AND ( coalesce(A.INATIVO_CONSULTAS,'N') <> 'S') GROUP BY A.COR "
         "ORDER BY 1",
         nullptr},
        {"select * from TST_UF u, TST_LOJA l where u.NOME = 'sp'",
         "SELECT * FROM TST_UF U, TST_LOJA L WHERE U.NOME = 'SP' AND ( coalesce(L.INATIVO_CONSULTAS,'N') <> 'S') ",
         nullptr},
        {"select * from TST_COR, TST_LOJA order by 1",
         "SELECT * FROM TST_COR, TST_LOJA WHERE (coalesce(TST_COR.INATIVO_CONSULTAS,'N') <> 'S')  AND "
         "(coalesce(TST_LOJA.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1",
         "SELECT * FROM TST_COR, TST_LOJA WHERE (coalesce(TST_COR.INATIVO_CONSULTAS,'N') <> 'S')  AND ( "
         "coalesce(TST_LOJA.INATIVO_CONSULTAS,'N') <> 'S') ORDER BY 1"},
        {"select UF, NOME from TST_UF order by NOME", "SELECT UF, NOME FROM TST_UF ORDER BY NOME", nullptr},
        // A UNION: the reading expects "table alias" items, so the first select's alias runs up to the comma;
        // only the selection form skips to the FROM of the second select.
        {"select COR from TST_COR union select REVENDA from TST_LOJA l, TST_UF u where l.NOME = u.NOME",
         "SELECT COR FROM TST_COR UNION SELECT REVENDA FROM TST_LOJA L, TST_UF U WHERE L.NOME = U.NOME AND ( "
         "coalesce(UNION SELECT REVENDA FROM TST_LOJA L.INATIVO_CONSULTAS,'N') <> 'S')  AND "
         "(coalesce(L.INATIVO_CONSULTAS,'N') <> 'S') ",
         "SELECT COR FROM TST_COR UNION SELECT REVENDA FROM TST_LOJA L, TST_UF U WHERE L.NOME = U.NOME AND ( "
         "coalesce(UNION SELECT REVENDA FROM TST_LOJA L.INATIVO_CONSULTAS,'N') <> 'S') "},
    };
    // Every case below depends on the current menu being 501; the next test shows that other menus
    // leave the command alone.
    iPbMenuAtual = 501;
    for (const CasoFiltro& c : casos) {
        SCOPED_TRACE(c.comando);
        EXPECT_EQ(form->VerificaColunaInativo(c.comando), QString(c.selecao));
        // A null edicao means the edit must return exactly the selection form's text.
        EXPECT_EQ(edit->FiltraInativos(c.comando), QString(c.edicao ? c.edicao : c.selecao));
    }
}

// The command keeps its mixed case ("Des_Cor", 'a%'), so equality here also shows that these menus
// skip even the upper-casing the filter applies.
TEST_P(FiltroInativosTest, OtherScreensKeepTheCommandAsItIs) {
    const QString comando = "select c.COR, c.Des_Cor from TST_COR c where c.DES_COR like 'a%'";
    for (int menu : {0, 502, 999}) {
        SCOPED_TRACE(menu);
        iPbMenuAtual = menu;
        EXPECT_EQ(form->VerificaColunaInativo(comando), comando);
        EXPECT_EQ(edit->FiltraInativos(comando), comando);
    }
    // Only the form is checked under "MOBILE": it returns the command unchanged even for menu 501.
    form->Tecnologia = "MOBILE";
    iPbMenuAtual = 501;
    EXPECT_EQ(form->VerificaColunaInativo(comando), comando);
}

// The parameter false names the instance "Direta" and true names it "DataSnap".
INSTANTIATE_TEST_SUITE_P(Vias, FiltroInativosTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "DataSnap" : "Direta"; });

// --- the catalogue texts of the kinds that cannot run here -------------------------------------------------

class FiltroCatalogoTest : public PickerTest {
protected:
    void SetUp() override {
        PickerTest::SetUp();
        // Recording keeps each statement text. Each canned result answers statements containing
        // its key text, so "'TST_COR'" matches only the catalogue query for TST_COR; TST_UF's
        // query returns no column. The quote in User_Name checks that it is doubled as owner
        // 'o''dono'.
        gravacao.SetRecording(true);
        gravacao.Params << "User_Name=o'dono";
        gravacao.AddCannedResult("GER_MENU", {{"TIPO_TELA"}, {{"M"}}});
        gravacao.AddCannedResult("'TST_COR'", {{"NOME_CAMPO"}, {{"INATIVO_CONSULTAS"}}});
        gravacao.Open();
        iPbMenuAtual = 501;
    }
    // Clearing after reading makes each loop iteration see only the statements it caused.
    QStringList Gravados() {
        QStringList out;
        for (const dal::TRecordedStatement& s : gravacao.RecordedStatements())
            out << s.Text;
        gravacao.ClearRecorded();
        return out;
    }
    dal::TSQLConnection gravacao;
};

// One GER_MENU query comes first, then one catalogue query per table in FROM order (TST_COR, then
// TST_UF); only C gets a condition. For DB2 no catalogue query is recorded and the result is just
// the upper-cased command.
TEST_F(FiltroCatalogoTest, OracleAndSQLServerQueriesQuoteTheirNamesAndDB2AddsNothing) {
    const QString comando = "select c.COR from TST_COR c, TST_UF u";
    const QString menu = " select TIPO_TELA  from GER_MENU   where MENU = 501";
    const QString oracle = " select column_name nome_campo    from all_tab_columns   where table_name =   '%1'   and "
                           "owner = 'o''dono'   and column_name = 'INATIVO_CONSULTAS'";
    const QString sqlServer = " select column_name nome_campo   from INFORMATION_SCHEMA.COLUMNS   where table_name = "
                              "'%1'   and table_schema = 'dbo'    and column_name = 'INATIVO_CONSULTAS'";
    const QString filtrado = "SELECT C.COR FROM TST_COR C, TST_UF U WHERE (coalesce(C.INATIVO_CONSULTAS,'N') <> 'S') ";
    struct Caso {
        const char* driver;
        QString consulta; // empty: no catalogue query
    };
    const Caso casos[] = {
        {"DevartOracle", oracle}, {"MSSQL", sqlServer}, {"DevartSQLServer", sqlServer}, {"DB2", QString()}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.driver);
        gravacao.DriverName = c.driver;
        TfrmFindRegistro form;
        form.sdsBuscaInativo->SetSQLConnection(&gravacao);
        const QString resultado = form.VerificaColunaInativo(comando);
        const QStringList esperado = c.consulta.isEmpty()
                                         ? QStringList{menu}
                                         : QStringList{menu, c.consulta.arg("TST_COR"), c.consulta.arg("TST_UF")};
        EXPECT_EQ(Gravados(), esperado);
        EXPECT_EQ(resultado, c.consulta.isEmpty() ? comando.toUpper() : filtrado);
    }
    // The key edit names the kind by the session's names.
    for (const auto& [banco, consulta] : {std::pair{"ORACLE", oracle}, std::pair{"SQLSERVER", sqlServer}}) {
        SCOPED_TRACE(banco);
        TEditSelRegistro edit;
        edit.Connection = &gravacao;
        edit.BancoDados = banco;
        // Reset before every call; with it at 0 each iteration's recording starts again with the
        // GER_MENU query.
        cnx::UltimoMenuTipoTela = 0;
        EXPECT_EQ(edit.FiltraInativos(comando), filtrado);
        EXPECT_EQ(Gravados(), (QStringList{menu, consulta.arg("TST_COR"), consulta.arg("TST_UF")}));
    }
}

// The table name X'Y reaches the catalogue query with its quote doubled; the two recorded
// statements are the menu query and this single table's query.
TEST_F(FiltroCatalogoTest, TableNamesReachTheCatalogueQuoted) {
    gravacao.DriverName = "MSSQL";
    TfrmFindRegistro form;
    form.sdsBuscaInativo->SetSQLConnection(&gravacao);
    form.VerificaColunaInativo("select * from X'Y");
    const QStringList gravados = Gravados();
    ASSERT_EQ(gravados.size(), 2);
    EXPECT_TRUE(gravados[1].contains("where table_name = 'X''Y'")) << gravados[1].toStdString();
}

} // namespace
