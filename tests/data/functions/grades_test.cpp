// Grid layouts (store and restore through the server module, one row per counter, a failed insert keeps the
// earlier layout), publishing a saved query to other users, and the grid appearance services: sort column,
// expand and collapse, days-in-stock colours, chart series, the legend and function dialogs and the grayed
// check boxes.
#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_chart_view.h"
#include "components/cx_grid_table_model.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/db_check_box.h"
#include "platform/rtl/exceptions.h"
#include "tests/components/grid_fixture.h"
#include "tests/data/functions/fixture.h"

using gridtest::Dados;

namespace {

// Fixture with one table view, tvEstoque, over a three-row stock dataset, placed as the first
// level of a TcxDBGridZubo that each test can extend.
class Grades : public FuncoesFixture {
protected:
    // Returns early when the base fixture hit a fatal failure, since Funcoes and the database
    // would then be unusable.
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // Rows (1, A, 15), (2, B, 16) and (3, C, 91): the layout test's filter DIAS > 15 keeps the
        // last two.
        dados = Dados(&dono, {{"CODIGO", dal::ftInteger}, {"NOME", dal::ftString, 20}, {"DIAS", dal::ftInteger}},
                      {{1, "A", 15}, {2, "B", 16}, {3, "C", 91}});
        fonte.SetDataSet(dados);
        view = new TcxGridDBTableView(nullptr, QStringLiteral("tvEstoque"));
        view->CreateColumn("colCodigo", "CODIGO", "Código");
        view->CreateColumn("colNome", "NOME", "Nome");
        view->CreateColumn("colDias", "DIAS", "Dias");
        view->SetDataSource(&fonte);
        grade.AddLevel(view);
        // The grid's own restore switch is turned off; the tests drive GravaPadraoGrid and
        // RestauraPadraoGrid themselves.
        grade.RestauraConfig = false;
    }
    // Runs a one-value query through Valor and reads it as an int, for the count(*) checks.
    int Linhas(const QString& sql) { return Valor(sql).toInt(); }

    // Given as the owner to each dataset Dados builds here. It is declared first, so it is
    // destroyed after grade and fonte, which still point at that data.
    QObject dono;
    dal::TClientDataSet* dados = nullptr;
    TDataSource fonte;
    TcxDBGridZubo grade;
    TcxGridDBTableView* view = nullptr;
};

} // namespace

// Changes a width, a descending sort with a sum, the visibility of the code column and the filter,
// then saves them under counters 2 and 3. It then resets each of them, restores counter 3 and
// checks that each one comes back.
TEST_F(Grades, StoreAndRestoreALayout) {
    TdmFuncoesGerais& f = Funcoes();
    view->Columns()[1]->Width = 140;
    view->Columns()[2]->SortOrder = soDescending;
    view->Columns()[2]->SortIndex = 0;
    view->Columns()[2]->Summary = skSum;
    view->Columns()[0]->Visible = false;
    view->SetFilterText(QStringLiteral("DIAS > 15"));
    view->ColumnsChanged();
    // A blank description ('   ') is stored as CONFIGURAÇÃO PADRÃO, and descriptions and the unit
    // and grid names are stored upper-cased, as the queries below expect.
    f.GravaPadraoGrid(7, QStringLiteral("frmEstoque"), view, 2, QStringLiteral("   "));
    f.GravaPadraoGrid(7, QStringLiteral("frmEstoque"), view, 3, QStringLiteral("minha visão"));
    // Saving counter 3 a second time leaves one row for it: two rows in all, one per counter.
    f.GravaPadraoGrid(7, QStringLiteral("frmEstoque"), view, 3, QStringLiteral("minha visão"));
    EXPECT_EQ(Linhas("select count(*) from GER_GRID_USUARIO where USUARIO = 7 and NOME_UNIT = 'FRMESTOQUE' and "
                     "NOME_GRID = 'TVESTOQUE'"),
              2);
    EXPECT_EQ(Valor("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 2"),
              QString::fromUtf8("CONFIGURAÇÃO PADRÃO"));
    EXPECT_EQ(Valor("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 3"),
              QString::fromUtf8("MINHA VISÃO"));

    // Every saved property is set to a different value, so the restore has to supply each of them.
    view->Columns()[1]->Width = 50;
    view->Columns()[2]->SortOrder = soNone;
    view->Columns()[2]->SortIndex = -1;
    view->Columns()[2]->Summary = skNone;
    view->Columns()[0]->Visible = true;
    view->SetFilterText(QString());
    view->ColumnsChanged();
    f.RestauraPadraoGrid(7, QStringLiteral("FRMESTOQUE"), view, 9); // no such layout: nothing changes
    EXPECT_EQ(view->Columns()[1]->Width, 50);
    // The layout is stored under FRMESTOQUE and is still found from the lower-case unit name.
    f.RestauraPadraoGrid(7, QStringLiteral("frmestoque"), view, 3);
    EXPECT_EQ(view->ColumnByName("colNome")->Width, 140);
    EXPECT_EQ(view->ColumnByName("colDias")->SortOrder, soDescending);
    EXPECT_EQ(view->ColumnByName("colDias")->Summary, skSum);
    EXPECT_FALSE(view->ColumnByName("colCodigo")->Visible);
    EXPECT_EQ(view->FilterText(), QStringLiteral("DIAS > 15"));
    // The restored filter DIAS > 15 drops the row with 15, leaving 16 and 91: two rows shown.
    EXPECT_EQ(view->ShownDataRows().size(), 2);
}

