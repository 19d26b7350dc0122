/*
 * Builds the grid widget: a tab widget whose pages are the root level views, a set of named styles
 * that are copied into every view, and a hook that restores each view's saved configuration the
 * first time it is painted. AddLevel adds a tab for a view and installs the grid as event filter
 * on the widget that receives that view's Paint events. eventFilter then queues
 * RestauraConfiguracaoPadrao on a zero-delay timer, so the restore runs after the paint rather
 * than inside it. The styles belong to the grid and reach the views only through ApplyStyles,
 * which AddLevel, AddDetailLevel and AjustaPropriedadesDefault call, so a colour change shows once
 * AllViews is walked again. ActiveView is the view of the level at the current tab index, which
 * matches levels_ because AddLevel appends a level and a tab together.
 */
#include "components/cx_db_grid_zubo.h"

#include <QEvent>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include "components/cx_grid_chart_view.h"
#include "components/cx_grid_table_view.h"
#include "connection/conexao_server_client.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_dataset.h"
#include "utilities/zubo_utils.h"

namespace {

// Value caption positions per legend mode (rows) for the column, bar, pie and line/area diagrams.
constexpr int kLegendPositions[5][4] = {{0, 0, 0, 0}, {2, 2, 1, 5}, {1, 2, 3, 4}, {3, 3, 2, 2}, {4, 4, 4, 1}};

} // namespace

TcxDBGridZubo::TcxDBGridZubo(QWidget* parent, const QString& name) : QWidget(parent) {
    setObjectName(name);
    Tecnologia = cnx::TecnologiaPadrao;
    RemoteServer = cnx::RemoteServerPadrao;
    fConexaoSC = cnx::ConexaoServerClientPadrao;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("Tabs"));
    tabs_->setDocumentMode(true);
    layout->addWidget(tabs_);
    // Switching tabs repaints the newly shown view's surface, so its first paint reaches
    // eventFilter and can start the deferred restore for that view.
    connect(tabs_, &QTabWidget::currentChanged, this, [this] {
        if (QWidget* s = PaintSurface(ActiveView())) s->update();
    });
    sdsAux = new dal::TSQLDataSet(this, QStringLiteral("sdsAux"));
    sdsAux->GetMetadata = false;
    fcdsDBGridZubo = new dal::TClientDataSet(this, QStringLiteral("fcdsDBGridZubo"));
    auto style = [this](const char* n) { return new TcxStyle(this, QString::fromLatin1(n)); };
    cxEstiloTitulo = style("cxEstiloTitulo");
    cxEstiloGrupo = style("cxEstiloGrupo");
    cxEstiloLinha = style("cxEstiloLinha");
    cxEstiloTotalTitulo = style("cxEstiloTotalTitulo");
    cxEstiloGraficoLegenda = style("cxEstiloGraficoLegenda");
    cxEstiloZebrado = style("cxEstiloZebrado");
    cxEstiloZebrado->SetColor(15918295);  // a light blue
    cxEstiloNormal = style("cxEstiloNormal");
    cxEstiloNormal->SetColor(clWhite);
    // dtpNone hides the tab bar, so a grid with one level looks like a bare view;
    // SetarPadraoGraficoZubo later switches the bar on at the top.
    SetDetailTabsPosition(dtpNone);
    // The styles must already exist here, because SetarVariaveisPadrao colours them and then
    // reapplies them; with no levels yet, that reapplying reaches no view.
    SetarVariaveisPadrao();
}

TcxDBGridZubo::~TcxDBGridZubo() = default;

// The tab index of the new view equals its position in levels_, which ActiveView relies on. An
// empty caption falls back to the view's name. The filter goes on the paint surface (the table
// viewport or the chart canvas), because that widget receives the Paint events that eventFilter
// compares against.
TcxGridLevel* TcxDBGridZubo::AddLevel(TcxCustomGridView* view, const QString& caption) {
    auto* level = new TcxGridLevel(this, view, caption);
    levels_.append(level);
    tabs_->addTab(view, caption.isEmpty() ? view->Name() : caption);
    if (QWidget* s = PaintSurface(view)) s->installEventFilter(this);
    // The view the grid starts with is read-only, selects whole rows, shows the row indicator and zebra rows.
    if (auto* table = qobject_cast<TcxGridDBTableView*>(view); table && levels_.size() == 1) {
        table->OptionsSelection.CellSelect = false;
        table->OptionsSelection.InvertSelect = true;
        table->OptionsView.Indicator = true;
        table->ApplyOptions();
    }
    ApplyStyles(view);
    return level;
}

