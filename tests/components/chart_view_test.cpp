/*
 * Checks the grid's chart view, both as it reads a data source and as the grid sets it up. The
 * first test groups three rows by month, reads the sums back, then stores the layout and restores
 * it into a second view that began with fewer series. The second test sets the grid's legend-style
 * tag and lets AjustaPropriedadesDefault copy it into each diagram's value caption position.
 */
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include "components/cx_grid_chart_view.h"
#include "tests/components/grid_fixture.h"

using namespace gridtest;

namespace {

TEST(ChartViewTest, SeriesAreSummedPerGroupInOrderOfFirstAppearance) {
    QObject owner;
    TDataSource fonte;
    // The two jan rows merge: VENDAS 10 + 2.5 = 12.5 and CUSTO 1 + 2 = 3, while fev's empty CUSTO
    // comes back as 0.0.
    fonte.SetDataSet(Dados(&owner, {{"MES", dal::ftString, 10}, {"VENDAS", dal::ftFloat}, {"CUSTO", dal::ftFloat}},
                           {{"jan", 10.0, 1.0}, {"fev", 5.0, QVariant()}, {"jan", 2.5, 2.0}}));
    TcxGridDBChartView v(nullptr, "cvVendas");
    v.CreateDataGroup("grpMes", "MES");
    v.CreateSeries("serVendas", "VENDAS", "Vendas");
    v.CreateSeries("serCusto", "CUSTO");
    v.SetDataSource(&fonte);
    // jan comes first because it is the first row's month; the categories are not sorted.
    EXPECT_EQ(v.Categories(), QStringList({"jan", "fev"}));
    EXPECT_EQ(v.SeriesValues(0), QList<double>({12.5, 5.0}));
    EXPECT_EQ(v.SeriesValues(1), QList<double>({3.0, 0.0}));
    v.SetFilterText("MES = 'fev'");
    EXPECT_EQ(v.Categories(), QStringList({"fev"}));
    v.SetFilterText("");

    // The layout keeps the diagram, hidden series and legend.
    v.SetActiveDiagram(TcxChartDiagramKind::Pie);
    v.Series()[1]->Visible = false;
    v.Legend.Visible = false;
    TcxGridDBChartView w(nullptr, "cvVendas");
    w.CreateSeries("serVendas", "VENDAS");
    w.SetDataSource(&fonte);
    // w was built with one series, yet after the restore it has two with only serVendas shown, so
    // the stored layout carries the series list and each series' visibility.
    w.RestoreFromStream(v.StoreToStream());
    EXPECT_EQ(w.ActiveDiagram(), TcxChartDiagramKind::Pie);
    EXPECT_EQ(w.Series().size(), 2);
    EXPECT_EQ(w.VisibleSeries().size(), 1);
    EXPECT_FALSE(w.Legend.Visible);
    EXPECT_EQ(w.Categories(), QStringList({"jan", "fev"}));
    w.resize(300, 200);
    w.show();
    Processa();  // paints every diagram kind without data trouble
    // The values 0 to 4 are cast to the five diagram kinds, and repaint forces each one to paint
    // at once.
    for (int k = 0; k < 5; ++k) {
        w.SetActiveDiagram(TcxChartDiagramKind(k));
        w.Canvas()->repaint();
    }
}

TEST(ChartViewTest, LegendModeSetsTheValueCaptionPositionsOfEveryDiagram) {
    TcxDBGridZubo grid;
    auto* v = new TcxGridDBChartView(nullptr, "cvTeste");
    grid.AddLevel(v);
    struct Caso {
        int modo, coluna, barra, pizza, linha;
    };
    // Each case is the mode, then the positions for column, bar, pie and line; area is checked
    // against the line value. For example, mode 1 gives column 2, bar 2, pie 1, and line and area
    // 5.
    for (const Caso& c : {Caso{1, 2, 2, 1, 5}, Caso{2, 1, 2, 3, 4}, Caso{3, 3, 3, 2, 2}, Caso{4, 4, 4, 4, 1},
                          Caso{0, 0, 0, 0, 0}}) {
        grid.cxEstiloGraficoLegenda->SetTag(c.modo);
        grid.AjustaPropriedadesDefault(false);
        EXPECT_EQ(v->Diagram(TcxChartDiagramKind::Column).ValueCaptionPosition, c.coluna) << c.modo;
        EXPECT_EQ(v->Diagram(TcxChartDiagramKind::Bar).ValueCaptionPosition, c.barra) << c.modo;
        EXPECT_EQ(v->Diagram(TcxChartDiagramKind::Pie).ValueCaptionPosition, c.pizza) << c.modo;
        EXPECT_EQ(v->Diagram(TcxChartDiagramKind::Line).ValueCaptionPosition, c.linha) << c.modo;
        EXPECT_EQ(v->Diagram(TcxChartDiagramKind::Area).ValueCaptionPosition, c.linha) << c.modo;
    }
    // Mode 3 is set first, so the check after mode 7 shows that its positions stayed.
    grid.cxEstiloGraficoLegenda->SetTag(3);
    grid.AjustaPropriedadesDefault(false);
    grid.cxEstiloGraficoLegenda->SetTag(7);  // other modes change nothing
    grid.AjustaPropriedadesDefault(false);
    EXPECT_EQ(v->Diagram(TcxChartDiagramKind::Column).ValueCaptionPosition, 3);
    grid.AjustaPropriedadesDefault(true);  // a reset puts the mode back to 0
    EXPECT_EQ(grid.cxEstiloGraficoLegenda->Tag(), 0);
    EXPECT_EQ(v->Diagram(TcxChartDiagramKind::Pie).ValueCaptionPosition, 0);

    grid.SetarPadraoGraficoZubo(v);
    EXPECT_FALSE(v->Legend.Visible);
    EXPECT_FALSE(v->ToolBox.Border);
    EXPECT_TRUE(v->ToolBox.CustomizeButton && v->ToolBox.DiagramSelector);
    EXPECT_EQ(grid.DetailTabsPosition(), dtpTop);
    EXPECT_EQ(grid.Tabs()->tabPosition(), QTabWidget::North);
    EXPECT_FALSE(grid.Tabs()->tabBar()->isHidden());
    EXPECT_FALSE(v->DiagramSelector()->isHidden());
    EXPECT_FALSE(v->CustomizeButton()->isHidden());
}

} // namespace