// Saves counter 1 as ANTIGA, then installs a trigger that refuses any insert whose description is
// NOVA.
TEST_F(Grades, AFailedInsertKeepsTheEarlierLayout) {
    TdmFuncoesGerais& f = Funcoes();
    view->Columns()[1]->Width = 140;
    f.GravaPadraoGrid(7, QStringLiteral("frmEstoque"), view, 1, QStringLiteral("antiga"));
    Executa({"create exception E_GRADE 'recusada'",
             "create trigger T_GRADE for GER_GRID_USUARIO before insert as begin "
             "if (new.DES_CONFIGURACAO = 'NOVA') then exception E_GRADE; end"});
    view->Columns()[1]->Width = 60;
    // The description is upper-cased to NOVA before it reaches the table, so the trigger fires.
    // Because it is a before-insert trigger, resaving an existing counter goes through an insert.
    // The refusal surfaces as rtl::Exception.
    EXPECT_THROW(f.GravaPadraoGrid(7, QStringLiteral("frmEstoque"), view, 1, QStringLiteral("nova")), rtl::Exception);
    // The refused save leaves the earlier row in place, and with it the width 140 rather than the
    // 60 set since.
    EXPECT_EQ(Valor("select DES_CONFIGURACAO from GER_GRID_USUARIO where CONTADOR = 1"), QStringLiteral("ANTIGA"));
    f.RestauraPadraoGrid(7, QStringLiteral("frmEstoque"), view, 1);
    EXPECT_EQ(view->ColumnByName("colNome")->Width, 140);
}

