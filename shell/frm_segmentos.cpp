/*
 * A four-page wizard that registers a standard list of customer segments and relates customer
 * categories to segments. Entering page 2 reloads FAT_SEGMENTO and re-checks every standard name;
 * its button inserts the checked names in one transaction. Entering page 3 reloads the categories
 * and rebuilds `cdsDEPARACategoria`, an empty in-memory set shown as a detail level under each
 * category. The category popup lends the chooser panel to a modal dialog, and `btnSelecionarClick`
 * writes one mapping row per category. The relate button turns the mapping into client links and
 * default segments in one transaction. `cdsSegmentos` feeds both the page-2 grid and the chooser,
 * and `ultimoErro_` carries the database's text from each step to `NumaTransacao`'s message.
 */
#include "shell/frm_segmentos.h"

#include <QAbstractButton>
#include <QDialog>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "components/cx_db_grid_zubo.h"
#include "components/cx_grid_table_view.h"
#include "components/data_source.h"
#include "connection/dm_conexao.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/sysutils.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

namespace {

// Puts a value into SQL text as a 64-bit integer; a value that does not convert becomes "0".
QString Num(const QVariant& v) { return QString::number(v.toLongLong()); }

// One grid column: the field it shows, its caption and its width.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
};
// The same two columns serve the page-2 grid, the mapping detail level and the chooser.
const std::initializer_list<Coluna> kColunasSegmento = {{"SEGMENTO", "Segmento", 70}, {"DES_SEGMENTO", "Descrição", 250}};

// A read-only table view of a data source; each column is named after the view and its field.
TcxGridDBTableView* Visao(const QString& nome, TDataSource* dts, std::initializer_list<Coluna> colunas) {
    // Example: view "tvSegmentos" with field "SEGMENTO" gives the column name
    // "tvSegmentosSEGMENTO".
    auto* v = new TcxGridDBTableView(nullptr, nome);
    for (const Coluna& c : colunas)
        v->CreateColumn(nome + QString::fromLatin1(c.campo), QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo))
            ->Width = c.largura;
    v->SetDataSource(dts);
    return v;
}

} // namespace

// Registration goes through these names in this order, and that order decides their segment
// numbers.
const QStringList& TfrmSegmentos::SegmentosPadrao() {
    static const QStringList nomes = {
        QStringLiteral("Oficina Mecânica CNPJ"),
        QStringLiteral("Oficina Mecânica CPF"),
        QStringLiteral("Lojas de peças"),
        QStringLiteral("Seguradora"),
        QStringLiteral("Governo"),
        QStringLiteral("Funcionário"),
        QStringLiteral("Frotista"),
        QStringLiteral("PF/ venda normal"),
        QStringLiteral("Rede Volkswagen"),
        QStringLiteral("Oficina Especializada - Auto Center"),
        QStringLiteral("Oficina Especializada - Funilaria e Pintura"),
        QStringLiteral("Oficina Especializada - Retifica"),
        QStringLiteral("Oficina Especializada – Elétrica"),
        QStringLiteral("Outros "),
    };
    return nomes;
}

