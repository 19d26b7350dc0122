// The data grid's selection column, title sort, renaming and fixing columns with the mouse.

#include <QScrollBar>

#include "platform/data/client_dataset.h"
#include "tests/components/db_grid_fixture.h"

using namespace gridtest;

namespace {

class GradeMouseTest : public ::testing::Test {
protected:
    // A selection grid over SEL, CODIGO, NOME with three records.
    dal::TClientDataSet* Selecao() {
        dal::TClientDataSet* ds = Dados(&owner, {{"SEL", dal::ftBoolean}, {"CODIGO", dal::ftInteger}, {"NOME", dal::ftString, 20}},
                                        {{false, 1, "um"}, {true, 2, "dois"}, {QVariant(), 3, "tres"}});
        tela.fonte.SetDataSet(ds);
        tela.grid->GridSelecao = true;
        tela.grid->ImageListSelecao = TDBGridZubo::ImagensSelecaoPadrao(&owner);
        tela.Mostra();
        return ds;
    }
    QList<bool> Marcas(dal::TDataSet* ds) {
        QList<bool> m;
        const int r = ds->RecNo();
        for (ds->First(); !ds->Eof(); ds->Next()) m << ds->FieldByName("SEL")->AsBoolean();
        ds->SetRecNo(r);
        return m;
    }