// Copies user 7's saved query (counter 5 of frmVendas) to each checked login, giving each copy a
// counter of its own.
TEST_F(Grades, PublishASavedQuery) {
    Executa({"insert into GER_USUARIO (USUARIO, LOGIN) values (20, 'MARIA')",
             "insert into GER_USUARIO (USUARIO, LOGIN) values (21, 'JOAO')",
             "insert into GER_USUARIO (USUARIO, LOGIN) values (22, 'PEDRO')",
             "insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, CONFIGURACAO, TITULO) "
             "values (1, 1, 'frmVendas', 7, 5, 'filtros', 'Vendas do mês')",
             "insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, TITULO) "
             "values (1, 1, 'frmVendas', 20, 1, 'um')",
             "insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, TITULO) "
             "values (1, 1, 'frmVendas', 20, 3, 'tres')",
             "insert into GER_DEFAULT (EMPRESA, REVENDA, FORMULARIO, USUARIO, CONTADOR, TITULO) "
             "values (1, 1, 'frmOutro', 21, 8, 'outro')"});
    // PEDRO is left unchecked, so he gets no copy; NINGUEM has no GER_USUARIO row.
    QListWidget logins;
    for (const char* login : {"MARIA", "PEDRO", "JOAO", "NINGUEM"}) {
        auto* item = new QListWidgetItem(QString::fromLatin1(login), &logins);
        item->setCheckState(QString::fromLatin1(login) == QLatin1String("PEDRO") ? Qt::Unchecked : Qt::Checked);
    }
    TdmFuncoesGerais& f = Funcoes();
    // Returns true when every copy was written. ASSERT stops the test otherwise, since the later
    // counts depend on these rows.
    ASSERT_TRUE(f.PlublicaConsultaCxGrid(&logins, QStringLiteral("frmVendas"), 5));
    // Lists every copy of the title held by users other than 7, as
    // user:counter:title:configuration, in user order, joined by spaces.
    const QString publicados = QStringLiteral("select list(USUARIO || ':' || CONTADOR || ':' || TITULO || ':' || "
                                              "cast(CONFIGURACAO as varchar(20)), ' ') from (select * from GER_DEFAULT "
                                              "where FORMULARIO = 'frmVendas' and TITULO = 'Vendas do mês' and "
                                              "USUARIO <> 7 order by USUARIO)");
    // MARIA (20) already holds counters 1 and 3 on frmVendas, so her copy takes 4. JOAO (21) only
    // has a counter on frmOutro, so his takes 1. A row for user 0 with counter 1 is expected as
    // well. Title and configuration are copied unchanged.
    EXPECT_EQ(Valor(publicados), QString::fromUtf8("0:1:Vendas do mês:filtros 20:4:Vendas do mês:filtros "
                                                   "21:1:Vendas do mês:filtros"));

    // A refused row rolls every target back, quietly.
    Executa({"create exception E_PADRAO 'recusado'", "create trigger T_PADRAO for GER_DEFAULT before insert as begin "
                                                     "if (new.USUARIO = 21) then exception E_PADRAO; end"});
    // A second publication, now with the trigger refusing user 21, returns false.
    EXPECT_FALSE(f.PlublicaConsultaCxGrid(&logins, QStringLiteral("frmVendas"), 5));
    // The three seeded frmVendas rows plus the three copies from the first run make 6, so nothing
    // from the failed run remains.
    EXPECT_EQ(Linhas("select count(*) from GER_DEFAULT where FORMULARIO = 'frmVendas'"), 6);
    EXPECT_TRUE(dialogs->shown().empty());
    // No dialog was shown, and the connection is left outside a transaction.
    EXPECT_FALSE(conexao->EmTransacao());
}

// RetornarIndiceCxGridZubo returns the name of a sorted field, writes its direction to ordem as A
// or D and sets padrao. With nothing sorted it returns an empty string and leaves both untouched.
TEST_F(Grades, SortColumn) {
    auto* cinco = Dados(&dono,
                        {{"A", dal::ftInteger},
                         {"B", dal::ftInteger},
                         {"C", dal::ftInteger},
                         {"D", dal::ftInteger},
                         {"E", dal::ftInteger}},
                        {});
    // Declared before tv, so the view is destroyed first while its data source still exists.
    TDataSource fonte5;
    fonte5.SetDataSet(cinco);
    TcxGridDBTableView tv(nullptr, QStringLiteral("tv"));
    for (const char* c : {"A", "B", "C", "D", "E"})
        tv.CreateColumn(QStringLiteral("col") + c, QString::fromLatin1(c));
    tv.SetDataSource(&fonte5);
    // Seeded with values the call would not write, to show that nothing is written when no column
    // sorts.
    QString ordem = QStringLiteral("x");
    bool padrao = false;
    EXPECT_EQ(TdmFuncoesGerais::RetornarIndiceCxGridZubo(ordem, padrao, &tv), QString());
    EXPECT_EQ(ordem, QStringLiteral("x"));
    EXPECT_FALSE(padrao);
    tv.Columns()[1]->SortOrder = soDescending;
    tv.Columns()[1]->SortIndex = 0;
    tv.Columns()[4]->SortOrder = soAscending;
    tv.Columns()[4]->SortIndex = 1;
    // With B descending at sort index 0 and E ascending at index 1, the result is E, with A in
    // ordem.
    EXPECT_EQ(TdmFuncoesGerais::RetornarIndiceCxGridZubo(ordem, padrao, &tv), QStringLiteral("E"));
    EXPECT_EQ(ordem, QStringLiteral("A"));
    EXPECT_TRUE(padrao);
    // E keeps soAscending, but index -1 takes it out of the sort, so B with D remains.
    tv.Columns()[4]->SortIndex = -1;
    EXPECT_EQ(TdmFuncoesGerais::RetornarIndiceCxGridZubo(ordem, padrao, &tv), QStringLiteral("B"));
    EXPECT_EQ(ordem, QStringLiteral("D"));
}