// A null connection turns every database step into a no-op; a null aplicacao falls back to the
// global Aplicacao.
TfrmSegmentos::TfrmSegmentos(QWidget* parent, cnx::TdmConexao* dmConexao, TAplicacao* aplicacao)
    : QWizard(parent), dmConexao_(dmConexao), aplicacao_(aplicacao) {
    setObjectName(QStringLiteral("JvWizard1"));
    if (parent) setWindowFlags(Qt::Widget);  // it fills its host's client area instead of being a window
    setWizardStyle(QWizard::ClassicStyle);
    // With no Finish button in the layout, Next stays on the last page, where it cannot advance.
    setOptions(QWizard::HaveNextButtonOnLastPage);
    setButtonLayout({QWizard::Stretch, QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton});
    setButtonText(QWizard::BackButton, QStringLiteral("< &Back"));
    setButtonText(QWizard::NextButton, QStringLiteral("&Next >"));
    setButtonText(QWizard::CancelButton, QStringLiteral("Cancel"));
    for (QWizard::WizardButton b : {QWizard::BackButton, QWizard::NextButton, QWizard::CancelButton})
        button(b)->setMinimumHeight(25);

    // cdsSegmentos and cdsCategoria are handed to their sources later by Busca. The mapping set is
    // owned by the wizard from the start.
    dtsSegmentos = new TDataSource(this, QStringLiteral("dtsSegmentos"));
    dtsCategoria = new TDataSource(this, QStringLiteral("dtsCategoria"));
    dtsDEPARACategoria = new TDataSource(this, QStringLiteral("dtsDEPARACategoria"));
    cdsDEPARACategoria = new dal::TClientDataSet(this, QStringLiteral("cdsDEPARACategoria"));

    MontaPaginas();
    MontaSeletor();
    // Page ids follow addPage order, so 1 and 2 are the second and third pages. Their reloads run
    // on every entry, including when returning with Back.
    connect(this, &QWizard::currentIdChanged, this, [this](int id) {
        AtualizaRoteiro(id);
        if (id == 1) JvWizardInteriorPage2EnterPage();
        if (id == 2) JvWizardInteriorPage3EnterPage();
    });
    // Highlights the first node for the starting page.
    AtualizaRoteiro(0);
}

TfrmSegmentos::~TfrmSegmentos() = default;

// 0 when neither a given nor a global session exists.
int TfrmSegmentos::UsuarioSessao() const {
    const TAplicacao* s = aplicacao_ ? aplicacao_ : Aplicacao;
    return s ? s->Usuario() : 0;
}

// The grids keep their layouts under the user and the form that holds the wizard (also while the chooser's
// grid is lent to its dialog).
void TfrmSegmentos::ConfiguraGrade(TcxDBGridZubo* grade) {
    grade->Usuario = UsuarioSessao();
    grade->SetNomeFormPai(window()->objectName());
    // Without a connection module the grid keeps whatever SQL connection it had.
    if (dmConexao_) grade->SQLConnection = dmConexao_->SQLConnection;
}

