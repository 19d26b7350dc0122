#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include "components/cx_grid_chart_view.h"
#include "connection/dm_conexao_server.h"
#include "connection/conexao_server_client.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "tests/components/grid_fixture.h"
#include "tests/support/sql_connection_test.h"

using namespace gridtest;

namespace {

// The grid on the remote road while alive: a server module over the given connection, reached through the
// in-process proxy.
struct EstradaRemota {
    static cnx::TValoresSessaoConexao Sessao() {
        cnx::TValoresSessaoConexao s;
        s.vBancoDados = "INTERBASE";
        return s;
    }
    EstradaRemota(TcxDBGridZubo* g, dal::TSQLConnection* c)
        : grid(g), servidor(nullptr, c, &sessao), transporte(&servidor), proxy(&transporte) {
        grid->Tecnologia = "DATASNAP";
        grid->RemoteServer = &servidor;
        grid->fConexaoSC = &proxy;
    }
    ~EstradaRemota() {
        grid->RemoteServer = nullptr;
        grid->fConexaoSC = nullptr;
    }
    TcxDBGridZubo* grid;
    cnx::TValoresSessaoConexao sessao = Sessao();
    cnx::TdmConexaoServer servidor;
    cnx::TDBXConnectionEmProcesso transporte;
    cnx::TdmConexaoServerClient proxy;
};

// A form "frmConsulta" holding a grid with two table views (tabs) over one data set, on a database with
// the schema; user 7.
class GridConfigTest : public testsupport::SqlConnectionTest {
protected:
    void SetUp() override {
        SqlConnectionTest::SetUp();
        conn->ExecuteDirect("delete from GER_GRID_USUARIO");
        form.setObjectName("frmConsulta");
        fonte.SetDataSet(Dados(&owner, {{"ITEM", dal::ftInteger}, {"NOME", dal::ftString, 30}, {"PRECO", dal::ftFloat}},
                               {{1, "filtro", 10.0}, {2, "vela", 4.5}}));
        grid = new TcxDBGridZubo(&form, "grdItens");
        grid->Usuario = 7;
        grid->SQLConnection = conn.get();
        grid->AfterRestore = [this](TcxDBGridZubo*) { ++restauracoes; };
        tvItens = Vista("tvItens");
        tvResumo = Vista("tvResumo");
        grid->AddLevel(tvItens, "Itens");
        grid->AddLevel(tvResumo, "Resumo");
        grid->SetDetailTabsPosition(dtpTop);
        form.resize(500, 300);
        grid->resize(500, 300);
    }
    TcxGridDBTableView* Vista(const QString& nome) {
        auto* v = new TcxGridDBTableView(nullptr, nome);
        v->CreateColumn("colItem", "ITEM", "Item");
        v->CreateColumn("colNome", "NOME", "Nome");
        v->CreateColumn("colPreco", "PRECO", "Preço");
        v->SetDataSource(&fonte);
        return v;
    }
    int Linhas(const QString& onde = "1 = 1") {
        dal::TSQLDataSet q;
        q.SetSQLConnection(conn.get());
        q.SetCommandText("select count(*) from GER_GRID_USUARIO where " + onde);
        q.Open();
        return q.Fields()[0]->AsInteger();
    }
    QString Descricao(int contador) {
        dal::TSQLDataSet q;
        q.SetSQLConnection(conn.get());
        q.SetCommandText("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = " + QString::number(contador));
        q.Open();
        return q.IsEmpty() ? QString() : q.Fields()[0]->AsString();
    }
    void Grava(const QByteArray& configuracao, const QString& grade = "TVITENS", int contador = 0) {
        dal::TSQLDataSet q;
        q.SetSQLConnection(conn.get());
        q.SetCommandText("insert into GER_GRID_USUARIO (USUARIO, NOME_UNIT, NOME_GRID, CONTADOR, CONFIGURACAO) "
                         "values (7, 'FRMCONSULTA', :G, :C, :CFG)");
        q.ParamByName("G")->SetAsString(grade);
        q.ParamByName("C")->SetAsInteger(contador);
        q.ParamByName("CFG")->DataType = dal::ftBlob;
        q.ParamByName("CFG")->SetValue(configuracao);
        q.ExecSQL();
    }

    // The database refuses new configurations of counter 99 (a trigger), until LiberaContador99.
    void RecusaContador99() {
        conn->Close();
        db_->isql("create exception EX_GRADE 'recusada';\n"
                  "set term ^ ;\n"
                  "create trigger TR_GRADE_TESTE for GER_GRID_USUARIO before insert as begin\n"
                  "  if (new.CONTADOR = 99) then exception EX_GRADE;\n"
                  "end^\n"
                  "set term ; ^\n");
        conn->Open();
    }
    void LiberaContador99() {
        conn->Close();
        db_->isql("drop trigger TR_GRADE_TESTE;\ndrop exception EX_GRADE;\n");
    }

