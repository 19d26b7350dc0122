// Grid appearance on the client side: the sort column of a table view, expanding and collapsing its rows,
// the days-in-stock colours, the series shown by a chart, the legend and function-list dialogs and the
// grayed data-aware check boxes.
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_chart_view.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/db_check_box.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/sysutils.h"

using namespace dal;

namespace {

// Places a window of that client size at the centre of the screen.
void Centraliza(QWidget* janela, int largura, int altura) {
    janela->setFixedSize(largura, altura);
    // Without a primary screen the empty rectangle has zero size, so the window is placed at minus
    // half its size from the origin.
    const QRect tela = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
    // The screen origin is not added. For example, a 500 by 400 window on a 1920 by 1080 screen
    // goes to 710, 340.
    janela->move(tela.width() / 2 - largura / 2, tela.height() / 2 - altura / 2);
}

// The function numbers of a comma-separated list written again as a list of numbers; a part that is not a
// whole number raises the conversion error naming it.
QString ListaDeFuncoes(const QString& funcoes) {
    QStringList numeros;
    // Each part is trimmed and converted, so " 12, 7" gives "12,7" and the list reaches the query
    // text only as numbers. An empty list also raises, because splitting it gives one empty part.
    for (const QString& parte : funcoes.split(QLatin1Char(',')))
        numeros << QString::number(rtl::StrToInt(parte.trimmed()));
    return numeros.join(QLatin1Char(','));
}

} // namespace

QString TdmFuncoesGerais::RetornarIndiceCxGridZubo(QString& AscDesc, bool& IndiceDefault, TcxGridDBTableView* Grade) {
    QString campo;
    // Every column is visited and each sorted one overwrites the result, so the last sorted column
    // in column order wins, not the lowest SortIndex. With no sorted column the result is empty
    // and AscDesc and IndiceDefault keep the caller's values.
    for (const TcxGridDBColumn* coluna : Grade->Columns()) {
        if (coluna->SortIndex < 0) continue;
        campo = coluna->FieldName;
        AscDesc = coluna->SortOrder == soAscending ? QStringLiteral("A") : QStringLiteral("D");
        IndiceDefault = true;
    }
    return campo;
}

void TdmFuncoesGerais::AgrupaExpandeGrid(QObject* pBotao, TcxGridDBTableView* pView) {
    // The sender is told apart only by its object name; a button with any other name does nothing.
    if (pBotao->objectName() == QLatin1String("spdExpande"))
        pView->FullExpand();
    else if (pBotao->objectName() == QLatin1String("spdAgrupa"))
        pView->FullCollapse();
}

void TdmFuncoesGerais::CorDiasEstoque(int pColuna, const TcxGridTableDataCellViewInfo& pAViewInfo,
                                      TcxCanvas& pACanvas) {
    // A value that is not a number converts to 0, and a negative one also falls in the first band.
    const int dias = pAViewInfo.Value(pColuna).toInt();
    // The bands are 0–15 black, 16–30 gray, 31–60 teal, 61–90 blue and 91 or more red; for
    // example, 45 days is teal.
    if (dias < 16)
        pACanvas.FontColor = clBlack;
    else if (dias < 31)
        pACanvas.FontColor = clGray;
    else if (dias < 61)
        pACanvas.FontColor = clTeal;
    else if (dias < 91)
        pACanvas.FontColor = clBlue;
    else
        pACanvas.FontColor = clRed;
}

void TdmFuncoesGerais::ConfiguraGrafico(TcxGridLevel* pLevel, int pItem) {
    // The tab is shown and activated only when the level sits directly in a TcxDBGridZubo. The
    // series are changed even when it does not.
    if (auto* grade = qobject_cast<TcxDBGridZubo*>(pLevel->parent())) {
        const int indice = int(grade->Levels().indexOf(pLevel));
        grade->Tabs()->setTabVisible(indice, true);
        grade->SetActiveLevel(indice);
    }
    auto* grafico = qobject_cast<TcxGridDBChartView*>(pLevel->GridView());
    if (!grafico) return;
    static const char* const kTipos[] = {"_VLR", "_QTD", "_PER"};
    // Items 0 to 2 keep visible only the series whose name holds the suffix: item 1 shows
    // "VENDA_QTD" and hides "VENDA_VLR". Item 3 shows every series, and any other item only
    // switches the tab.
    if (pItem >= 0 && pItem <= 2) {
        for (int i = 0; i < grafico->Series().size(); ++i)
            TipoGrafico(QLatin1String(kTipos[pItem]), i, grafico);
    } else if (pItem == 3) {
        for (TcxGridDBChartItem* serie : grafico->Series())
            serie->Visible = true;
        grafico->SeriesChanged();
    }
}