// The detail view gets the grid as parent but no tab, so ActiveView never returns it; AllViews
// still reaches it through the master level, so style changes apply to it too.
TcxGridLevel* TcxDBGridZubo::AddDetailLevel(TcxGridLevel* master, TcxCustomGridView* view, const QString& caption) {
    view->setParent(this);
    view->hide();  // a pattern: each master row shows a copy of it
    TcxGridLevel* level = master->Add(view, caption);
    ApplyStyles(view);
    // Only a table master is told of the change; a chart master gets no call here.
    if (auto* table = qobject_cast<TcxGridDBTableView*>(master->GridView())) table->ColumnsChanged();
    return level;
}

// Returns null when no tab is selected (index -1) or when the index lies past levels_.
TcxCustomGridView* TcxDBGridZubo::ActiveView() const {
    const int i = tabs_->currentIndex();
    return i >= 0 && i < levels_.size() ? levels_[i]->GridView() : nullptr;
}

// This is -1 when the grid has no levels.
int TcxDBGridZubo::ActiveLevelIndex() const { return tabs_->currentIndex(); }

void TcxDBGridZubo::SetActiveLevel(int index) { tabs_->setCurrentIndex(index); }

void TcxDBGridZubo::SetDetailTabsPosition(TcxGridDetailTabsPosition position) {
    tabsPosition_ = position;
    tabs_->tabBar()->setVisible(position != dtpNone);
    // dtpNone and dtpTop both use the North position; they differ only in whether the bar is
    // visible.
    tabs_->setTabPosition(position == dtpLeft ? QTabWidget::West : QTabWidget::North);
}

// This name, upper-cased, is the NOME_UNIT key of the saved configurations. An explicit name wins;
// otherwise it is the object name of the top-level window that holds the grid.
QString TcxDBGridZubo::NomeFormPai() const {
    if (!nomeFormPai_.isEmpty()) return nomeFormPai_;
    return window() ? window()->objectName() : QString();
}

// The walk is depth-first: each root level is followed by its details before the next root, and
// hidden detail pattern views are included.
QList<TcxCustomGridView*> TcxDBGridZubo::AllViews() const {
    QList<TcxCustomGridView*> out;
    std::function<void(const TcxGridLevel*)> walk = [&](const TcxGridLevel* l) {
        if (l->GridView()) out.append(l->GridView());
        for (const TcxGridLevel* d : l->Levels()) walk(d);
    };
    for (const TcxGridLevel* l : levels_) walk(l);
    return out;
}

// This must return the same widget that AddLevel filtered, or eventFilter's comparison never
// matches.
QWidget* TcxDBGridZubo::PaintSurface(TcxCustomGridView* view) const {
    if (auto* t = qobject_cast<TcxGridDBTableView*>(view)) return t->Site()->viewport();
    if (auto* c = qobject_cast<TcxGridDBChartView*>(view)) return c->Canvas();
    return view;
}

// Each view takes the user's default configuration once, right after it is first painted.
bool TcxDBGridZubo::eventFilter(QObject* watched, QEvent* event) {
    // Paints of views on other tabs are ignored. While a restore is queued, restorePending_ stops
    // repeated paints from queueing more timers.
    if (event->type() == QEvent::Paint && RestauraConfig && !restorePending_ &&
        watched == PaintSurface(ActiveView())) {
        const QString item = QLatin1Char('<') + ActiveView()->Name() + QLatin1Char('>');
        if (!sPvListaAbasCriadas.contains(item)) {
            restorePending_ = true;
            QTimer::singleShot(0, this, [this] {
                restorePending_ = false;
                // RestauraConfig is checked again because it may have been turned off between the
                // paint and the timer firing.
                if (RestauraConfig) RestauraConfiguracaoPadrao();
            });
        }
    }
    // The event is always passed on, so the filter never swallows a paint.
    return QWidget::eventFilter(watched, event);
}