// The detail view is keyed on CODIGO: master 1 has two detail rows, master 3 has one and master 2
// has none.
TEST_F(Grades, ExpandAndCollapseEveryRow) {
    auto* detalhes =
        Dados(&dono, {{"CODIGO", dal::ftInteger}, {"ITEM", dal::ftString, 10}}, {{1, "x"}, {1, "y"}, {3, "z"}});
    TDataSource fonteDetalhe;
    fonteDetalhe.SetDataSet(detalhes);
    auto* detalhe = new TcxGridDBTableView(nullptr, QStringLiteral("tvItens"));
    detalhe->CreateColumn("colItem", "ITEM");
    detalhe->MasterKeyFieldNames = QStringLiteral("CODIGO");
    detalhe->DetailKeyFieldNames = QStringLiteral("CODIGO");
    detalhe->SetDataSource(&fonteDetalhe);
    // The detail level hangs under the grid's first level, the one holding tvEstoque.
    grade.AddDetailLevel(grade.Levels().first(), detalhe);
    grade.show();
    gridtest::Processa();
    // Counts the master rows of tvEstoque that report themselves expanded.
    auto expandidas = [this] {
        int n = 0;
        for (int r = 0; r < view->RowCount(); ++r)
            n += view->Expanded(r) ? 1 : 0;
        return n;
    };
    // AgrupaExpandeGrid picks its action from the sender's object name: spdExpande expands,
    // spdAgrupa collapses, and any other name changes nothing.
    QPushButton expande, agrupa, outro;
    expande.setObjectName(QStringLiteral("spdExpande"));
    agrupa.setObjectName(QStringLiteral("spdAgrupa"));
    outro.setObjectName(QStringLiteral("spdOutro"));
    TdmFuncoesGerais::AgrupaExpandeGrid(&expande, view);
    // All three master rows count as expanded, code 2 included, though it has no detail rows.
    EXPECT_EQ(expandidas(), 3);
    TdmFuncoesGerais::AgrupaExpandeGrid(&outro, view);
    EXPECT_EQ(expandidas(), 3);
    TdmFuncoesGerais::AgrupaExpandeGrid(&agrupa, view);
    EXPECT_EQ(expandidas(), 0);
}

// Expected colours by days: up to 15 black, 16 to 30 gray, 31 to 60 teal, 61 to 90 blue, above 90
// red, and a null value black. The rows sit on both sides of each boundary.
TEST_F(Grades, DaysInStockColours) {
    auto* dias =
        Dados(&dono, {{"DIAS", dal::ftInteger}}, {{15}, {16}, {30}, {31}, {60}, {61}, {90}, {91}, {QVariant()}});
    const TColor esperadas[] = {clBlack, clGray, clGray, clTeal, clTeal, clBlue, clBlue, clRed, clBlack};
    // TColor holds its channels as 0x00BBGGRR, so teal, with blue and green at 0x80 and red at 0,
    // is 0x808000.
    EXPECT_EQ(clTeal, 0x808000);
    TDataSource fonteDias;
    fonteDias.SetDataSet(dias);
    TcxGridDBTableView tv(nullptr, QStringLiteral("tvDias"));
    tv.CreateColumn("colDias", "DIAS");
    tv.SetDataSource(&fonteDias);
    // The view's own cell painting goes through the same routine, so the model's foreground colour
    // can be compared with the direct call.
    tv.OnCustomDrawCell = [](TcxGridDBTableView*, TcxCanvas& canvas, const TcxGridTableDataCellViewInfo& info) {
        TdmFuncoesGerais::CorDiasEstoque(0, info, canvas);
    };
    auto* modelo = tv.Site()->model();
    for (int r = 0; r < 9; ++r) {
        SCOPED_TRACE(r);
        TcxCanvas canvas;
        TdmFuncoesGerais::CorDiasEstoque(0, {&tv, tv.Columns()[0], r}, canvas);
        EXPECT_EQ(canvas.FontColor, esperadas[r]);
        // The model's ForegroundRole comes from that painting handler; ColorToQColor converts the
        // expected TColor for the comparison.
        EXPECT_EQ(modelo->data(modelo->index(r, 0), Qt::ForegroundRole).value<QColor>(), ColorToQColor(esperadas[r]));
    }
}