void TfrmSegmentos::MontaPaginas() {
    // Pages are added in this order, so their ids run from 0 to 3. The currentIdChanged handler
    // and the route map both count on that.
    auto pagina = [this](const char* nome, const QString& titulo, const QString& subtitulo) {
        auto* p = new QWizardPage(this);
        p->setObjectName(QString::fromLatin1(nome));
        p->setTitle(titulo);
        p->setSubTitle(subtitulo);
        addPage(p);
        return p;
    };
    JvWizardInteriorPage1 = pagina("JvWizardInteriorPage1", QStringLiteral("Segmentos"),
                                   QStringLiteral("Esse programa tem a função de configurar os segmentos dos clientes "
                                                  "de uma forma mais rápida e fácil"));
    JvWizardInteriorPage2 = pagina(
        "JvWizardInteriorPage2", QStringLiteral("Padrão"),
        QStringLiteral("Nessa etapa está disponivel a visualização dos segmento já cadastrados no seu banco de dados. "
                       "Também tem o padrão dos segmentos que serão cadastrados.  Caso já tenha cadastrado um "
                       "segmento padrão, esse pode ser desmarcado para cadastro, assim o mesmo não será cadastrado."));
    JvWizardInteriorPage3 = pagina(
        "JvWizardInteriorPage3", QStringLiteral("De -> Para"),
        QStringLiteral("Relacione as categorias de clientes com os segmentos cadastrados.\r\nPara fazer o "
                       "relacionamento click com o botão direito na categoria e selecione o segmento."));
    JvWizardInteriorPage4 = pagina(
        "JvWizardInteriorPage4", QStringLiteral("Concluído"),
        QStringLiteral("Ao cadastrar novos clientes os segmentos devem ser definidos no cadastro dos mesmo."));

    // The route map: the page titles, not clickable.
    JvWizardRouteMapNodes1 = new QListWidget(this);
    JvWizardRouteMapNodes1->setObjectName(QStringLiteral("JvWizardRouteMapNodes1"));
    JvWizardRouteMapNodes1->setFixedWidth(145);
    JvWizardRouteMapNodes1->setSelectionMode(QAbstractItemView::NoSelection);
    JvWizardRouteMapNodes1->setFocusPolicy(Qt::NoFocus);
    JvWizardRouteMapNodes1->setFrameShape(QFrame::NoFrame);
    // Route map rows follow page order, so row i stands for page id i, which AtualizaRoteiro uses.
    for (QWizardPage* p : {JvWizardInteriorPage1, JvWizardInteriorPage2, JvWizardInteriorPage3, JvWizardInteriorPage4}) {
        auto* item = new QListWidgetItem(p->title(), JvWizardRouteMapNodes1);
        item->setFlags(Qt::ItemIsEnabled);
    }
    setSideWidget(JvWizardRouteMapNodes1);

    // Page 2: the segments registered, and the standard list with its button.
    auto* l2 = new QHBoxLayout(JvWizardInteriorPage2);
    gbSegmentosCadastrados = new QGroupBox(QStringLiteral("Segmentos já cadastrados no banco de dados"));
    gbSegmentosCadastrados->setObjectName(QStringLiteral("gbSegmentosCadastrados"));
    auto* lg = new QVBoxLayout(gbSegmentosCadastrados);
    grdSegmentos = new TcxDBGridZubo(gbSegmentosCadastrados, QStringLiteral("grdSegmentos"));
    tvSegmentos = Visao(QStringLiteral("tvSegmentos"), dtsSegmentos, kColunasSegmento);
    grdSegmentos->AddLevel(tvSegmentos);
    ConfiguraGrade(grdSegmentos);
    lg->addWidget(grdSegmentos);
    // The registered segments take three parts of the width and the standard list two.
    l2->addWidget(gbSegmentosCadastrados, 3);

    gbSegmentosPadrao = new QGroupBox(QStringLiteral("Segmentos Padrão"));
    gbSegmentosPadrao->setObjectName(QStringLiteral("gbSegmentosPadrao"));
    auto* lp = new QVBoxLayout(gbSegmentosPadrao);
    clbSegmentosPadrao = new QListWidget(gbSegmentosPadrao);
    clbSegmentosPadrao->setObjectName(QStringLiteral("clbSegmentosPadrao"));
    for (const QString& nome : SegmentosPadrao()) {
        auto* item = new QListWidgetItem(nome, clbSegmentosPadrao);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        // Every name starts checked and is re-checked on each entry to page 2.
        item->setCheckState(Qt::Checked);
    }
    lp->addWidget(clbSegmentosPadrao);
    btnCadastrarSegmentos = new QPushButton(QStringLiteral("Cadastrar Segmentos"), gbSegmentosPadrao);
    btnCadastrarSegmentos->setObjectName(QStringLiteral("btnCadastrarSegmentos"));
    connect(btnCadastrarSegmentos, &QPushButton::clicked, this, &TfrmSegmentos::btnCadastrarSegmentosClick);
    lp->addWidget(btnCadastrarSegmentos);
    l2->addWidget(gbSegmentosPadrao, 2);

    // Page 3: categories with their mapped segment underneath, and the relating button.
    auto* l3 = new QVBoxLayout(JvWizardInteriorPage3);
    gbCategoria = new QGroupBox(QStringLiteral("Categoria de Clientes"));
    gbCategoria->setObjectName(QStringLiteral("gbCategoria"));
    auto* lc = new QVBoxLayout(gbCategoria);
    grdCategoria = new TcxDBGridZubo(gbCategoria, QStringLiteral("grdCategoria"));
    tvCategoria = Visao(QStringLiteral("tvCategoria"), dtsCategoria,
                        {{"CATEGORIA", "Categoria", 70}, {"DES_CATEGORIA_CLIENTE", "Descrição", 300}});
    tvDePara = Visao(QStringLiteral("tvDePara"), dtsDEPARACategoria, kColunasSegmento);
    // Detail rows whose CATEGORIA equals the category row's appear beneath it.
    tvDePara->MasterKeyFieldNames = QStringLiteral("CATEGORIA");
    tvDePara->DetailKeyFieldNames = QStringLiteral("CATEGORIA");
    grdCategoria->AddDetailLevel(grdCategoria->AddLevel(tvCategoria), tvDePara);
    ConfiguraGrade(grdCategoria);
    pmCategoria = new QMenu(this);
    pmCategoria->setObjectName(QStringLiteral("pmCategoria"));
    miIncluir = pmCategoria->addAction(QStringLiteral("Selecionar Segmento"));
    miIncluir->setObjectName(QStringLiteral("miIncluir"));
    miExcluir = pmCategoria->addAction(QStringLiteral("Excluir Segmento"));
    miExcluir->setObjectName(QStringLiteral("miExcluir"));
    connect(miIncluir, &QAction::triggered, this, &TfrmSegmentos::miIncluirClick);
    connect(miExcluir, &QAction::triggered, this, &TfrmSegmentos::miExcluirClick);
    // Both actions work on the category row under the master level's cursor.
    tvCategoria->SetPopupMenu(pmCategoria);
    lc->addWidget(grdCategoria);
    l3->addWidget(gbCategoria, 1);
    btnRelacionarSegmentos = new QPushButton(QStringLiteral("Relacionar Segmentos com Clientes"), JvWizardInteriorPage3);
    btnRelacionarSegmentos->setObjectName(QStringLiteral("btnRelacionarSegmentos"));
    connect(btnRelacionarSegmentos, &QPushButton::clicked, this, &TfrmSegmentos::btnRelacionarSegmentosClick);
    l3->addWidget(btnRelacionarSegmentos, 0, Qt::AlignRight);
}