    QObject owner;
    TDataSource fonte;
    QWidget form;
    TcxDBGridZubo* grid;
    TcxGridDBTableView *tvItens, *tvResumo;
    int restauracoes = 0;
    ui::ScriptedDialogsGuard dialogs;
};

TEST_F(GridConfigTest, SavedDefaultIsRestoredAtFirstPaintingOfEachViewOnce) {
    // Without a stored default the design layout stays, and the restore still reports success.
    grid->RestauraConfig = false;
    EXPECT_TRUE(grid->RestauraPadraoGrid());
    EXPECT_EQ(restauracoes, 1);
    EXPECT_TRUE(tvItens->ColumnByName("colPreco")->Visible);

    // The user's layout: price hidden, name wider, title and line colours.
    tvItens->ColumnByName("colPreco")->Visible = false;
    tvItens->ColumnByName("colNome")->Width = 180;
    tvItens->ColumnsChanged();
    grid->cxEstiloTitulo->SetColor(clSkyBlue);
    grid->cxEstiloLinha->SetColor(clCream);
    ASSERT_TRUE(grid->GravaPadraoGrid(false));
    ASSERT_TRUE(grid->GravaPadraoGrid(false));  // saved again: still one row
    EXPECT_EQ(Linhas("USUARIO = 7 and NOME_UNIT = 'FRMCONSULTA' and NOME_GRID = 'TVITENS' and CONTADOR = 0"), 1);
    EXPECT_EQ(Descricao(0), "CONFIGURAÇÃO PADRÃO");

    // A fresh form of the same user: the first painting of each view restores its default once.
    QWidget outro;
    outro.setObjectName("frmConsulta");
    auto* g2 = new TcxDBGridZubo(&outro, "grdItens");
    g2->Usuario = 7;
    g2->SQLConnection = conn.get();
    int vezes = 0;
    g2->AfterRestore = [&](TcxDBGridZubo*) { ++vezes; };
    TcxGridDBTableView* v1 = Vista("tvItens");
    TcxGridDBTableView* v2 = Vista("tvResumo");
    g2->AddLevel(v1, "Itens");
    g2->AddLevel(v2, "Resumo");
    g2->SetDetailTabsPosition(dtpTop);
    outro.resize(400, 300);
    g2->resize(400, 300);
    outro.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&outro));
    QTRY_COMPARE(vezes, 1);
    EXPECT_FALSE(v1->ColumnByName("colPreco")->Visible);
    EXPECT_EQ(v1->ColumnByName("colNome")->Width, 180);
    EXPECT_EQ(g2->cxEstiloTitulo->Color(), clSkyBlue);
    EXPECT_EQ(g2->cxEstiloLinha->Color(), clCream);
    EXPECT_EQ(g2->sPvListaAbasCriadas, QStringList({"<tvItens>"}));
    EXPECT_TRUE(g2->sPvConfiguracoes.startsWith("<INICIO-tvItens>{"));

    g2->SetActiveLevel(1);
    QTRY_COMPARE(vezes, 2);
    EXPECT_TRUE(v2->ColumnByName("colPreco")->Visible);  // no stored default for this view
    g2->SetActiveLevel(0);
    v1->Site()->viewport()->repaint();
    QTest::qWait(20);
    EXPECT_EQ(vezes, 2);  // back to the first view: not restored again

    // Clearing goes back to the design layout and the default colours; the stored row stays.
    g2->LimpaConfiguracao();
    EXPECT_TRUE(v1->ColumnByName("colPreco")->Visible);
    EXPECT_EQ(v1->ColumnByName("colNome")->Width, 64);
    EXPECT_EQ(g2->cxEstiloTitulo->Color(), clDefault);
    EXPECT_EQ(Linhas(), 1);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GridConfigTest, CountersAboveZeroAndUpdateOnly) {
    grid->RestauraConfig = false;
    grid->Contador = 2;
    EXPECT_TRUE(grid->GravaPadraoGrid(true));  // nothing to update yet
    EXPECT_EQ(Linhas(), 0);
    ASSERT_TRUE(grid->GravaPadraoGrid(false));
    EXPECT_EQ(Descricao(2), "TVITENS");
    tvItens->ColumnByName("colItem")->Visible = false;
    tvItens->ColumnsChanged();
    ASSERT_TRUE(grid->GravaPadraoGrid(true));
    tvItens->ColumnByName("colItem")->Visible = true;
    tvItens->ColumnsChanged();
    ASSERT_TRUE(grid->RestauraPadraoGrid());
    EXPECT_FALSE(tvItens->ColumnByName("colItem")->Visible);
    grid->Idioma = 2;
    grid->Contador = 0;
    ASSERT_TRUE(grid->GravaPadraoGrid(false));
    EXPECT_EQ(Descricao(0), "CONFIGURACIÓN PATRÓN");
}

