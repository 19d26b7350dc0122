// The search form on the connection module of an embedded database: the typed search and its command, the
// pre-ticked keys, the detail filter, the "selected" list, the panels FormShow arranges and the session's
// cascade position.

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "components/cx_grid_table_view.h"
#include "components/frm_busca_um_registro.h"
#include "platform/data/client_dataset.h"
#include "platform/ui/scripted_dialogs.h"
#include "session/aplicacao.h"
#include "session/textos_componentes.h"
#include "tests/support/conexao_module_test.h"
#include "tests/support/qt_print.h"

namespace {

// The warning text expected when a typed search finds no rows.
const QString kNada = "Nenhum registro foi encontrado para as opções informadas.";

class BuscaUmRegistroTest : public testsupport::ConexaoModuleTest {
public:
    // The rows are chosen for edge cases: keys 1, 10 and 21 test whole-key ticking, 'D''Ávila'
    // holds a quote, 'Dora_100%' holds LIKE wildcards, and TST_CLI_FONE has phones for 1, 2 and 10
    // with UF to test the detail filter by one or two keys.
    static void SetUpTestSuite() {
        SuiteDatabaseTest::SetUpTestSuite();
        db_->isql("create table TST_CLI (CODIGO integer not null primary key, NOME varchar(40), UF varchar(2));\n"
                  "create table TST_CLI_FONE (CODIGO integer not null, UF varchar(2), FONE varchar(20));\n"
                  "commit;\n"
                  "insert into TST_CLI values (1, 'Ana', 'SP');\n"
                  "insert into TST_CLI values (2, 'Abel', 'RJ');\n"
                  "insert into TST_CLI values (10, 'Alice', 'SP');\n"
                  "insert into TST_CLI values (21, 'Aline', 'MG');\n"
                  "insert into TST_CLI values (30, 'Bruno', 'SP');\n"
                  "insert into TST_CLI values (31, 'D''Ávila', 'RS');\n"
                  "insert into TST_CLI values (32, 'Dora_100%', 'RS');\n"
                  "insert into TST_CLI_FONE values (1, 'SP', '1111');\n"
                  "insert into TST_CLI_FONE values (2, 'RJ', '2222');\n"
                  "insert into TST_CLI_FONE values (10, 'SP', '1010');\n"
                  "commit;\n");
    }

protected:
    void SetUp() override {
        ConexaoModuleTest::SetUp();
        // The global module is set before the form is built and cleared only after the form is
        // reset in TearDown, so it is set for the form's whole life.
        dmConexao = dm.get();
        form = std::make_unique<TfrmBuscaUmRegistro>();
    }
    void TearDown() override {
        form.reset();
        dmConexao = nullptr;
        ConexaoModuleTest::TearDown();
    }
    // The columns CODIGO and NOME from TST_CLI, searched by NOME.
    void PreparaBusca(const QString& campoBusca = "NOME") {
        // CriaIndice comes last: TheTypedSearchCommand shows that SQL_Busca is already built from
        // LinhaSELECT, CampoBUSCA and LinhaORDEM once CriaIndice returns.
        form->CriaCampos("CODIGO", dal::ftInteger, 0, "CODIGO");
        form->CriaCampos("NOME", dal::ftString, 40, "NOME");
        form->LinhaSELECT = "select CODIGO, NOME from TST_CLI";
        form->CampoBUSCA = campoBusca;
        form->LinhaORDEM = " order by CODIGO";
        form->CriaIndice("CODIGO");
    }
    // Walks the whole data set, so the cursor is left at Eof; callers that need a row position set
    // it again afterwards.
    QStringList Coluna(dal::TDataSet* ds, const QString& campo) {
        QStringList valores;
        for (ds->First(); !ds->Eof(); ds->Next())
            valores << ds->FieldByName(campo)->AsString();
        return valores;
    }
    // Returns the CODIGO of every row whose "Sel" is true, in data set order; it also leaves
    // cdsConsRegistro at Eof, which is why tests call First() before a cell click.
    QStringList Marcados() {
        QStringList valores;
        dal::TDataSet* ds = form->cdsConsRegistro;
        for (ds->First(); !ds->Eof(); ds->Next())
            if (ds->FieldByName("Sel")->AsBoolean()) valores << ds->FieldByName("CODIGO")->AsString();
        return valores;
    }