    QObject owner;
    GradeNaTela tela;
    ui::ScriptedDialogsGuard dialogs;
};

// Cells are addressed as (row, column) with 0-based rows, so clicking row 2 lands on RecNo 3. The
// three checks after the click show the mark was toggled and posted in one step: the data set is
// back in dsBrowse. The null SEL of the third record reads true afterwards.
TEST_F(GradeMouseTest, ClickOnTheSelectionColumnTogglesAndPosts) {
    dal::TClientDataSet* ds = Selecao();
    EXPECT_EQ(tela.grid->ColumnTitle(0), ""); // drawn: its title is cleared
    tela.ClicaCelula(2, 0);
    EXPECT_EQ(ds->RecNo(), 3);
    EXPECT_EQ(ds->State(), dal::dsBrowse);
    EXPECT_EQ(Marcas(ds), QList<bool>({false, true, true}));
    // A second selection-column click on row 1 flips record 2 from true back to false. Record 3
    // keeps the mark set by the first click.
    tela.ClicaCelula(1, 0);
    EXPECT_EQ(Marcas(ds), QList<bool>({false, false, true}));
    tela.ClicaCelula(0, 1); // another column only moves
    EXPECT_EQ(ds->RecNo(), 1);
    EXPECT_EQ(Marcas(ds), QList<bool>({false, false, true}));
    // CellClick is called directly with column 2, and a right click hits column 0. Neither may
    // change any mark.
    tela.grid->CellClick(2); // the right button or another column never toggles
    tela.ClicaCelula(0, 0, Qt::RightButton);
    EXPECT_EQ(Marcas(ds), QList<bool>({false, false, true}));

    // The title of "SEL" never sorts.
    tela.ClicaTitulo(0);
    EXPECT_EQ(ds->IndexFieldNames(), "");
    EXPECT_FALSE(tela.grid->bPvOrdenacaoAtiva);

    // Without the selection flag the column is a plain one (its title still never sorts).
    tela.grid->GridSelecao = false;
    tela.ClicaCelula(0, 0);
    EXPECT_EQ(Marcas(ds), QList<bool>({false, false, true}));
    tela.ClicaTitulo(1);
    EXPECT_EQ(ds->IndexFieldNames(), "CODIGO");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GradeMouseTest, MarkAllAndUnmarkAllTouchEveryRecordAndKeepTheCurrentOne) {
    dal::TClientDataSet* ds = Selecao();
    // The cursor is put on the middle record before marking, so the checks can show it is
    // restored. They also show the grid's current row (1), its data source and its column count
    // survive the walk over every record.
    ds->SetRecNo(2);
    tela.grid->MarcarTodos();
    EXPECT_EQ(Marcas(ds), QList<bool>({true, true, true}));
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(tela.grid->DataSource(), &tela.fonte);
    EXPECT_EQ(tela.grid->currentIndex().row(), 1);
    EXPECT_EQ(tela.grid->ColumnCount(), 3);
    ds->SetRecNo(3);
    tela.grid->DesMarcarTodos();
    EXPECT_EQ(Marcas(ds), QList<bool>({false, false, false}));
    EXPECT_EQ(ds->RecNo(), 3);
    // Turning the flag off makes MarcarTodos leave every mark as DesMarcarTodos left it.
    tela.grid->GridSelecao = false; // only a selection grid marks
    tela.grid->MarcarTodos();
    EXPECT_EQ(Marcas(ds), QList<bool>({false, false, false}));
}

TEST_F(GradeMouseTest, TitleClickSortsByTheOrderFieldRulesAndMovesTheMark) {
    // Each case holds the data set's fields, the CamposOrdenacaoFixa text, the titles clicked in
    // order, the IndexFieldNames expected afterwards and the one field whose title must carry
    // "[*]". For example, "_ORD field" with fixed "EMPRESA" and a click on NOME gives
    // "EMPRESA;NOME_ORD", while the mark still goes on NOME.
    struct Caso {
        const char* nome;
        QStringList campos;
        QString fixa;
        QStringList cliques; // titles clicked, by field
        QString indice;
        QString marcado; // field whose title ends in "[*]"
    };
    const QList<Caso> casos = {
        {"plain field", {"EMPRESA", "NOME"}, "", {"NOME"}, "NOME", "NOME"},
        {"fixed field named", {"EMPRESA", "NOME"}, "EMPRESA", {"NOME"}, "EMPRESA;NOME", "NOME"},
        {"fixed text not a field", {"EMPRESA", "REVENDA", "NOME"}, "EMPRESA;REVENDA;", {"NOME"}, "EMPRESA;REVENDA;NOME", "NOME"},
        {"_ORD field", {"EMPRESA", "NOME", "NOME_ORD"}, "EMPRESA", {"NOME"}, "EMPRESA;NOME_ORD", "NOME"},
        {"_ORDEMLINHA field", {"_ORDEMLINHA", "NOME"}, "", {"NOME"}, "_ORDEMLINHA;NOME", "NOME"},
        {"calculated field", {"EMPRESA", "NOME"}, "", {"CALC"}, "", ""},
        {"second click moves the mark", {"EMPRESA", "NOME"}, "", {"NOME", "EMPRESA"}, "EMPRESA", "EMPRESA"},
    };
    // Every case builds its own window and data set. The data set is parented to owner, so it
    // outlives the window t destroyed at the end of each iteration.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        GradeNaTela t;
        auto* ds = new dal::TClientDataSet(&owner);
        // NOME is a string field and every other field an integer. The size 20 is passed to all of
        // them.
        for (const QString& f : c.campos) ds->FieldDefs().Add(f, f == "NOME" ? dal::ftString : dal::ftInteger, 20);
        // CALC is added as a calculated field in every case. Only the "calculated field" case
        // clicks it, and that case expects neither an index nor a mark.
        ds->AddField("CALC", dal::ftInteger, 0, dal::fkCalculated);
        ds->CreateDataSet();
        t.fonte.SetDataSet(ds);
        t.grid->CamposOrdenacaoFixa = c.fixa;
        t.Mostra();
        for (const QString& campo : c.cliques) t.ClicaTitulo(t.grid->ColumnIndexOfField(campo));
        EXPECT_EQ(ds->IndexFieldNames(), c.indice);
        // Every column is checked, so exactly the marcado column ends in "[*]". When marcado is
        // empty, no title may.
        for (int i = 0; i < t.grid->ColumnCount(); ++i)
            EXPECT_EQ(t.grid->ColumnTitle(i).endsWith("[*]"), t.grid->ColumnFieldName(i) == c.marcado)
                << t.grid->ColumnTitle(i).toStdString();
    }
    // A grid with Ordenar false must leave IndexFieldNames empty after a title click.
    GradeNaTela t; // Ordenar off: titles never sort
    auto* ds = Dados(&owner, {{"NOME", dal::ftString, 10}}, {});
    t.fonte.SetDataSet(ds);
    t.grid->Ordenar = false;
    t.Mostra();
    t.ClicaTitulo(0);
    EXPECT_EQ(ds->IndexFieldNames(), "");
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(GradeMouseTest, RightClickOnATitleRenamesTheColumn) {
    Selecao();
    dialogs->queueInput("Código do item");
    tela.ClicaTitulo(1, Qt::RightButton);
    EXPECT_EQ(tela.grid->ColumnTitle(1), "Código do item");
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].caption, "Rótulo da Coluna");
    EXPECT_EQ(dialogs->shown()[0].text, "Informe o Rótulo da Coluna");
    EXPECT_EQ(dialogs->shown()[0].offered, "CODIGO");

    dialogs->queueInputCancel();
    tela.ClicaTitulo(1, Qt::RightButton);
    EXPECT_EQ(tela.grid->ColumnTitle(1), "Código do item");

    tela.grid->Idioma = 2;
    dialogs->queueInput("Nombre");
    tela.ClicaTitulo(2, Qt::RightButton);
    EXPECT_EQ(tela.grid->ColumnTitle(2), "Nombre");
    EXPECT_EQ(dialogs->shown().back().caption, "Rótulo de la Columna");
    EXPECT_EQ(dialogs->shown().back().text, "Informe el Rótulo de la Columna");

    tela.ClicaCelula(0, 2, Qt::RightButton); // not on a title: nothing asked
    EXPECT_EQ(dialogs->shown().size(), 3u);
}