void TdmFuncoesGerais::TipoGrafico(const QString& pTipo, int pContador, TcxGridDBChartView* pView) {
    // The counter must be a valid series index.
    TcxGridDBChartItem* serie = pView->Series().at(pContador);
    // The match is case-sensitive, and the view is told of the change once per series.
    serie->Visible = serie->Name().contains(pTipo);
    pView->SeriesChanged();
}

void TdmFuncoesGerais::AbreFormLegenda(const QString& pCaption, QWidget* pPanel) {
    QWidget* dono = pPanel->parentWidget();
    const QPoint posicao = pPanel->pos();
    {
        QDialog janela;
        janela.setObjectName(QStringLiteral("frmLegenda"));
        janela.setWindowTitle(pCaption);
        // The two extra pixels leave a one-pixel border around the panel, which move(1, 1) then
        // places inside it.
        Centraliza(&janela, pPanel->width() + 2, pPanel->height() + 2);
        pPanel->setParent(&janela);
        pPanel->move(1, 1);
        pPanel->setVisible(true);
        janela.exec();
        pPanel->setVisible(false);
        // The panel must go back to its former parent before the dialog leaves scope at the end of
        // the block; otherwise it would be destroyed as the dialog's child. It comes back hidden
        // whatever its earlier visibility was.
        pPanel->setParent(dono);
    }
    // The earlier position is restored, because the panel was moved to 1, 1 while it was borrowed.
    pPanel->move(posicao);
}

void TdmFuncoesGerais::MostraGrigFuncoes(const QString& pfFuncoes, const QString& pfCaption) {
    const auto funcoes = Consulta(QStringLiteral("select FUNCAO, DES_FUNCAO from GER_FUNCAO where FUNCAO in (") +
                                  ListaDeFuncoes(pfFuncoes) + QStringLiteral(") order by FUNCAO"));
    QDialog janela;
    janela.setObjectName(QStringLiteral("frmFuncoes"));
    janela.setWindowTitle(pfCaption);
    auto* layout = new QVBoxLayout(&janela);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    TDataSource fonte(&janela, QStringLiteral("dtsFuncoes"));
    fonte.SetDataSet(funcoes.get());
    auto* grade = new TcxGridDBTableView(&janela, QStringLiteral("grdFuncoes"));
    grade->CreateColumn(QStringLiteral("colFuncao"), QStringLiteral("FUNCAO"), QString::fromUtf8("Função"));
    grade->CreateColumn(QStringLiteral("colDescricao"), QStringLiteral("DES_FUNCAO"), QString::fromUtf8("Descrição"));
    // Rows are selected whole instead of cell by cell.
    grade->OptionsSelection.CellSelect = false;
    grade->OptionsSelection.InvertSelect = true;
    grade->ApplyOptions();
    grade->SetDataSource(&fonte);
    grade->setFocusPolicy(Qt::NoFocus);
    grade->Site()->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(grade, 1);
    auto* painel = new QWidget(&janela);
    painel->setObjectName(QStringLiteral("pnlBotao"));
    constexpr int kAlturaPainel = 41;
    painel->setFixedHeight(kAlturaPainel);
    auto* botoes = new QHBoxLayout(painel);
    auto* ok = new QPushButton(QStringLiteral("OK"), painel);
    ok->setObjectName(QStringLiteral("btnOK"));
    QObject::connect(ok, &QPushButton::clicked, &janela, &QDialog::accept);
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addStretch();
    layout->addWidget(painel);
    // The height is 25 per function plus twice the panel height, capped at 400. Three functions
    // give 75 + 82 = 157, and thirteen or more give the cap, since 13 × 25 + 82 = 407.
    Centraliza(&janela, 500, std::min(25 * funcoes->RecordCount() + 2 * kAlturaPainel, 400));
    janela.exec();
    // The grid lives until the dialog is destroyed, but the data source, declared after the
    // dialog, is destroyed first, so the grid is detached here.
    grade->SetDataSource(nullptr);
}

void TdmFuncoesGerais::AjustaCampoIndeterminado(QWidget* PForm) {
    for (TDBCheckBox* caixa : PForm->findChildren<TDBCheckBox*>()) {
        // Only grayed boxes bound to a field are handled.
        if (caixa->State() != Qt::PartiallyChecked || !caixa->DataSource() || caixa->DataField().isEmpty()) continue;
        TDataSet* ds = caixa->DataSource()->DataSet();
        if (!ds || (ds->State() != dsEdit && ds->State() != dsInsert)) continue;
        // The unchecked value is written into a record being edited or inserted, so a grayed box
        // is saved as unchecked.
        ds->FieldByName(caixa->DataField())->SetAsString(caixa->ValueUnchecked);
    }
}