void TcxDBGridZubo::ShowError(const QString& portugues, const QString& espanhol, const QString& message) const {
    // Idioma 2 picks the Spanish text and any other value picks the Portuguese one; the exception
    // message follows on its own line.
    ExibeMensagem((Idioma == 2 ? espanhol : portugues) + QLatin1Char('\n') + message, ui::MsgType::Error, ui::mbOK);
}

// --- styles ---------------------------------------------------------------------------------------------------

void TcxDBGridZubo::SetarVariaveisPadrao() {
    // Only these four colours are reset; the zebra and normal styles keep their colours. Legend
    // tag 0 selects the all-zero row of kLegendPositions, which the canvas draws as no value
    // captions.
    for (TcxStyle* s : {cxEstiloTitulo, cxEstiloGrupo, cxEstiloLinha, cxEstiloTotalTitulo}) s->SetColor(clDefault);
    cxEstiloGraficoLegenda->SetTag(0);
    AjustaPropriedadesDefault(false);
}

void TcxDBGridZubo::AjustaPropriedadesDefault(bool bLcReiniciaCores) {
    if (bLcReiniciaCores) {
        // SetarVariaveisPadrao ends by calling this method with false, so both paths end with the
        // styles reapplied to every view.
        SetarVariaveisPadrao();
        return;
    }
    for (TcxCustomGridView* v : AllViews()) ApplyStyles(v);
}

// For a chart, the legend style's tag picks a row of kLegendPositions. For example, tag 1 gives
// {2,2,1,5}: column and bar captions drawn inside the bar, pie captions at half the radius, and
// line/area captions centred on each point. A tag outside 0..4 leaves the diagrams' positions as
// they were. Line and Area share the fourth entry.
void TcxDBGridZubo::ApplyStyles(TcxCustomGridView* view) {
    if (auto* table = qobject_cast<TcxGridDBTableView*>(view)) {
        table->Styles.Content = cxEstiloLinha;
        table->Styles.Footer = cxEstiloTotalTitulo;
        table->Styles.Group = cxEstiloGrupo;
        table->Styles.Header = cxEstiloTitulo;
        table->Styles.ContentOdd = zebrar_ ? cxEstiloZebrado : cxEstiloNormal;
        table->StylesChanged();
    } else if (auto* chart = qobject_cast<TcxGridDBChartView*>(view)) {
        chart->Styles.Legend = cxEstiloGraficoLegenda;
        const int mode = cxEstiloGraficoLegenda->Tag();
        if (mode >= 0 && mode <= 4) {
            const int* p = kLegendPositions[mode];
            chart->Diagram(TcxChartDiagramKind::Column).ValueCaptionPosition = p[0];
            chart->Diagram(TcxChartDiagramKind::Bar).ValueCaptionPosition = p[1];
            chart->Diagram(TcxChartDiagramKind::Pie).ValueCaptionPosition = p[2];
            chart->Diagram(TcxChartDiagramKind::Line).ValueCaptionPosition = p[3];
            chart->Diagram(TcxChartDiagramKind::Area).ValueCaptionPosition = p[3];
        }
        chart->OptionsChanged();
    }
}

// Unlike ApplyStyles, only the odd-row style of table views changes here; chart views are skipped.
void TcxDBGridZubo::AjustaZebra(bool Value) {
    zebrar_ = Value;
    for (TcxCustomGridView* v : AllViews())
        if (auto* table = qobject_cast<TcxGridDBTableView*>(v)) {
            table->Styles.ContentOdd = Value ? cxEstiloZebrado : cxEstiloNormal;
            table->StylesChanged();
        }
}

void TcxDBGridZubo::SetarPadraoGraficoZubo(TcxGridDBChartView* grafico) {
    // A null chart is ignored. Otherwise the tab bar of the whole grid is also switched on at the
    // top.
    if (!grafico) return;
    grafico->Legend.Visible = false;
    grafico->ToolBox.Border = false;
    grafico->ToolBox.CustomizeButton = true;
    grafico->ToolBox.DiagramSelector = true;
    grafico->OptionsChanged();
    SetDetailTabsPosition(dtpTop);
}

void TcxDBGridZubo::AfterRestoreConf() {
    // The callback is optional; RestauraPadraoGrid calls this whether or not the restore
    // succeeded.
    if (AfterRestore) AfterRestore(this);
}