// Series names end in _VLR, _QTD or _PER, and ConfiguraGrafico leaves visible the series that
// match the chosen item.
TEST_F(Grades, ChartSeries) {
    auto* valores = Dados(&dono, {{"MES", dal::ftString, 10}, {"V", dal::ftFloat}}, {{"jan", 1.0}});
    TDataSource fonteGrafico;
    fonteGrafico.SetDataSet(valores);
    auto* grafico = new TcxGridDBChartView(nullptr, QStringLiteral("chvVendas"));
    grafico->CreateDataGroup("dgMes", "MES");
    for (const char* s : {"serVenda_VLR", "serVenda_QTD", "serVenda_PER", "serMargem_VLR"})
        grafico->CreateSeries(QString::fromLatin1(s), "V");
    grafico->SetDataSource(&fonteGrafico);
    TcxGridLevel* nivel = grade.AddLevel(grafico);
    // The chart level's tab is hidden first, so the final checks show that ConfiguraGrafico makes
    // it both visible and active.
    grade.Tabs()->setTabVisible(1, false);
    auto visiveis = [grafico] {
        QStringList nomes;
        for (auto* s : grafico->VisibleSeries())
            nomes << s->Name();
        return nomes.join(' ');
    };
    // Items 0, 1 and 2 keep the _VLR, _QTD and _PER series visible, and 3 shows all four. Item 7,
    // run right after item 0, leaves the _VLR pair visible.
    const struct {
        int item;
        const char* esperado;
    } casos[] = {{1, "serVenda_QTD"},
                 {0, "serVenda_VLR serMargem_VLR"},
                 {7, "serVenda_VLR serMargem_VLR"},
                 {2, "serVenda_PER"},
                 {3, "serVenda_VLR serVenda_QTD serVenda_PER serMargem_VLR"}};
    for (const auto& c : casos) {
        TdmFuncoesGerais::ConfiguraGrafico(nivel, c.item);
        EXPECT_EQ(visiveis(), QString::fromLatin1(c.esperado)) << c.item;
    }
    EXPECT_EQ(grade.ActiveLevelIndex(), 1);
    EXPECT_TRUE(grade.Tabs()->isTabVisible(1));
}