// The chooser panel: kept hidden on page 3 and lent to a dialog while a segment is chosen.
void TfrmSegmentos::MontaSeletor() {
    // Without a layout in page 3, the panel keeps this fixed 400 by 300 geometry, from which
    // miIncluirClick sizes its dialog.
    pnlSelecionar = new QFrame(JvWizardInteriorPage3);
    pnlSelecionar->setObjectName(QStringLiteral("pnlSelecionar"));
    pnlSelecionar->setFrameShape(QFrame::StyledPanel);
    pnlSelecionar->setGeometry(10, 10, 400, 300);
    auto* l = new QVBoxLayout(pnlSelecionar);
    lblSelecione = new QLabel(QStringLiteral("Selecione o segmento"), pnlSelecionar);
    lblSelecione->setObjectName(QStringLiteral("lblSelecione"));
    QFont negrito = lblSelecione->font();
    negrito.setBold(true);
    lblSelecione->setFont(negrito);
    l->addWidget(lblSelecione);
    grdSelecionar = new TcxDBGridZubo(pnlSelecionar, QStringLiteral("grdSelecionar"));
    tvSelecionar = Visao(QStringLiteral("tvSelecionar"), dtsSegmentos, kColunasSegmento);
    grdSelecionar->AddLevel(tvSelecionar);
    ConfiguraGrade(grdSelecionar);
    l->addWidget(grdSelecionar, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    btnSelecionar = new QPushButton(QStringLiteral("Selecionar"), pnlSelecionar);
    btnSelecionar->setObjectName(QStringLiteral("btnSelecionar"));
    btnCancelar = new QPushButton(QStringLiteral("Cancelar"), pnlSelecionar);
    btnCancelar->setObjectName(QStringLiteral("btnCancelar"));
    botoes->addWidget(btnSelecionar);
    botoes->addWidget(btnCancelar);
    l->addLayout(botoes);
    connect(btnSelecionar, &QPushButton::clicked, this, &TfrmSegmentos::btnSelecionarClick);
    connect(btnCancelar, &QPushButton::clicked, this, [this] {
        if (auto* d = qobject_cast<QDialog*>(pnlSelecionar->window())) d->reject();
    });
    pnlSelecionar->hide();
}

// Example: id 2 sets "De -> Para" in bold and the other nodes in the normal font. The header is
// refitted because the subtitle changed.
void TfrmSegmentos::AtualizaRoteiro(int id) {
    for (int i = 0; i < JvWizardRouteMapNodes1->count(); ++i) {
        QFont f = JvWizardRouteMapNodes1->font();
        f.setBold(i == id);
        JvWizardRouteMapNodes1->item(i)->setFont(f);
    }
    AjustaCabecalho();
}

// The header does not grow with its subtitle's wrapped lines by itself: it is given the height its title and
// subtitle need at the current width.
void TfrmSegmentos::AjustaCabecalho() {
    // Nothing to fit while no page is current.
    const QWizardPage* p = currentPage();
    if (!p) return;
    for (QLabel* l : findChildren<QLabel*>()) {
        QWidget* cabecalho = l->parentWidget();
        // The header's subtitle label is found by its text matching the current page's subtitle
        // and by word wrap; every other label is skipped.
        if (l->text() != p->subTitle() || !l->wordWrap() || l->width() <= 0 || !cabecalho) continue;
        // Example: a label 40 high that needs 56 at its width gives 16, so its parent grows by 16;
        // a negative value shrinks it.
        const int falta = l->heightForWidth(l->width()) - l->height();
        if (falta != 0) cabecalho->setFixedHeight(cabecalho->height() + falta);
    }
}

// A new width rewraps the subtitle, so the header is refitted after each resize.
void TfrmSegmentos::resizeEvent(QResizeEvent* event) {
    QWizard::resizeEvent(event);
    AjustaCabecalho();
}

// --- pages ----------------------------------------------------------------------------------------------------

void TfrmSegmentos::JvWizardInteriorPage2EnterPage() {
    ConfiguraGrade(grdSegmentos);  // the user may have logged in since the wizard was made
    // Unchecks made on an earlier visit are dropped on each entry.
    for (int i = 0; i < clbSegmentosPadrao->count(); ++i) clbSegmentosPadrao->item(i)->setCheckState(Qt::Checked);
    BuscaSegmentos();
}

void TfrmSegmentos::JvWizardInteriorPage3EnterPage() {
    ConfiguraGrade(grdCategoria);
    ConfiguraGrade(grdSelecionar);
    BuscaCategorias();
    // Each entry starts the mapping empty again, so mappings made before leaving the page are not
    // kept.
    CriaTabelaDePara();
}

// A read-only snapshot through the connection module; the data source moves to the new data set and the
// one it replaces is freed.
void TfrmSegmentos::Busca(dal::TClientDataSet*& cds, TDataSource* dts, const QString& sql) {
    if (!dmConexao_) return;
    dal::TClientDataSet* antigo = cds;
    // On failure the message is shown and the data source keeps its set, which is not freed.
    if (!dmConexao_->RetornaDataset(cds, sql, QString(), QString())) {
        ExibeMensagem(dmConexao_->GetMensagemErro(), ui::MsgType::Error, ui::mbOK);
        return;
    }
    // The source moves to the new set before the old one is freed, so the grid never points at a
    // freed set.
    dts->SetDataSet(cds);
    delete antigo;
}

void TfrmSegmentos::BuscaSegmentos() { Busca(cdsSegmentos, dtsSegmentos, QStringLiteral("Select * from FAT_SEGMENTO")); }

void TfrmSegmentos::BuscaCategorias() {
    Busca(cdsCategoria, dtsCategoria, QStringLiteral("Select * from FAT_CATEGORIA_CLIENTE"));
}

void TfrmSegmentos::CriaTabelaDePara() {
    cdsDEPARACategoria->Close();
    cdsDEPARACategoria->FieldDefs().clear();
    cdsDEPARACategoria->FieldDefs().Add(QStringLiteral("CATEGORIA"), dal::ftInteger);
    cdsDEPARACategoria->FieldDefs().Add(QStringLiteral("SEGMENTO"), dal::ftInteger);
    // Thirty characters, which is why btnSelecionarClick cuts the description to 30.
    cdsDEPARACategoria->FieldDefs().Add(QStringLiteral("DES_SEGMENTO"), dal::ftString, 30);
    cdsDEPARACategoria->CreateDataSet();
    cdsDEPARACategoria->SetName(QStringLiteral("cdsDEPARACategoria"));
    dtsDEPARACategoria->SetDataSet(cdsDEPARACategoria);
    // Leaves the freshly created set without rows.
    cdsDEPARACategoria->EmptyDataSet();
}

// --- registering --------------------------------------------------------------------------------------------

bool TfrmSegmentos::Executa(const QString& sql) {
    // Without a connection module every statement counts as failed.
    if (!dmConexao_) return false;
    if (dmConexao_->ExecutaDML(sql)) return true;
    ultimoErro_ = dmConexao_->GetMensagemErro();
    // When the connection gives no text, the message shows the statement itself.
    if (ultimoErro_.isEmpty()) ultimoErro_ = QStringLiteral("Falha ao executar: ") + sql;
    return false;
}

void TfrmSegmentos::btnCadastrarSegmentosClick() {
    // Only Yes registers; Cancel skips straight to the reload.
    if (ExibeMensagem(QStringLiteral("Continuar o cadastro dos Segmentos?"), ui::MsgType::Confirmation,
                      ui::mbYes | ui::mbCancel) == ui::mrYes)
        CadastraSegmentos();
    // Runs in both cases, so the page-2 grid shows what the database now holds.
    BuscaSegmentos();
}

// The checked segments in list order, each numbered after the highest so far, all in one transaction: a
// failure undoes them and shows the database's text. A name registered already is left out.
void TfrmSegmentos::CadastraSegmentos() {
    // Cleared so that a message shown below cannot carry an earlier text.
    ultimoErro_.clear();
    if (!dmConexao_) return;
    const bool cadastrados = NumaTransacao([this] {
        for (int i = 0; i < clbSegmentosPadrao->count(); ++i) {
            if (clbSegmentosPadrao->item(i)->checkState() != Qt::Checked) continue;
            // The name is quoted for SQL through QuotedStr after ConverteMaiusculas.
            const QString nome = rtl::QuotedStr(ConverteMaiusculas(clbSegmentosPadrao->item(i)->text()));
            // The database compares upper(DES_SEGMENTO) with the converted name; a negative count
            // means the query failed and stops the loop.
            const int existentes = dmConexao_->ExecutaSQLInteger(
                QStringLiteral("select count(*) from FAT_SEGMENTO where upper(DES_SEGMENTO) = ") + nome);
            if (existentes < 0) {
                ultimoErro_ = dmConexao_->GetMensagemErro();
                return false;
            }
            // Each insert numbers its segment one above the current highest, and COALESCE gives 1
            // on an empty table. Example: highest 5 with two new checked names gives 6 and 7 in
            // list order.
            if (existentes == 0 &&
                !Executa(QStringLiteral("insert into FAT_SEGMENTO (SEGMENTO, DES_SEGMENTO) values (      (Select "
                                        "COALESCE(MAX(SEGMENTO),0) + 1 from FAT_SEGMENTO), ") +
                         nome + QStringLiteral(")")))
                return false;
        }
        return true;
    });
    if (cadastrados)
        ExibeMensagem(QStringLiteral("Os segmentos selecionados foram cadastrados."), ui::MsgType::Information,
                      ui::mbOK);
}

// Runs the steps in one transaction of the connection module: a failure to start, in a step or at the commit
// undoes them all and shows the database's text. True when everything was committed.
bool TfrmSegmentos::NumaTransacao(const std::function<bool()>& passos) {
    bool ok = dmConexao_->IniciaTransacao();
    if (!ok) ultimoErro_ = dmConexao_->GetMensagemErro();
    // When the start failed, the steps are skipped.
    ok = ok && passos();
    if (ok && !dmConexao_->ComitaTransacao()) {
        ultimoErro_ = dmConexao_->GetMensagemErro();
        ok = false;
    }
    if (!ok) {
        // Rolled back only while a transaction is still open.
        if (dmConexao_->EmTransacao()) dmConexao_->RollbackTransacao();
        ExibeMensagem(ultimoErro_, ui::MsgType::Error, ui::mbOK);
    }
    return ok;
}

// --- mapping --------------------------------------------------------------------------------------------------

void TfrmSegmentos::miIncluirClick() {
    // A title bar without a close button, so the chooser's own buttons end the dialog.
    QDialog dialogo(this, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::MSWindowsFixedSizeDialogHint);
    dialogo.setObjectName(QStringLiteral("frmSelecaoSegmentos"));
    dialogo.setWindowTitle(QStringLiteral("Seleção de Segmentos"));
    dialogo.setFixedSize(pnlSelecionar->width() + 2, pnlSelecionar->height() + 2);
    if (const QScreen* tela = screen()) {
        const QRect r = tela->geometry();
        dialogo.move(r.x() + r.width() / 2 - dialogo.width() / 2, r.y() + r.height() / 2 - dialogo.height() / 2);
    }
    // The panel's home and position are saved and restored after the dialog, so the next call
    // finds it on page 3 again.
    QWidget* casa = pnlSelecionar->parentWidget();
    const QPoint lugar = pnlSelecionar->pos();
    pnlSelecionar->setParent(&dialogo);
    pnlSelecionar->move(1, 1);
    pnlSelecionar->show();
    // The result is not used: Selecionar has already written the mapping before it accepts.
    dialogo.exec();
    pnlSelecionar->hide();
    pnlSelecionar->setParent(casa);
    pnlSelecionar->move(lugar);
}

// The segment under the chooser's cursor for the category under the master level's cursor: the category's
// mapping row is changed, or added when it has none.
void TfrmSegmentos::btnSelecionarClick() {
    // Nothing is written unless both sets are open and not empty and the mapping is open; the
    // dialog is closed in either case.
    if (cdsCategoria && cdsCategoria->Active() && !cdsCategoria->IsEmpty() && cdsSegmentos && cdsSegmentos->Active() &&
        !cdsSegmentos->IsEmpty() && cdsDEPARACategoria->Active()) {
        const QVariant categoria = cdsCategoria->FieldByName(QStringLiteral("CATEGORIA"))->Value();
        // Keeps one mapping row per category: an existing row is edited, otherwise one is
        // appended.
        if (cdsDEPARACategoria->Locate(QStringLiteral("CATEGORIA"), categoria))
            cdsDEPARACategoria->Edit();
        else
            cdsDEPARACategoria->Append();
        cdsDEPARACategoria->FieldByName(QStringLiteral("CATEGORIA"))->SetValue(categoria);
        cdsDEPARACategoria->FieldByName(QStringLiteral("SEGMENTO"))
            ->SetValue(cdsSegmentos->FieldByName(QStringLiteral("SEGMENTO"))->Value());
        cdsDEPARACategoria->FieldByName(QStringLiteral("DES_SEGMENTO"))
            ->SetAsString(cdsSegmentos->FieldByName(QStringLiteral("DES_SEGMENTO"))->AsString().left(30));
        cdsDEPARACategoria->Post();
    }
    if (auto* d = qobject_cast<QDialog*>(pnlSelecionar->window())) d->accept();
}

// Removes the mapping of the category under the master level's cursor.
void TfrmSegmentos::miExcluirClick() {
    if (!cdsDEPARACategoria->Active() || cdsDEPARACategoria->IsEmpty()) return;
    if (!cdsCategoria || !cdsCategoria->Active() || cdsCategoria->IsEmpty()) return;
    // Locate moves the mapping cursor to the category's row, which Delete then removes; a category
    // without a mapping leaves the set as it is.
    if (cdsDEPARACategoria->Locate(QStringLiteral("CATEGORIA"),
                                   cdsCategoria->FieldByName(QStringLiteral("CATEGORIA"))->Value()))
        cdsDEPARACategoria->Delete();
}

// --- relating -------------------------------------------------------------------------------------------------

void TfrmSegmentos::btnRelacionarSegmentosClick() {
    ultimoErro_.clear();
    if (!dmConexao_) return;
    // Links and default segments together: a failure undoes both.
    NumaTransacao([this] { return RelacionaClientesSegmentos() && AtualizaSegmentoPadrao(); });
}

// For each mapping row, links every client of the category that has no link to that segment yet,
// so running it twice adds no duplicates. Example: category 4 mapped to segment 7 links each
// FAT_CLIENTE row with CATEGORIA 4 that lacks segment 7.
bool TfrmSegmentos::RelacionaClientesSegmentos() {
    if (!cdsDEPARACategoria->Active()) return true;
    for (cdsDEPARACategoria->First(); !cdsDEPARACategoria->Eof(); cdsDEPARACategoria->Next()) {
        const QString segmento = Num(cdsDEPARACategoria->FieldByName(QStringLiteral("SEGMENTO"))->Value());
        const QString categoria = Num(cdsDEPARACategoria->FieldByName(QStringLiteral("CATEGORIA"))->Value());
        // The first failing statement stops the loop and, through NumaTransacao, undoes every link
        // inserted so far.
        if (!Executa(QStringLiteral("INSERT INTO FAT_CLIENTE_SEGMENTO (CLIENTE, SEGMENTO)        SELECT FC.CLIENTE, ") +
                     segmento + QStringLiteral("         FROM FAT_CLIENTE FC ") +
                     QStringLiteral("        WHERE CATEGORIA = ") + categoria +
                     QStringLiteral("          AND NOT EXISTS (SELECT CATEGORIA  ") +
                     QStringLiteral("                            FROM FAT_CLIENTE_SEGMENTO FCS ") +
                     QStringLiteral("                           WHERE FCS.CLIENTE = FC.CLIENTE ") +
                     QStringLiteral("                             AND FCS.SEGMENTO = ") + segmento +
                     QStringLiteral(")")))
            return false;
    }
    return true;
}

// Overwrites SEGMENTO_PADRAO for every client of each mapped category, whatever it held before.
bool TfrmSegmentos::AtualizaSegmentoPadrao() {
    if (!cdsDEPARACategoria->Active()) return true;
    for (cdsDEPARACategoria->First(); !cdsDEPARACategoria->Eof(); cdsDEPARACategoria->Next()) {
        // Both loops leave the mapping cursor at the end of the set.
        if (!Executa(QStringLiteral("update FAT_CLIENTE    set SEGMENTO_PADRAO = ") +
                     Num(cdsDEPARACategoria->FieldByName(QStringLiteral("SEGMENTO"))->Value()) +
                     QStringLiteral(" where CATEGORIA = ") +
                     Num(cdsDEPARACategoria->FieldByName(QStringLiteral("CATEGORIA"))->Value())))
            return false;
    }
    return true;
}
