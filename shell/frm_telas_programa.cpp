/*
 * Shows the session company and dealer's parts that have a contabil quantity above zero, with the
 * days since their last entry, in a grid whose buttons hand the grid or its dataset to the shared
 * functions object for text export, spreadsheet, printing, stored layouts, legend and function
 * list. The constructor builds the grid, the hidden legend panel and the buttons, then loads the
 * stock through AbreEstoque. The load and every button action except Fechar run inside
 * TfrmTela::Protege. The dialog owns cdsEstoque: the destructor unbinds the view before deleting
 * it.
 */
#include "shell/frm_telas_programa.h"

#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "components/dx_grid_report_link.h"
#include "connection/dm_conexao.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "shell/frm_tela.h"

namespace {

// The configuration counter of the dialog's stored layout and the form name it is kept under.
constexpr int kContadorLayout = 1;
const char* const kUnidade = "frmTelasPrograma";

// The days-in-stock colour bands, as the grid paints them.
struct TFaixa {
    const char* texto;
    const char* cor;
};
// Five bands in the order the legend panel lists them; each gives the row's text and the colour of
// its square sample.
constexpr TFaixa kFaixas[] = {{"Até 15 dias", "black"},
                              {"De 16 a 30 dias", "gray"},
                              {"De 31 a 60 dias", "teal"},
                              {"De 61 a 90 dias", "blue"},
                              {"Acima de 90 dias", "red"}};

} // namespace

TfrmTelasPrograma::TfrmTelasPrograma(QWidget* parent, cnx::TdmConexao* conexao, TdmFuncoesGerais* funcoes,
                                     TAplicacao* aplicacao)
    : QDialog(parent), conexao_(conexao), funcoes_(funcoes), aplicacao_(aplicacao) {
    setObjectName(QStringLiteral("frmTelasPrograma"));
    setWindowTitle(QStringLiteral("Abre tela programa - Estoque de peças"));
    resize(760, 520);
    auto* layout = new QVBoxLayout(this);

    dtsEstoque = new TDataSource(this, QStringLiteral("dtsEstoque"));
    grdEstoque = new TcxDBGridZubo(this, QStringLiteral("grdEstoque"));
    grdEstoque->RestauraConfig = false;
    grdEstoque->Usuario = aplicacao_->Usuario();
    grdEstoque->SetNomeFormPai(objectName());
    grdEstoque->SQLConnection = conexao_->SQLConnection;
    tvEstoque = new TcxGridDBTableView(nullptr, QStringLiteral("tvEstoque"));
    const struct {
        const char *nome, *campo, *titulo;
        int largura;
    } colunas[] = {{"colItem", "ITEM_ESTOQUE", "Item", 70},
                   {"colDescricao", "DES_ITEM_ESTOQUE", "Descrição", 280},
                   {"colQuantidade", "QTD_CONTABIL", "Quantidade", 90},
                   {"colValor", "VAL_ESTOQUE", "Valor", 100},
                   {"colDias", "DIAS", "Dias em estoque", 110}};
    // CreateColumn returns the new column, whose Width is set straight from the table, e.g. 280
    // for "Descrição".
    for (const auto& c : colunas)
        tvEstoque->CreateColumn(QLatin1String(c.nome), QLatin1String(c.campo), QString::fromUtf8(c.titulo))->Width =
            c.largura;
    // The handler ignores the view and passes the cell and canvas to the shared painter with 4, so
    // the band colours are chosen in TdmFuncoesGerais, not here.
    tvEstoque->OnCustomDrawCell = [](TcxGridDBTableView*, TcxCanvas& canvas, const TcxGridTableDataCellViewInfo& c) {
        TdmFuncoesGerais::CorDiasEstoque(4, c, canvas);
    };
    tvEstoque->SetDataSource(dtsEstoque);
    grdEstoque->AddLevel(tvEstoque);
    layout->addWidget(grdEstoque, 1);

    // The legend panel lives hidden on the form; the legend dialog borrows it.
    pnlLegenda = new QFrame(this);
    pnlLegenda->setObjectName(QStringLiteral("pnlLegenda"));
    pnlLegenda->setFrameShape(QFrame::Box);
    auto* linhas = new QFormLayout(pnlLegenda);
    for (const TFaixa& f : kFaixas) {
        auto* amostra = new QLabel(QStringLiteral("■"), pnlLegenda);
        amostra->setStyleSheet(QStringLiteral("color: %1; font-size: 16px;").arg(QLatin1String(f.cor)));
        linhas->addRow(amostra, new QLabel(QString::fromUtf8(f.texto), pnlLegenda));
    }
    pnlLegenda->resize(220, 150);
    pnlLegenda->hide();

    auto* botoes = new QHBoxLayout;
    // Each button runs its action through a member pointer inside TfrmTela::Protege, so an
    // exception from the action ends in Protege rather than leaving the clicked slot.
    auto botao = [&](const char* nome, const QString& texto, void (TfrmTelasPrograma::*acao)()) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        connect(b, &QPushButton::clicked, this, [this, acao] { TfrmTela::Protege([&] { (this->*acao)(); }); });
        botoes->addWidget(b);
    };
    botao("btnCamposTexto", QStringLiteral("Exportar texto..."), &TfrmTelasPrograma::btnCamposTextoClick);
    botao("btnPlanilha", QStringLiteral("Planilha..."), &TfrmTelasPrograma::btnPlanilhaClick);
    botao("btnImprimir", QStringLiteral("Imprimir..."), &TfrmTelasPrograma::btnImprimirClick);
    botao("btnGravaLayout", QStringLiteral("Gravar layout"), &TfrmTelasPrograma::btnGravaLayoutClick);
    botao("btnRestauraLayout", QStringLiteral("Restaurar layout"), &TfrmTelasPrograma::btnRestauraLayoutClick);
    botao("btnLegenda", QStringLiteral("Legenda"), &TfrmTelasPrograma::btnLegendaClick);
    botao("btnFuncoes", QStringLiteral("Funções"), &TfrmTelasPrograma::btnFuncoesClick);
    botoes->addStretch();
    // Fechar is wired directly to reject, so it is the one button that bypasses Protege.
    auto* fechar = new QPushButton(QStringLiteral("Fechar"), this);
    fechar->setObjectName(QStringLiteral("btnFechar"));
    connect(fechar, &QPushButton::clicked, this, &QDialog::reject);
    botoes->addWidget(fechar);
    layout->addLayout(botoes);

    // The load comes last, after the view is bound to dtsEstoque, so the grid shows the rows as
    // soon as the data source gets its dataset; a failure is handled by Protege and the dialog is
    // still built.
    TfrmTela::Protege([this] { AbreEstoque(); });
}

