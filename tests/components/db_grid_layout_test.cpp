// The data grid's saved column layouts in GER_USUARIO_GRID, on the direct and the remote road.

#include <QDialog>
#include <QMdiArea>

#include "connection/conexao_server_client.h"
#include "connection/dm_conexao_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_dataset.h"
#include "tests/components/db_grid_fixture.h"
#include "tests/support/sql_connection_test.h"

using namespace gridtest;

namespace {

// One stored layout row. Each column is a `QVariant`, so a default `QVariant` stores null in it.
struct Linha {
    QString campo;
    QVariant posicao, largura, fixo, titulo;
};

// User 7's grid "grdItens" of "frmTeste" over ITEM, NOME, PRECO, with its layout rows in the database.
class GradeLayoutTest : public testsupport::SqlConnectionTest {
protected:
    // The table is emptied so that rows from earlier tests cannot shape this grid. The fields
    // ITEM, NOME and PRECO, in that order, are the layout a grid shows when no stored rows apply.
    void SetUp() override {
        SqlConnectionTest::SetUp();
        conn->ExecuteDirect("delete from GER_USUARIO_GRID");
        tela.fonte.SetDataSet(Dados(&owner, {{"ITEM", dal::ftInteger}, {"NOME", dal::ftString, 30}, {"PRECO", dal::ftFloat}},
                                    {{1, "filtro", 10.0}, {2, "vela", 4.5}}));
        tela.grid->Usuario = 7;
        tela.grid->SQLConnection = conn.get();
    }
    // Unit and grid names default to upper case, matching the upper-cased names the grid itself
    // uses in its statements.
    void Grava(const QList<Linha>& linhas, const QString& unit = "FRMTESTE", const QString& grade = "GRDITENS",
               int usuario = 7) {
        for (const Linha& l : linhas) {
            dal::TSQLDataSet q;
            q.SetSQLConnection(conn.get());
            q.SetCommandText("insert into GER_USUARIO_GRID (USUARIO, NOME_UNIT, NOME_GRID, NOME_CAMPO, POSICAO, LARGURA, "
                             "FIXO, TITULO_CAMPO) values (:U, :F, :G, :C, :P, :L, :X, :T)");
            q.ParamByName("U")->SetAsInteger(usuario);
            q.ParamByName("F")->SetAsString(unit);
            q.ParamByName("G")->SetAsString(grade);
            q.ParamByName("C")->SetAsString(l.campo);
            // Each parameter gets its type before its value, so a null `QVariant`, which carries
            // no type of its own, still binds as integer or string.
            for (auto [nome, valor, tipo] : {std::tuple{"P", l.posicao, dal::ftInteger}, {"L", l.largura, dal::ftInteger},
                                             {"X", l.fixo, dal::ftString}, {"T", l.titulo, dal::ftString}}) {
                q.ParamByName(nome)->DataType = tipo;
                q.ParamByName(nome)->SetValue(valor);
            }
            q.ExecSQL();
        }
    }
    // The stored rows as "CAMPO|POSICAO|LARGURA|FIXO|TITULO", by position.
    QStringList Lidas(const QString& onde = "USUARIO = 7 and NOME_UNIT = 'FRMTESTE' and NOME_GRID = 'GRDITENS'") {
        dal::TSQLDataSet q;
        q.SetSQLConnection(conn.get());
        q.SetCommandText("select NOME_CAMPO, POSICAO, LARGURA, FIXO, TITULO_CAMPO from GER_USUARIO_GRID where " + onde +
                         " order by POSICAO, NOME_CAMPO");
        q.Open();
        QStringList out;
        for (; !q.Eof(); q.Next()) {
            QStringList l;
            for (int i = 0; i < q.FieldCount(); ++i) l << q.Fields()[i]->AsString();
            out << l.join("|");
        }
        return out;
    }
    int Linhas(const QString& onde) {
        dal::TSQLDataSet q;
        q.SetSQLConnection(conn.get());
        q.SetCommandText("select count(*) from GER_USUARIO_GRID where " + onde);
        q.Open();
        return q.Fields()[0]->AsInteger();
    }
    // The remote road: the in-process server module reached through the proxy.
    struct Remoto {
        cnx::TValoresSessaoConexao sessao;
        std::unique_ptr<cnx::TdmConexaoServer> servidor;
        std::unique_ptr<cnx::TDBXConnectionEmProcesso> transporte;
        std::unique_ptr<cnx::TdmConexaoServerClient> proxy;
    };
    void UsaRemoto(Remoto& r) {
        r.sessao.vBancoDados = "INTERBASE";
        r.servidor = std::make_unique<cnx::TdmConexaoServer>(nullptr, conn.get(), &r.sessao);
        r.transporte = std::make_unique<cnx::TDBXConnectionEmProcesso>(r.servidor.get());
        r.proxy = std::make_unique<cnx::TdmConexaoServerClient>(r.transporte.get());
        tela.grid->Tecnologia = "DATASNAP";
        tela.grid->RemoteServer = r.servidor.get();
        tela.grid->ConexaoServerClient = r.proxy.get();
        // With the grid's direct connection cleared, it can reach the table only through the
        // proxy; the server module still uses `conn`.
        tela.grid->SQLConnection = nullptr;
    }