    // Collects the message boxes raised during a test; shown() being empty means nothing was
    // shown.
    ui::ScriptedDialogsGuard dialogs;
    std::unique_ptr<TfrmBuscaUmRegistro> form;
};

// Without a WHERE in the join, " WHERE field LIKE '%s'" follows the join. With one, "   AND field
// LIKE '%s'" is appended. An empty CampoBUSCA adds no LIKE at all. The ORDER part always comes
// last.
TEST_F(BuscaUmRegistroTest, TheTypedSearchCommand) {
    struct Caso {
        QString join, campo, ordem, esperado;
    };
    const QString select = "select CODIGO, NOME from TST_CLI C";
    const Caso casos[] = {
        {"", "C.NOME", " order by 1", select + " WHERE C.NOME LIKE '%s' order by 1"},
        {"", "C.NOME", "", select + " WHERE C.NOME LIKE '%s'"},
        {" join TST_CLI_FONE F on F.CODIGO = C.CODIGO where F.UF = 'SP'", "C.NOME", " order by 1",
         select + " join TST_CLI_FONE F on F.CODIGO = C.CODIGO where F.UF = 'SP'   AND C.NOME LIKE '%s' order by 1"},
        {" where C.UF = 'SP'", "", " order by 1", select + " where C.UF = 'SP' order by 1"},
        {"", "", "", select},
    };
    for (const Caso& c : casos) {
        // A fresh form per case, because each case builds SQL_Busca from different parts; vIndice
        // ends up as the indexed field's name.
        TfrmBuscaUmRegistro f;
        f.CriaCampos("CODIGO", dal::ftInteger, 0, "CODIGO");
        f.LinhaSELECT = select;
        f.LinhaJOIN = c.join;
        f.CampoBUSCA = c.campo;
        f.LinhaORDEM = c.ordem;
        f.CriaIndice("CODIGO");
        EXPECT_EQ(f.SQL_Busca, c.esperado);
        EXPECT_EQ(f.vIndice, "CODIGO");
    }
    form->LinhaSELECT = select;
    form->CampoBUSCA = "C.NOME";
    // MontaSQLBusca alone builds SQL_Busca; ComandoBusca then fills '%s' with the typed text plus
    // "%", doubling a quote: "D'Á" becomes 'D''Á%'.
    form->MontaSQLBusca();
    EXPECT_EQ(form->ComandoBusca("ab"), select + " WHERE C.NOME LIKE 'ab%'");
    EXPECT_EQ(form->ComandoBusca("D'Á"), select + " WHERE C.NOME LIKE 'D''Á%'");
}

// "A" finds codes 1, 2, 10 and 21 in CODIGO order; the list "1; 10" ticks exactly 1 and 10. The
// button starts disabled and is enabled once the search returns rows.
TEST_F(BuscaUmRegistroTest, ATypedSearchFillsTheRowsPreTicksTheKeysAndEnablesSeleciona) {
    form->SelecaoMultipla = true;
    PreparaBusca();
    form->NomeCampoSelecionados = "CODIGO";
    form->CamposSelecionados = "1; 10";
    EXPECT_FALSE(form->btnSelecionar->isEnabled());
    form->edtSeleciona->setText("A");
    form->ExecutaBusca();
    EXPECT_EQ(Coluna(form->cdsConsRegistro, "NOME"), QStringList({"Ana", "Abel", "Alice", "Aline"}));
    // Whole keys: 1 does not tick 21, nor 10 tick 1.
    EXPECT_EQ(Marcados(), QStringList({"1", "10"}));
    EXPECT_TRUE(form->btnSelecionar->isEnabled());
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(BuscaUmRegistroTest, SearchTextsWithQuotesAndWildcardsStillRead) {
    PreparaBusca();
    struct Caso {
        QString texto;
        QStringList nomes;
    };
    // "D'" must still find D'Ávila, and "Dora_" and "%100" must each find only 'Dora_100%', not
    // other names of the same length or pattern.
    const Caso casos[] = {
        {"D'", {"D'Ávila"}},
        {"Dora_", {"Dora_100%"}},
        {"%100", {"Dora_100%"}},
        {"Al", {"Alice", "Aline"}},
    };
    for (const Caso& c : casos) {
        form->edtSeleciona->setText(c.texto);
        form->ExecutaBusca();
        EXPECT_EQ(Coluna(form->cdsConsRegistro, "NOME"), c.nomes) << c.texto.toStdString();
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(BuscaUmRegistroTest, NothingFoundWarnsAndSelecionaStaysDisabled) {
    PreparaBusca();
    form->edtSeleciona->setText("Zé");
    // Clicking the search button runs the same search; "Zé" matches no row, so one warning
    // appears, the data set stays empty and Seleciona stays disabled.
    form->SpdBuscaCli->click();
    EXPECT_EQ(dialogs->texts(), QStringList({kNada}));
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Warning);
    EXPECT_TRUE(form->cdsConsRegistro->IsEmpty());
    EXPECT_FALSE(form->btnSelecionar->isEnabled());
}

TEST_F(BuscaUmRegistroTest, ADatabaseErrorIsShownAtTheButton) {
    form->CriaCampos("CODIGO", dal::ftInteger, 0, "CODIGO");
    // An unknown table makes the query fail; exactly one Error box is shown and its text carries
    // the database message naming the table.
    form->LinhaSELECT = "select CODIGO from TST_NAO_EXISTE";
    form->CampoBUSCA = "NOME";
    form->CriaIndice("CODIGO");
    form->edtSeleciona->setText("A");
    form->SpdBuscaCli->click();
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[0].text.contains("TST_NAO_EXISTE")) << dialogs->shown()[0].text.toStdString();
}

// The detail data set is filtered by the current master row's values for each CamposChave item
// that is a whole field name. Integers are unquoted and strings quoted: "CODIGO;UF" on row (1, SP)
// gives "CODIGO = 1 AND UF = 'SP'".
TEST_F(BuscaUmRegistroTest, TheDetailFollowsTheCurrentRowByItsKeyFields) {
    form->TemDetalhes = true;
    form->CriaCampos("CODIGO", dal::ftInteger, 0, "CODIGO");
    form->CriaCampos("UF", dal::ftString, 2, "UF");
    form->CriaCampos("NOME", dal::ftString, 40, "NOME");
    form->CriaCamposDetalhe("CODIGO", dal::ftInteger, 0, "CODIGO");
    form->CriaCamposDetalhe("UF", dal::ftString, 2, "UF");
    form->CriaCamposDetalhe("FONE", dal::ftString, 20, "FONE");
    form->LinhaSELECT = "select CODIGO, UF, NOME from TST_CLI";
    form->LinhaSELECT_Detalhe = "select CODIGO, UF, FONE from TST_CLI_FONE";
    form->LinhaORDEM = " order by CODIGO";
    form->CampoBUSCA = "NOME";
    form->MontaSQLBusca();
    struct Caso {
        QString chaves, filtro;
        QStringList fones; // of the first row (1, SP)
    };
    const Caso casos[] = {
        {"CODIGO;UF", "CODIGO = 1 AND UF = 'SP'", {"1111"}},
        {"UF", "UF = 'SP'", {"1111", "1010"}},
        {"CODIGO_CLIENTE, UFS", "", {"1111", "2222", "1010"}}, // no whole name of a field: no filter
    };
    for (const Caso& c : casos) {
        form->CamposChave = c.chaves;
        form->edtSeleciona->setText("A");
        form->ExecutaBusca();
        EXPECT_EQ(form->cdsConsDetalhe->Filter(), c.filtro) << c.chaves.toStdString();
        EXPECT_EQ(form->cdsConsDetalhe->Filtered(), !c.filtro.isEmpty());
        EXPECT_EQ(Coluna(form->cdsConsDetalhe, "FONE"), c.fones) << c.chaves.toStdString();
    }
    // No new search here: moving the master cursor alone rebuilds the filter from the new key
    // list, giving "CODIGO = 2" for Abel.
    form->CamposChave = "CODIGO";
    form->cdsConsRegistro->First();
    form->cdsConsRegistro->Next(); // 2, Abel
    EXPECT_EQ(form->cdsConsDetalhe->Filter(), "CODIGO = 2");
    EXPECT_EQ(Coluna(form->cdsConsDetalhe, "FONE"), QStringList({"2222"}));
}

// Ana is selected twice but listed once. Alice is added after Locate moves to code 10. A search
// for "B" keeps the list and adds Bruno, so the order is 1, 10, 30. Remover then deletes the
// list's current row, code 1.
TEST_F(BuscaUmRegistroTest, SelecionaTwiceKeepsOneRowAndRemoveDeletesIt) {
    form->EscolhaSelecao = true;
    PreparaBusca();
    form->edtSeleciona->setText("A");
    form->ExecutaBusca();
    form->btnSelecionar->click();
    form->btnSelecionar->click();
    EXPECT_EQ(Coluna(form->cdsSelecionado, "NOME"), QStringList({"Ana"}));
    form->cdsConsRegistro->Locate("CODIGO", 10);
    form->btnSelecionar->click();
    EXPECT_EQ(Coluna(form->cdsSelecionado, "NOME"), QStringList({"Ana", "Alice"}));
    // A new search keeps the list.
    form->edtSeleciona->setText("B");
    form->ExecutaBusca();
    form->btnSelecionar->click();
    EXPECT_EQ(Coluna(form->cdsSelecionado, "CODIGO"), QStringList({"1", "10", "30"}));
    form->cdsSelecionado->First();
    form->btnRemover->click();
    EXPECT_EQ(Coluna(form->cdsSelecionado, "CODIGO"), QStringList({"10", "30"}));
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(BuscaUmRegistroTest, FormShowArrangesThePanels) {
    struct Caso {
        bool detalhes, escolha;
        QString campoBusca;
        bool detalheVisivel, selecionadoVisivel, buscaVisivel, todosVisivel;
    };
    // The detail panel shows only with TemDetalhes and without EscolhaSelecao. An empty CampoBUSCA
    // hides the search panel, shows both tick buttons, keeps SelecaoMultipla and shows the tick
    // column. A search field turns SelecaoMultipla off although it was set true.
    const Caso casos[] = {
        {true, false, "NOME", true, false, true, false},
        {false, true, "NOME", false, true, true, false},
        {true, true, "NOME", false, true, true, false}, // the selected list wins
        {false, false, "NOME", false, false, true, false},
        {false, false, "", false, false, false, true}, // the search runs at once, rows ticked
    };
    for (const Caso& c : casos) {
        TfrmBuscaUmRegistro f;
        f.SelecaoMultipla = true;
        f.TemDetalhes = c.detalhes;
        f.EscolhaSelecao = c.escolha;
        f.CriaCampos("CODIGO", dal::ftInteger, 0, "CODIGO");
        f.CriaCampos("NOME", dal::ftString, 40, "NOME");
        if (c.detalhes) f.CriaCamposDetalhe("FONE", dal::ftString, 20, "FONE");
        f.LinhaSELECT = "select CODIGO, NOME from TST_CLI";
        f.CampoBUSCA = c.campoBusca;
        // CriaDataSet plus MontaSQLBusca prepares the form here instead of CriaIndice.
        f.CriaDataSet();
        f.MontaSQLBusca();
        f.show();
        const std::string caso = std::to_string(c.detalhes) + std::to_string(c.escolha) + c.campoBusca.toStdString();
        EXPECT_EQ(f.pnlDetalhe->isVisible(), c.detalheVisivel) << caso;
        EXPECT_EQ(f.pnlSelecionado->isVisible(), c.selecionadoVisivel) << caso;
        EXPECT_EQ(f.pnlSELECAO->isVisible(), c.buscaVisivel) << caso;
        EXPECT_EQ(f.btnMarcaTodos->isVisible(), c.todosVisivel) << caso;
        EXPECT_EQ(f.btnNenhum->isVisible(), c.todosVisivel) << caso;
        EXPECT_EQ(f.SelecaoMultipla, c.campoBusca.isEmpty()) << caso;
        EXPECT_EQ(f.columnCheck->Visible, c.campoBusca.isEmpty()) << caso;
        if (c.campoBusca.isEmpty()) {
            EXPECT_EQ(f.cdsConsRegistro->RecordCount(), 7);
            EXPECT_TRUE(f.btnSelecionar->isEnabled());
            // Every row has its tick, false until ticked.
            for (f.cdsConsRegistro->First(); !f.cdsConsRegistro->Eof(); f.cdsConsRegistro->Next())
                EXPECT_FALSE(f.cdsConsRegistro->FieldByName("Sel")->IsNull());
        } else {
            EXPECT_TRUE(f.cdsConsRegistro->IsEmpty());
        }
        // Closes each case's selection before the form is destroyed at the end of the loop body.
        f.FinalizaSelecao();
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(BuscaUmRegistroTest, EnterInTheShownSearchEditSearches) {
    PreparaBusca();
    form->show();
    form->activateWindow();
    // Key clicks only reach the edit once the window is really active, and the edit holding focus
    // on show is part of what is tested.
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    ASSERT_TRUE(form->edtSeleciona->hasFocus());
    QTest::keyClicks(form->edtSeleciona, "Br");
    QTest::keyClick(form->edtSeleciona, Qt::Key_Return);
    EXPECT_EQ(Coluna(form->cdsConsRegistro, "NOME"), QStringList({"Bruno"}));
    EXPECT_TRUE(form->isVisible()); // Enter searched; it did not close the form
    form->edtSeleciona->clear();
    QTest::keyClick(form->edtSeleciona, Qt::Key_Return); // blank: nothing
    // A blank Return runs no search, so the single Bruno row from the previous search remains.
    EXPECT_EQ(form->cdsConsRegistro->RecordCount(), 1);
}

TEST_F(BuscaUmRegistroTest, TicksByButtonsAndByACellClick) {
    form->SelecaoMultipla = true;
    // No search field, so showing the form loads all seven rows unticked.
    PreparaBusca("");
    form->show();
    EXPECT_EQ(Marcados(), QStringList());
    form->cxgrdtvConsulta->SetFindText("Al");
    form->btnMarcaTodos->click();
    EXPECT_EQ(Marcados(), QStringList({"10", "21"}));
    form->cxgrdtvConsulta->SetFindText("");
    form->btnNenhum->click();
    EXPECT_EQ(Marcados(), QStringList());
    form->cdsConsRegistro->First();
    // A click on the "Sel" cell toggles the current row's tick, while a click on "NOME" changes
    // nothing; a second click on "Sel" unticks row 1.
    form->grdConsultaCellClick("Sel");
    form->grdConsultaCellClick("NOME");
    EXPECT_EQ(Marcados(), QStringList({"1"}));
    form->cdsConsRegistro->First();
    form->grdConsultaCellClick("Sel");
    EXPECT_EQ(Marcados(), QStringList());
}

TEST_F(BuscaUmRegistroTest, CreatingTheFormWritesTheCascadePositionReadPlus30) {
    TAplicacao aplicacao;
    Aplicacao = &aplicacao;
    // The stored position is 90, yet the expected write is 50: each read yields 20, and creating
    // the form writes that read plus 30.
    aplicacao.SetPosicaoForm(90);
    TfrmBuscaUmRegistro f;
    // The global application is set only while the form is built, so no later code sees the local
    // object after it goes out of scope.
    Aplicacao = nullptr;
    EXPECT_EQ(aplicacao.PosicaoFormGravada(), 50); // every read yields 20
    LimpaTextosComponentes(); // the session object put its Portuguese texts in place
}

} // namespace