TfrmTelasPrograma::~TfrmTelasPrograma() {
    // Unbinding first keeps the view from holding the dataset being deleted; if the load failed,
    // cdsEstoque is still null and the delete does nothing.
    tvEstoque->SetDataSource(nullptr);
    delete cdsEstoque;
}

// DIAS counts the days from the item's last entry to today and falls back to 0 when the entry date
// is null; an item last entered ten days ago shows 10.
void TfrmTelasPrograma::AbreEstoque() {
    const QString sql =
        QStringLiteral("select R.ITEM_ESTOQUE, E.DES_ITEM_ESTOQUE, R.QTD_CONTABIL, R.VAL_ESTOQUE,"
                       " coalesce(datediff(day from R.DTA_ULT_ENTRADA to current_date), 0) DIAS"
                       " from PEC_ITEM_REVENDA R join PEC_ITEM_ESTOQUE E"
                       " on E.EMPRESA = R.EMPRESA and E.ITEM_ESTOQUE = R.ITEM_ESTOQUE"
                       " where R.EMPRESA = %1 and R.REVENDA = %2 and R.QTD_CONTABIL > 0 order by R.ITEM_ESTOQUE")
            .arg(aplicacao_->Empresa())
            .arg(aplicacao_->Revenda());
    dal::TClientDataSet* ds = nullptr;
    // On failure the connection's own message becomes an EDatabaseError, and cdsEstoque and the
    // data source are left as they were.
    if (!conexao_->RetornaDataset(ds, sql, QString(), QString())) throw rtl::EDatabaseError(conexao_->GetMensagemErro());
    cdsEstoque = ds;
    dtsEstoque->SetDataSet(cdsEstoque);
}

void TfrmTelasPrograma::btnCamposTextoClick() {
    funcoes_->CriaDatasetCamposArquivo();
    funcoes_->SelecionaCamposArquivo(cdsEstoque, true, QStringLiteral("PEC_ITEM_REVENDA"));
    // "Cancelou" in CamposTabelaMaster is how the field choice reports that the user cancelled;
    // nothing is written then.
    if (funcoes_->CamposTabelaMaster == QLatin1String("Cancelou")) return;
    funcoes_->GeraTextoRelatorios(cdsEstoque, false, true);
}

void TfrmTelasPrograma::btnPlanilhaClick() {
    // The default name in the home folder can be edited in the box; a cancelled box means no
    // export, and the export reads the grid, not the dataset.
    QString arquivo = QDir::home().filePath(QStringLiteral("estoque_pecas.xlsx"));
    if (!ui::Dialogs().inputQuery(QStringLiteral("Planilha"), QStringLiteral("Arquivo:"), arquivo)) return;
    funcoes_->ExportaGridExcel(arquivo, grdEstoque, true);
}

void TfrmTelasPrograma::btnImprimirClick() {
    // The report link is local, so it exists only for this one print call.
    TdxGridReportLink link(this, grdEstoque, QStringLiteral("dxEstoque"));
    TdmFuncoesGerais::ImprimeGridGrafico(
        &link, nullptr, QStringLiteral("Estoque de peças"), aplicacao_->LoginUsuario(),
        QString::number(aplicacao_->Empresa()) + QStringLiteral(" - ") + aplicacao_->RazaoSocial(),
        QString::number(aplicacao_->Revenda()) + QStringLiteral(" - ") + aplicacao_->NomeFantasia(),
        QStringLiteral("Itens com quantidade em estoque"), QString(), QString(), QString(), QString());
}

void TfrmTelasPrograma::btnGravaLayoutClick() {
    // Save and restore use the same user, form name and counter, so restore reads back exactly the
    // layout saved here.
    funcoes_->GravaPadraoGrid(aplicacao_->Usuario(), QLatin1String(kUnidade), tvEstoque, kContadorLayout,
                              QStringLiteral("Estoque de peças"));
}

void TfrmTelasPrograma::btnRestauraLayoutClick() {
    funcoes_->RestauraPadraoGrid(aplicacao_->Usuario(), QLatin1String(kUnidade), tvEstoque, kContadorLayout);
}

void TfrmTelasPrograma::btnLegendaClick() {
    // The hidden panel built in the constructor is passed on, so the legend shows the same five
    // rows as kFaixas.
    TdmFuncoesGerais::AbreFormLegenda(QStringLiteral("Legenda de dias em estoque"), pnlLegenda);
}

void TfrmTelasPrograma::btnFuncoesClick() {
    // The function the spreadsheet export asks of the user to open the workbook it writes.
    funcoes_->MostraGrigFuncoes(QStringLiteral("269"), QStringLiteral("Funções usadas pela exportação"));
}