TEST_F(GradeMouseTest, CtrlRightClickFixesColumnsThatStayWhenTheGridScrolls) {
    QList<Campo> campos;
    QVariantList valores;
    // Ten integer columns C0 to C9 and two identical rows of values 0 to 9. This is wide enough
    // for the horizontal scroll bar to move.
    for (int i = 0; i < 10; ++i) {
        campos << Campo{QString("C%1").arg(i), dal::ftInteger};
        valores << i;
    }
    tela.fonte.SetDataSet(Dados(&owner, campos, {valores, valores}));
    tela.Mostra();
    // FixedCols starts at 1 with the frozen view hidden. After the Ctrl right click on title 1 it
    // is 3, while the frozen view is as wide as columns 0 and 1. FixedCols therefore counts one
    // more than the columns the frozen view shows.
    EXPECT_EQ(tela.grid->FixedCols(), 1);
    EXPECT_TRUE(tela.grid->FrozenView()->isHidden());

    tela.ClicaTitulo(1, Qt::RightButton, Qt::ControlModifier);
    EXPECT_EQ(tela.grid->FixedCols(), 3);
    EXPECT_TRUE(dialogs->shown().empty()); // no rename with Ctrl
    QTableView* fixas = tela.grid->FrozenView();
    ASSERT_TRUE(fixas->isVisible());
    const int x = fixas->geometry().x();
    EXPECT_EQ(fixas->geometry().width(), tela.grid->ColumnWidth(0) + tela.grid->ColumnWidth(1));

    // Processa lets the scroll and the relayout run before the frozen view's position is compared
    // with the x taken before scrolling.
    tela.grid->horizontalScrollBar()->setValue(tela.grid->horizontalScrollBar()->maximum());
    Processa();
    EXPECT_GT(tela.grid->horizontalScrollBar()->value(), 0);
    EXPECT_EQ(fixas->geometry().x(), x);
    int mostradas = 0;
    // Of the ten columns in the frozen view, exactly two stay visible. The first sits at viewport
    // position 0, and the second follows the grid's own header order.
    for (int l = 0; l < 10; ++l) mostradas += fixas->isColumnHidden(l) ? 0 : 1;
    EXPECT_EQ(mostradas, 2);
    EXPECT_EQ(fixas->columnViewportPosition(fixas->horizontalHeader()->logicalIndex(0)), 0);
    EXPECT_EQ(fixas->horizontalHeader()->logicalIndex(1), tela.grid->horizontalHeader()->logicalIndex(1));

    // A left click on a title keeps the fixed columns; a click on a fixed title reaches the grid as well.
    tela.grid->horizontalScrollBar()->setValue(0);
    Processa();
    // A left click on an unfixed title keeps the three fixed columns. A click on fixed title 0
    // still sorts the grid and marks C0.
    tela.ClicaTitulo(5);
    EXPECT_EQ(tela.grid->FixedCols(), 3);
    tela.ClicaTitulo(0);
    EXPECT_EQ(tela.grid->ColumnTitle(0), "C0[*]");
}

} // namespace

// The grid follows the data set's cursor once the event loop turns: after moves by code, and after a loop run with
// the controls disabled that left the cursor on another record.
TEST_F(GradeMouseTest, TheCurrentCellFollowsTheCursorOnceTheEventLoopTurns) {
    dal::TClientDataSet* ds = Selecao();
    // The first two moves happen with controls enabled. The last two happen between
    // DisableControls and EnableControls. In each case the grid row must equal RecNo minus 1 once
    // Processa has run.
    for (const auto& [disabled, recNo] : {std::pair{false, 3}, {false, 1}, {true, 2}, {true, 3}}) {
        SCOPED_TRACE(recNo);
        if (disabled) ds->DisableControls();
        ds->SetRecNo(recNo);
        if (disabled) ds->EnableControls();
        Processa();
        EXPECT_EQ(tela.grid->currentIndex().row(), recNo - 1);
    }
}