// AbreFormLegenda lends the panel to a modal window titled by its first argument, then gives the
// panel back when the window closes.
TEST_F(Grades, LegendAndFunctionDialogs) {
    QWidget formulario;
    auto* painel = new QWidget(&formulario);
    painel->setObjectName(QStringLiteral("pnlLegenda"));
    painel->setGeometry(10, 20, 180, 90);
    painel->hide();
    QSize tamanho;
    QWidget* paiNaJanela = nullptr;
    // Runs while the modal is open, recording its size and the panel's parent at that moment.
    AoAbrirModal([&](QWidget* janela) {
        tamanho = janela->size();
        paiNaJanela = painel->parentWidget();
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Legenda"));
        EXPECT_EQ(painel->pos(), QPoint(1, 1));
        EXPECT_TRUE(painel->isVisible());
    });
    TdmFuncoesGerais::AbreFormLegenda(QStringLiteral("Legenda"), painel);
    // The window is the panel's 180 × 90 plus one pixel on each side: 182 × 92.
    EXPECT_EQ(tamanho, QSize(182, 92));
    EXPECT_NE(paiNaJanela, &formulario);
    // After closing, the panel is back on its form and hidden, as it was before the call.
    EXPECT_EQ(painel->parentWidget(), &formulario);
    EXPECT_TRUE(painel->isHidden());

    // Function 13 is inserted but left out of the list passed, so only two rows may show.
    Executa({"insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (269, 'Exportar planilhas')",
             "insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (12, 'Clientes')",
             "insert into GER_FUNCAO (FUNCAO, DES_FUNCAO) values (13, 'Fornecedores')"});
    TdmFuncoesGerais& f = Funcoes();
    QStringList linhas;
    AoAbrirModal([&](QWidget* janela) {
        tamanho = janela->size();
        // The function grid is found by its object name grdFuncoes, and its rows are read as
        // code=description.
        auto* tv = janela->findChild<TcxGridDBTableView*>(QStringLiteral("grdFuncoes"));
        ASSERT_NE(tv, nullptr);
        for (int r = 0; r < tv->RowCount(); ++r)
            linhas << tv->DisplayText(r, "colFuncao") + QLatin1Char('=') + tv->DisplayText(r, "colDescricao");
        EXPECT_EQ(tv->Site()->model()->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Função"));
        EXPECT_EQ(janela->windowTitle(), QStringLiteral("Funções"));
    });
    f.MostraGrigFuncoes(QStringLiteral("269, 12"), QStringLiteral("Funções"));
    // Rows come with 12 first, though the list named 269 first.
    EXPECT_EQ(linhas, QStringList({"12=Clientes", "269=Exportar planilhas"}));
    // The width is 500; the expected height, written as 2 × 25 + 2 × 41, is 132 for this two-row
    // list.
    EXPECT_EQ(tamanho, QSize(500, 2 * 25 + 2 * 41));

    // Only numbers reach the "in" condition.
    for (const char* lista : {"12) or (1=1", "12,,13", "", "abc"}) {
        // Each bad list must throw EConvertError, and reaching ADD_FAILURE means it was accepted.
        // The cases are: text that would close the condition's parenthesis, an empty item, an
        // empty list, and letters.
        try {
            f.MostraGrigFuncoes(QString::fromLatin1(lista), QStringLiteral("x"));
            ADD_FAILURE() << lista;
        } catch (const rtl::EConvertError& e) {
            EXPECT_TRUE(e.Message.contains(QStringLiteral("is not a valid integer value"))) << e.Message.toStdString();
        }
    }
}

// AjustaCampoIndeterminado writes ValueUnchecked into the field of each bound box that shows the
// grayed state, and only while the dataset is in edit.
TEST_F(Grades, GrayedCheckBoxesWriteTheUncheckedValue) {
    auto* ds = Dados(&dono, {{"ATIVO", dal::ftString, 1}, {"PADRAO", dal::ftString, 1}, {"OUTRO", dal::ftString, 1}},
                     {{QVariant(), "S", QVariant()}});
    TDataSource fonteCaixas;
    fonteCaixas.SetDataSet(ds);
    QWidget formulario;
    // Builds a box on the form with S and N as its values, bound to campo only when ligada is
    // true.
    auto caixa = [&](const char* campo, bool ligada) {
        auto* c = new TDBCheckBox(&formulario);
        c->ValueChecked = QStringLiteral("S");
        c->ValueUnchecked = QStringLiteral("N");
        if (ligada) {
            c->SetDataSource(&fonteCaixas);
            c->SetDataField(QString::fromLatin1(campo));
        }
        return c;
    };
    TDBCheckBox* ativo = caixa("ATIVO", true);
    TDBCheckBox* padrao = caixa("PADRAO", true);
    // Unbound, though grayed; OUTRO is still null after the adjustment.
    TDBCheckBox* solta = caixa("OUTRO", false);
    solta->setCheckState(Qt::PartiallyChecked);
    // Without the grayed state an empty column shows unticked, and the adjustment leaves it alone.
    TDBCheckBox* semCinza = caixa("OUTRO", true);
    semCinza->SetAllowGrayed(false);
    EXPECT_EQ(semCinza->State(), Qt::Unchecked);
    // The null ATIVO shows grayed, and the S in PADRAO shows ticked.
    EXPECT_EQ(ativo->State(), Qt::PartiallyChecked);
    EXPECT_EQ(padrao->State(), Qt::Checked);

    TdmFuncoesGerais::AjustaCampoIndeterminado(&formulario); // browsing: nothing is written
    EXPECT_TRUE(ds->FieldByName("ATIVO")->IsNull());
    ds->Edit();
    // In edit mode the grayed ATIVO receives N and its box unticks; PADRAO keeps S and OUTRO stays
    // null.
    TdmFuncoesGerais::AjustaCampoIndeterminado(&formulario);
    EXPECT_EQ(ds->FieldByName("ATIVO")->AsString(), QStringLiteral("N"));
    EXPECT_EQ(ds->FieldByName("PADRAO")->AsString(), QStringLiteral("S"));
    EXPECT_TRUE(ds->FieldByName("OUTRO")->IsNull());
    EXPECT_EQ(ativo->State(), Qt::Unchecked);

    // A click writes the value and puts the record into edit mode.
    ds->Post();
    // Clicking the ticked box after Post flips PADRAO from S to N and puts the dataset back in
    // edit.
    padrao->click();
    EXPECT_EQ(ds->State(), dal::dsEdit);
    EXPECT_EQ(ds->FieldByName("PADRAO")->AsString(), QStringLiteral("N"));
    // The box with grayed off goes from unticked to ticked and writes S into OUTRO.
    semCinza->click();
    EXPECT_EQ(ds->FieldByName("OUTRO")->AsString(), QStringLiteral("S"));
    EXPECT_EQ(semCinza->State(), Qt::Checked);
}