    QObject owner;
    GradeNaTela tela;
    ui::ScriptedDialogsGuard dialogs;
};

TEST_F(GradeLayoutTest, StoredRowsGiveTitlesWidthsPositionsAndFixedColumns) {
    struct Caso {
        const char* nome;
        QList<Linha> linhas;
        QStringList campos, titulos;
        QList<int> larguras;
        int fixas;
    };
    const QVariant nulo;
    // `FixedCols` is one more than the number of columns stored with FIXO "S": one gives 2, two
    // give 3, none gives 1. A blank title falls back to the field name, and a null or negative
    // width keeps 100. A null or out-of-range position leaves the field in its place after the
    // positioned PRECO.
    const QList<Caso> casos = {
        {"complete layout; a row naming an absent field is ignored",
         {{"NOME", 0, 150, "S", "Descrição"}, {"ITEM", 1, 60, "N", "  "}, {"PRECO", 2, 80, "N", "Preço R$"},
          {"SUMIU", 0, 90, "S", "x"}},
         {"NOME", "ITEM", "PRECO"}, {"Descrição", "ITEM", "Preço R$"}, {150, 60, 80}, 2},
        {"rows come back in any order: placed by position",
         {{"ITEM", 2, 40, "N", nulo}, {"PRECO", 0, 50, "S", nulo}, {"NOME", 1, 60, "S", nulo}},
         {"PRECO", "NOME", "ITEM"}, {"PRECO", "NOME", "ITEM"}, {50, 60, 40}, 3},
        {"null or negative width, position outside, FIXO null: that part is kept",
         {{"ITEM", nulo, nulo, nulo, nulo}, {"NOME", 7, -5, nulo, "Nome"}, {"PRECO", 0, 70, "N", nulo}},
         {"PRECO", "ITEM", "NOME"}, {"PRECO", "ITEM", "Nome"}, {70, 100, 100}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        conn->ExecuteDirect("delete from GER_USUARIO_GRID");
        Grava(c.linhas);
        // Each case uses a new grid over the fixture's data set, so no layout from an earlier case
        // carries over.
        GradeNaTela t;
        t.fonte.SetDataSet(tela.fonte.DataSet());
        t.grid->Usuario = 7;
        t.grid->SQLConnection = conn.get();
        t.grid->LeEstado();
        EXPECT_EQ(t.Campos(), c.campos);
        EXPECT_EQ(t.Titulos(), c.titulos);
        EXPECT_EQ(t.Larguras(), c.larguras);
        EXPECT_EQ(t.grid->FixedCols(), c.fixas);
        EXPECT_TRUE(t.grid->estado_gravado);
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GradeLayoutTest, LayoutIsReadAtTheFirstDrawingOnceAndSavedAfterEveryMouseAction) {
    Grava({{"PRECO", 0, 90, "S", "Preço"}, {"ITEM", 1, 50, "N", "Código"}, {"NOME", 2, 120, "N", QVariant()}});
    tela.Mostra();
    // Showing the form triggers the read at the first drawing, and `QTRY_VERIFY` waits for it.
    QTRY_VERIFY(tela.grid->estado_gravado);
    EXPECT_EQ(tela.Campos(), QStringList({"PRECO", "ITEM", "NOME"}));
    EXPECT_EQ(tela.grid->FixedCols(), 2);

    // A click on a title sorts (the mark stays off the stored title) and saves; a title holding a quote too.
    tela.grid->SetColumnTitle(2, "Nome d'água");
    tela.grid->SetColumnWidth(2, 140);
    // The sort mark "[*]" is added to the shown title only; the saved row keeps "Código", along
    // with the new width 140 and the title holding a quote.
    tela.ClicaTitulo(1);
    EXPECT_EQ(tela.grid->ColumnTitle(1), "Código[*]");
    EXPECT_EQ(Lidas(), QStringList({"PRECO|0|90|S|Preço", "ITEM|1|50|N|Código", "NOME|2|140|N|Nome d'água"}));
    // With 3 fixed columns, two data columns are frozen, so the cell click saves ITEM with FIXO
    // "S" as well.
    tela.grid->SetFixedCols(3);
    tela.ClicaCelula(0, 2);
    EXPECT_EQ(Lidas(), QStringList({"PRECO|0|90|S|Preço", "ITEM|1|50|S|Código", "NOME|2|140|N|Nome d'água"}));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GradeLayoutTest, ShiftRRemovesTheLayoutOfThisGridOnly) {
    const QList<Linha> linhas = {{"ITEM", 0, 50, "N", "Código"}};
    Grava(linhas);
    Grava(linhas, "FRMTESTE", "GRDOUTRA");
    Grava(linhas, "FRMOUTRO", "GRDITENS");
    Grava(linhas, "FRMTESTE", "GRDITENS", 8);
    // Saving is switched off, yet Shift+R still deletes the stored layout.
    tela.grid->GravarEstado = false;
    tela.Mostra();
    tela.grid->setFocus();
    QTest::keyClick(tela.grid, Qt::Key_R, Qt::ShiftModifier);
    // Of the four stored layouts, only user 7's GRDITENS on FRMTESTE is removed, so 3 rows remain.
    EXPECT_EQ(Linhas("1 = 1"), 3);
    EXPECT_EQ(Linhas("USUARIO = 7 and NOME_UNIT = 'FRMTESTE' and NOME_GRID = 'GRDITENS'"), 0);
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GradeLayoutTest, StatementTextsOnARecordingConnection) {
    dal::TSQLConnection gravador;
    gravador.DriverName = "Firebird";
    gravador.SetRecording(true);
    gravador.Open();
    tela.grid->SQLConnection = &gravador;
    tela.grid->NomeFormPai = "frmCad'X";
    tela.grid->SetFixedCols(2);
    tela.grid->SetColumnTitle(1, "Nome[*]");
    tela.grid->LeEstado();
    tela.grid->GravaEstado();
    tela.grid->ApagaEstado();
    QStringList textos;
    // Savepoint statements are left out so that only the layout statements are compared.
    for (const dal::TRecordedStatement& s : gravador.RecordedStatements())
        if (!s.Text.startsWith("SAVEPOINT") && !s.Text.startsWith("RELEASE")) textos << s.Text;
    const QString insere = "INSERT INTO GER_USUARIO_GRID  (USUARIO, NOME_UNIT, NOME_GRID,   NOME_CAMPO, POSICAO, LARGURA, "
                           "FIXO, TITULO_CAMPO)  VALUES (";
    const QString apaga = "DELETE FROM GER_USUARIO_GRID WHERE USUARIO = 7 AND NOME_UNIT = 'FRMCAD''X' AND NOME_GRID = "
                          "'GRDITENS'";
    // The form name is upper-cased and its quote doubled. The save deletes the layout before
    // inserting every column. With 2 fixed columns ITEM gets 'S', and "Nome[*]" is stored as
    // 'Nome'. The last DELETE comes from `ApagaEstado`.
    EXPECT_EQ(textos, QStringList({
                          "SELECT * FROM GER_USUARIO_GRID WHERE USUARIO = 7 AND NOME_UNIT = 'FRMCAD''X' AND NOME_GRID = "
                          "'GRDITENS'",
                          apaga,
                          insere + "7, 'FRMCAD''X',  'GRDITENS',  'ITEM', 0,100,  'S',  'ITEM')",
                          insere + "7, 'FRMCAD''X',  'GRDITENS',  'NOME', 1,100,  'N',  'Nome')",
                          insere + "7, 'FRMCAD''X',  'GRDITENS',  'PRECO', 2,100,  'N',  'PRECO')",
                          apaga,
                      }));
}

TEST_F(GradeLayoutTest, RemoteRoadReadsAndWritesTheSameRows) {
    Remoto r;
    UsaRemoto(r);
    Grava({{"NOME", 0, 150, "S", "Descrição"}, {"ITEM", 1, 60, "N", QVariant()}});
    tela.grid->LeEstado();
    EXPECT_EQ(tela.Campos(), QStringList({"NOME", "ITEM", "PRECO"}));
    EXPECT_EQ(tela.Titulos(), QStringList({"Descrição", "ITEM", "PRECO"}));
    EXPECT_EQ(tela.grid->FixedCols(), 2);
    tela.grid->SetColumnTitle(2, "Preço d'água");
    tela.grid->GravaEstado();
    EXPECT_EQ(Lidas(), QStringList({"NOME|0|150|S|Descrição", "ITEM|1|60|N|ITEM", "PRECO|2|100|N|Preço d'água"}));
    QTest::keyClick(tela.grid, Qt::Key_R, Qt::ShiftModifier);
    EXPECT_TRUE(Lidas().isEmpty());
    // No transaction is left open on the server's connection after the remote save and delete.
    EXPECT_FALSE(conn->InTransaction());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GradeLayoutTest, MissingConnectionOrProxyReadsAndWritesNothing) {
    Grava({{"NOME", 0, 150, "S", "Descrição"}});
    // Without a connection, nothing is read, written or deleted: the columns stay in field order
    // and the stored row is unchanged.
    tela.grid->SQLConnection = nullptr;
    tela.grid->LeEstado();
    tela.grid->GravaEstado();
    tela.grid->ApagaEstado();
    EXPECT_EQ(tela.Campos(), QStringList({"ITEM", "NOME", "PRECO"}));
    Remoto r;
    UsaRemoto(r);
    // The remote road without a proxy also does nothing.
    tela.grid->ConexaoServerClient = nullptr;
    tela.grid->LeEstado();
    tela.grid->GravaEstado();
    tela.grid->ApagaEstado();
    EXPECT_EQ(tela.Campos(), QStringList({"ITEM", "NOME", "PRECO"}));
    EXPECT_EQ(Lidas(), QStringList({"NOME|0|150|S|Descrição"}));
}

// A title longer than TITULO_CAMPO takes fails the third insert: the stored layout stays as it was.
TEST_F(GradeLayoutTest, AFailingInsertKeepsThePreviousLayoutOnBothRoads) {
    const QStringList antes = {"ITEM|0|50|S|Código", "NOME|1|60|N|Nome", "PRECO|2|70|N|Preço"};
    for (bool remoto : {false, true}) {
        SCOPED_TRACE(remoto ? "remote" : "direct");
        conn->ExecuteDirect("delete from GER_USUARIO_GRID");
        Grava({{"ITEM", 0, 50, "S", "Código"}, {"NOME", 1, 60, "N", "Nome"}, {"PRECO", 2, 70, "N", "Preço"}});
        Remoto r;
        if (remoto) UsaRemoto(r);
        tela.Mostra();
        QTRY_VERIFY(tela.grid->estado_gravado);
        // The messages are cleared so that only the failing save is counted.
        dialogs->clear();
        tela.grid->SetColumnTitle(0, "Outro");
        tela.grid->SetColumnTitle(2, QString(101, 'x'));
        tela.ClicaCelula(0, 1);
        // The earlier title change to "Outro" is not stored either, so the whole save is undone,
        // not just the failing row.
        EXPECT_EQ(Lidas(), antes);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
        EXPECT_FALSE(conn->InTransaction());
        EXPECT_FALSE(dialogs->shown()[0].text.isEmpty());
    }
}

TEST_F(GradeLayoutTest, LayoutNameIsTheHoldingFormsUpToTwoLevels) {
    QWidget principal;
    principal.setObjectName("frmPrincipal");
    // The name comes from the form that holds the grid, looked up through the widget's enclosing
    // windows.
    EXPECT_EQ((new TDBGridZubo(&principal, "g1"))->NomeFormulario(), "frmPrincipal");
    QDialog filha(&principal);
    filha.setObjectName("frmFilha");
    auto* painel = new QWidget(&filha);
    EXPECT_EQ((new TDBGridZubo(painel, "g2"))->NomeFormulario(), "frmFilha");
    QDialog neta(&filha);
    neta.setObjectName("frmNeta");
    auto* g3 = new TDBGridZubo(&neta, "g3");
    // A grid in a dialog inside a dialog inside the form gets no name, unless `NomeFormPai`
    // supplies one.
    EXPECT_EQ(g3->NomeFormulario(), "");
    g3->NomeFormPai = "frmOutro";
    EXPECT_EQ(g3->NomeFormulario(), "frmOutro");
    auto* area = new QMdiArea(&principal);
    auto* mdi = new QWidget;
    mdi->setObjectName("frmMdi");
    area->addSubWindow(mdi);
    // A widget placed in an MDI area gives its own name.
    EXPECT_EQ((new TDBGridZubo(mdi, "g4"))->NomeFormulario(), "frmMdi");
    QWidget sozinha; // no form around it: nothing is saved under an empty name
    auto* g5 = new TDBGridZubo(&sozinha, "g5");
    g5->setParent(nullptr);
    EXPECT_EQ(g5->NomeFormulario(), "");
    // Once detached from its parent, `g5` has no owner, so it is deleted here; the other grids are
    // owned by their parent widgets.
    delete g5;
}

} // namespace