TEST_F(GridConfigTest, StoredRowsWithoutColoursOrUnreadableAreHandled) {
    grid->RestauraConfig = false;
    // Layout only: the view is restored, the styles stay at clDefault.
    tvItens->ColumnByName("colItem")->Visible = false;
    const QByteArray layout = tvItens->StoreToStream();
    tvItens->ColumnByName("colItem")->Visible = true;
    tvItens->ColumnsChanged();
    grid->cxEstiloTitulo->SetColor(clRed);
    Grava(layout);
    ASSERT_TRUE(grid->RestauraPadraoGrid());
    EXPECT_FALSE(tvItens->ColumnByName("colItem")->Visible);
    EXPECT_EQ(grid->cxEstiloTitulo->Color(), clDefault);
    EXPECT_TRUE(tvItens->ColumnByName("colNome")->Visible);

    // Colours only, a missing legend tag reads as 0.
    conn->ExecuteDirect("delete from GER_GRID_USUARIO");
    Grava("<CONFIGURACAO>\r\n<COR-BKG-GRUPO>clRed</COR-BKG-GRUPO>\r\n</CONFIGURACAO>\r\n");
    grid->cxEstiloGraficoLegenda->SetTag(4);
    ASSERT_TRUE(grid->RestauraPadraoGrid());
    EXPECT_EQ(grid->cxEstiloGrupo->Color(), clRed);
    EXPECT_EQ(grid->cxEstiloGraficoLegenda->Tag(), 0);
    EXPECT_FALSE(tvItens->ColumnByName("colItem")->Visible);  // no layout: the view is left as it is

    // An unreadable row: the error dialog, result false, the view unchanged, AfterRestore still fired.
    conn->ExecuteDirect("delete from GER_GRID_USUARIO");
    Grava("{quebrado<CONFIGURACAO>\r\n<COR-BKG-GRUPO>clBlue</COR-BKG-GRUPO>\r\n</CONFIGURACAO>\r\n");
    const int antes = restauracoes;
    EXPECT_FALSE(grid->RestauraPadraoGrid());
    EXPECT_EQ(restauracoes, antes + 1);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Erro ao restaurar as configurações da grade!\n"));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_EQ(grid->cxEstiloGrupo->Color(), clRed);
    EXPECT_TRUE(tvItens->ColumnByName("colNome")->Visible);
}

TEST_F(GridConfigTest, WithoutAConnectionNothingIsReadOrWritten) {
    grid->RestauraConfig = false;
    grid->SQLConnection = nullptr;
    EXPECT_FALSE(grid->RestauraPadraoGrid());
    EXPECT_FALSE(grid->GravaPadraoGrid(false));
    conn->Close();
    grid->SQLConnection = conn.get();
    EXPECT_FALSE(grid->RestauraPadraoGrid());  // not connected: no query
    conn->Open();
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GridConfigTest, FailedInsertKeepsTheConfigurationThatWasStored) {
    grid->RestauraConfig = false;
    Grava("antiga", "TVITENS", 99);
    // The database refuses new rows of counter 99: the delete before the insert must be undone.
    RecusaContador99();
    grid->Contador = 99;
    EXPECT_FALSE(grid->GravaPadraoGrid(false));
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Erro ao gravar as configurações da grade!\n"));
    EXPECT_EQ(Linhas("CONTADOR = 99"), 1);
    LiberaContador99();
}

// The remote road replaces the configuration in one transaction of the server too: a refused insert keeps
// the configuration that was stored.
TEST_F(GridConfigTest, RemoteRoadKeepsTheStoredConfigurationWhenTheInsertIsRefused) {
    grid->RestauraConfig = false;
    Grava("antiga", "TVITENS", 99);
    RecusaContador99();
    {
        const EstradaRemota remota(grid, conn.get());
        grid->Contador = 99;
        EXPECT_FALSE(grid->GravaPadraoGrid(false));
        EXPECT_FALSE(conn->InTransaction());
    }
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Erro ao gravar as configurações da grade!\n"));
    EXPECT_EQ(Linhas("CONTADOR = 99"), 1);
    EXPECT_EQ(Descricao(99), "");
    LiberaContador99();
}

TEST_F(GridConfigTest, RemoteRoadReadsAndWritesThroughTheServerModule) {
    grid->RestauraConfig = false;
    const EstradaRemota remota(grid, conn.get());
    tvItens->ColumnByName("colNome")->Width = 150;
    tvItens->ColumnsChanged();
    ASSERT_TRUE(grid->GravaPadraoGrid(false));
    ASSERT_TRUE(grid->GravaPadraoGrid(false));
    EXPECT_EQ(Linhas("NOME_GRID = 'TVITENS'"), 1);
    tvItens->ColumnByName("colNome")->Width = 90;
    tvItens->ColumnsChanged();
    ASSERT_TRUE(grid->RestauraPadraoGrid());
    EXPECT_EQ(tvItens->ColumnByName("colNome")->Width, 150);
    EXPECT_TRUE(dialogs->shown().empty());
}

} // namespace
