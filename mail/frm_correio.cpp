/*
 * Shows the user's internal mail in three boxes, each a read-only grid. The received data set
 * serves both the inbox and the trash, told apart by the filter that the page change sets, and the
 * sent data set serves the sent box. The grid's current row and the data set's current record are
 * kept in step in both directions, with a guard flag so one move does not echo back, and the pane
 * below shows the current message. Selecting an unread inbox row while its grid has focus marks it
 * read. Buttons compose through a dialog, delete by changing a status column, and print through a
 * replaceable preview function.
 */
#include "mail/frm_correio.h"

#include <QShowEvent>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "mail/frm_nova_mensagem.h"
#include "mail/frm_opcoes_correio.h"
#include "mail/relatorio_mensagem.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_model.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using dal::TClientDataSet;

namespace {

// 'N' rows are the ones MarcaLida turns to 'L', and both show here. Deleting from the inbox sets
// 'E', which moves a row to the trash filter, and deleting from the trash sets 'D', which matches
// no box.
const QString kFiltroEntrada = QStringLiteral("SITUACAO = 'N' OR SITUACAO = 'L'");
// Deleting from the sent box sets SITUACAO_ORIGEM to 'E', which hides the row from this filter.
const QString kFiltroEnviados = QStringLiteral("SITUACAO_ORIGEM IS NULL");
const QString kFiltroLixeira = QStringLiteral("SITUACAO = 'E'");
// The plain caption, put back whenever the visible box is not the trash.
const QString kExcluir = QStringLiteral("Ex&cluir");
// The function whose permission enables deletion from the trash; pgcCorreioChange also shows the
// number in the button's caption.
const int kFuncaoExcluirLixeira = 342;

// A box's grid model: read-only, with the box's own column captions (empty: the field's label).
class TModeloCaixa : public dal::TDataSetModel {
public:
    // The titles list runs parallel to the fields list: the title at each position belongs to the
    // field at the same position.
    TModeloCaixa(dal::TDataSet* dados, const QStringList& campos, const QStringList& titulos, QObject* dono)
        : dal::TDataSetModel(dados, dono), campos_(campos), titulos_(titulos) {}

    QVariant headerData(int secao, Qt::Orientation orientacao, int papel) const override {
        if (orientacao == Qt::Horizontal && papel == Qt::DisplayRole)
            if (const dal::TField* f = FieldOfColumn(secao)) {
                // A field missing from the list gives an index of -1, and value(-1) returns an
                // empty text, so the data set's own header is used.
                const QString titulo = titulos_.value(int(campos_.indexOf(f->FieldName)));
                if (!titulo.isEmpty()) return titulo;
            }
        return dal::TDataSetModel::headerData(secao, orientacao, papel);
    }
    Qt::ItemFlags flags(const QModelIndex& indice) const override {
        // Removes the editable flag, so no cell of a box can be edited.
        return dal::TDataSetModel::flags(indice) & ~Qt::ItemIsEditable;
    }
    const QStringList& Campos() const { return campos_; }

private:
    QStringList campos_, titulos_;
};

// A column is never wider than this: a longer subject is elided (the pane shows it whole).
constexpr int kLarguraMaximaColuna = 260;

// Shows the box's columns only, in the box's order, each as wide as its title and its texts (again after
// every reload of the model).
void ArrumaColunas(QTableView* grade, TModeloCaixa* modelo) {
    QHeaderView* cabecalho = grade->horizontalHeader();
    for (int c = 0; c < modelo->columnCount(); ++c) {
        const dal::TField* f = modelo->FieldOfColumn(c);
        // Hides any column that has no field or whose field is not one of the box's.
        grade->setColumnHidden(c, !f || !modelo->Campos().contains(f->FieldName));
    }
    // Moves each listed field, in list order, to the next visual position. A listed field that the
    // data set lacks takes no position.
    int posicao = 0;
    for (const QString& campo : modelo->Campos())
        for (int c = 0; c < modelo->columnCount(); ++c)
            if (modelo->FieldOfColumn(c)->FieldName == campo) {
                cabecalho->moveSection(cabecalho->visualIndex(c), posicao++);
                break;
            }
    // Sizes every column to its title and texts, then caps each shown column at
    // kLarguraMaximaColuna.
    grade->resizeColumnsToContents();
    for (int c = 0; c < modelo->columnCount(); ++c)
        if (!grade->isColumnHidden(c) && grade->columnWidth(c) > kLarguraMaximaColuna)
            grade->setColumnWidth(c, kLarguraMaximaColuna);
}

// The logical column shown first (0 when none is shown).
int PrimeiraColuna(const QTableView* grade) {
    // Walks the header in visual order and returns the logical index of the first section that is
    // not hidden.
    const QHeaderView* cabecalho = grade->horizontalHeader();
    for (int v = 0; v < cabecalho->count(); ++v)
        if (!cabecalho->isSectionHidden(cabecalho->logicalIndex(v))) return cabecalho->logicalIndex(v);
    return 0;
}

// The default preview: an A4, high-resolution printer page in a modal dialog. It calls the drawing
// function on every paint request and ignores the page count it returns.
void PreviaPadrao(QWidget* dono, const std::function<int(QPagedPaintDevice*)>& desenha) {
    QPrinter impressora(QPrinter::HighResolution);
    impressora.setPageSize(QPageSize(QPageSize::A4));
    QPrintPreviewDialog previa(&impressora, dono);
    previa.setObjectName(QStringLiteral("ppvMensagem"));
    QObject::connect(&previa, &QPrintPreviewDialog::paintRequested, &previa,
                     [&desenha](QPrinter* printer) { desenha(printer); });
    previa.exec();
}

// A function-local static, built on first use. SetPrevia replaces it for every later print from
// any window.
TfrmCorreio::TPrevia& Previa() {
    static TfrmCorreio::TPrevia previa = PreviaPadrao;
    return previa;
}

} // namespace

void TfrmCorreio::SetPrevia(TPrevia previa) {
    // An empty function restores the default preview.
    Previa() = previa ? std::move(previa) : TPrevia(PreviaPadrao);
}

TfrmCorreio::TfrmCorreio(QWidget* parent, TdmGeral* geral, TdmGeralBD* geralBD)
    : QWidget(parent), geral_(geral ? geral : dmGeral), geralBD_(geralBD ? geralBD : dmGeralBD) {
    setObjectName(QStringLiteral("frmCorreio"));
    setWindowTitle(QStringLiteral("Correio Eletrônico"));
    resize(653, 423);

    pgcCorreio = new QTabWidget(this);
    pgcCorreio->setObjectName(QStringLiteral("pgcCorreio"));
    const QStringList colunasRecebidas{"LIDA", "ENVIADOPOR", "ASSUNTO", "DTA_MENSAGEM", "USUARIO_ORIGEM",
                                       "USUARIO_DESTINO"};
    const QStringList titulosRecebidas{"Lida",          "Enviado por",    "Assunto",
                                       "Data Mensagem", "Usuário origem", "Usuário destino"};
    const QStringList colunasEnviadas{"LIDA", "ENVIADOPARA", "ASSUNTO", "DTA_MENSAGEM", "USUARIO_ORIGEM",
                                      "USUARIO_DESTINO"};
    auto pagina = [this](const char* nome, const QString& titulo, QWidget* grade) {
        auto* p = new QWidget(pgcCorreio);
        p->setObjectName(QLatin1String(nome));
        auto* l = new QVBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        if (grade) l->addWidget(grade);
        pgcCorreio->addTab(p, titulo);
        return p;
    };
    // The inbox and trash grids share cdsMensagemRec with the same columns. Only the filter that
    // pgcCorreioChange applies tells them apart.
    grdEntrada = CriaGrade("grdEntrada", geralBD_->cdsMensagemRec, colunasRecebidas, titulosRecebidas);
    // The sent box's columns show their fields' labels; the user numbers, which have none, the inbox's titles.
    const QStringList titulosEnviadas{{}, {}, {}, {}, "Usuário origem", "Usuário destino"};
    grdEnviados = CriaGrade("grdEnviados", geralBD_->cdsMensagemEnv, colunasEnviadas, titulosEnviadas);
    grdLixeira = CriaGrade("grdLixeira", geralBD_->cdsMensagemRec, colunasRecebidas, titulosRecebidas);
    tbsEntrada = pagina("tbsEntrada", QStringLiteral("&Entrada"), grdEntrada);
    tbsEnviados = pagina("tbsEnviados", QStringLiteral("En&viados"), grdEnviados);
    tbsLixeira = pagina("tbsLixeira", QStringLiteral("Li&xeira"), grdLixeira);
    // The hidden page holds mmoImprimir, which btnImprimirClick fills with the message in the
    // report's font so it can break the text into lines.
    tbsImprimir = pagina("tbsImprimir", QStringLiteral("imprimir"), nullptr);
    mmoImprimir = new QPlainTextEdit(tbsImprimir);
    mmoImprimir->setObjectName(QStringLiteral("mmoImprimir"));
    mmoImprimir->setFont(TRelatorioMensagem::FonteTexto());
    tbsImprimir->layout()->addWidget(mmoImprimir);
    pgcCorreio->setTabVisible(pgcCorreio->indexOf(tbsImprimir), false);

    mmoMensagem = new QPlainTextEdit(this);
    mmoMensagem->setObjectName(QStringLiteral("mmoMensagem"));
    mmoMensagem->setReadOnly(true);
    chkTodasMensagens = new QCheckBox(QStringLiteral("Todas as Mensagens"), this);
    chkTodasMensagens->setObjectName(QStringLiteral("chkTodasMensagens"));

    auto botao = [this](const char* nome, const QString& texto) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QLatin1String(nome));
        b->setAutoDefault(false);
        return b;
    };
    btnReceber = botao("btnReceber", QStringLiteral("Rece&ber"));
    btnNova = botao("btnNova", QStringLiteral("&Nova"));
    btnResponder = botao("btnResponder", QStringLiteral("&Responder"));
    btnEncaminhar = botao("btnEncaminhar", QStringLiteral("Encamin&har"));
    btnExcluir = botao("btnExcluir", kExcluir);
    btnImprimir = botao("btnImprimir", QStringLiteral("Imprimir "));
    btnOpcoes = botao("btnOpcoes", QStringLiteral("&Opções"));
    btnFechar = botao("btnFechar", QStringLiteral("&Fechar"));

    auto* caixas = new QVBoxLayout;
    caixas->addWidget(pgcCorreio, 3);
    caixas->addWidget(mmoMensagem, 2);
    caixas->addWidget(chkTodasMensagens);
    auto* botoes = new QVBoxLayout;
    for (QPushButton* b : {btnReceber, btnNova, btnResponder, btnEncaminhar, btnExcluir, btnImprimir, btnOpcoes})
        botoes->addWidget(b);
    botoes->addStretch();
    botoes->addWidget(btnFechar);
    auto* principal = new QHBoxLayout(this);
    principal->addLayout(caixas, 1);
    principal->addLayout(botoes);

    // Wraps a member in ui::ShowErrors, so an exception thrown by a handler is reported instead of
    // leaving the slot. Only the close button is connected unwrapped.
    auto protegido = [this](void (TfrmCorreio::*metodo)()) { return [this, metodo] { ui::ShowErrors([&] { (this->*metodo)(); }); }; };
    connect(btnReceber, &QPushButton::clicked, this, protegido(&TfrmCorreio::btnReceberClick));
    connect(btnNova, &QPushButton::clicked, this, protegido(&TfrmCorreio::btnNovaClick));
    connect(btnResponder, &QPushButton::clicked, this, protegido(&TfrmCorreio::btnResponderClick));
    connect(btnEncaminhar, &QPushButton::clicked, this, protegido(&TfrmCorreio::btnEncaminharClick));
    connect(btnExcluir, &QPushButton::clicked, this, protegido(&TfrmCorreio::btnExcluirClick));
    connect(btnImprimir, &QPushButton::clicked, this, protegido(&TfrmCorreio::btnImprimirClick));
    connect(btnOpcoes, &QPushButton::clicked, this, protegido(&TfrmCorreio::btnOpcoesClick));
    connect(btnFechar, &QPushButton::clicked, this, &TfrmCorreio::btnFecharClick);
    // Switching between all messages and the last thirty days reloads the boxes as Receber does.
    connect(chkTodasMensagens, &QCheckBox::toggled, this, protegido(&TfrmCorreio::btnReceberClick));
    connect(pgcCorreio, &QTabWidget::currentChanged, this, protegido(&TfrmCorreio::pgcCorreioChange));
    // A click on the row that is already current moves no record and raises no record change. This
    // connection still lets that click mark the row read.
    connect(grdEntrada, &QTableView::clicked, this, protegido(&TfrmCorreio::MarcaLida));
    // Any move or change in either data set re-syncs the visible grid and the message pane.
    for (TClientDataSet* dados : {geralBD_->cdsMensagemRec, geralBD_->cdsMensagemEnv}) {
        connect(dados, &dal::TDataSet::CurrentRecordChanged, this, [this] { DadosParaGrade(); });
        connect(dados, &dal::TDataSet::DataSetChanged, this, [this] { DadosParaGrade(); });
    }
    // The received set's change notification: a new current row is read when the inbox grid has the focus.
    connect(geralBD_->cdsMensagemRec, &dal::TDataSet::CurrentRecordChanged, this, protegido(&TfrmCorreio::MarcaLida));
    // The filter makes Escape in any grid or in the pane close the window.
    for (QWidget* w : {static_cast<QWidget*>(grdEntrada), static_cast<QWidget*>(grdEnviados),
                       static_cast<QWidget*>(grdLixeira), static_cast<QWidget*>(mmoMensagem)})
        w->installEventFilter(this);
}

TfrmCorreio::~TfrmCorreio() = default;

// Builds a grid whose model is owned by the grid. The columns are rearranged after every model
// reset, and a change of current row in the grid is pushed to the data set.
QTableView* TfrmCorreio::CriaGrade(const char* nome, TClientDataSet* dados, const QStringList& campos,
                                   const QStringList& titulos) {
    auto* grade = new QTableView(this);
    grade->setObjectName(QLatin1String(nome));
    auto* modelo = new TModeloCaixa(dados, campos, titulos, grade);
    grade->setModel(modelo);
    grade->setSelectionBehavior(QAbstractItemView::SelectRows);
    grade->setSelectionMode(QAbstractItemView::SingleSelection);
    grade->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grade->verticalHeader()->hide();
    grade->setWordWrap(false);
    connect(modelo, &QAbstractItemModel::modelReset, grade, [grade, modelo] { ArrumaColunas(grade, modelo); });
    ArrumaColunas(grade, modelo);
    connect(grade->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this, grade](const QModelIndex& atual) { ui::ShowErrors([&] { GradeParaDados(grade, atual.row()); }); });
    return grade;
}

// --- boxes --------------------------------------------------------------------------------------------------

TfrmCorreio::TCaixa TfrmCorreio::CaixaVisivel() const {
    // Any page other than sent and trash counts as the inbox, including the hidden print page.
    const QWidget* p = pgcCorreio->currentWidget();
    return p == tbsEnviados ? cxEnviados : p == tbsLixeira ? cxLixeira : cxEntrada;
}

QTableView* TfrmCorreio::GradeDaCaixa(TCaixa caixa) const {
    return caixa == cxEnviados ? grdEnviados : caixa == cxLixeira ? grdLixeira : grdEntrada;
}

TClientDataSet* TfrmCorreio::DadosDaCaixa(TCaixa caixa) const {
    // The trash reads the same received data set as the inbox.
    return caixa == cxEnviados ? geralBD_->cdsMensagemEnv : geralBD_->cdsMensagemRec;
}

void TfrmCorreio::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Only shows raised by the program (not by the window system, for example on restore) run
    // FormShow.
    if (!event->spontaneous()) ui::ShowErrors([this] { FormShow(); });
}

void TfrmCorreio::FormShow() {
    CampoIndice = QStringLiteral("DTA_MENSAGEM");
    btnReceberClick();
    // setCurrentWidget emits currentChanged only when the page really changes. The else branch
    // makes sure the page setup still runs once when the inbox is already current.
    if (pgcCorreio->currentWidget() != tbsEntrada) pgcCorreio->setCurrentWidget(tbsEntrada); // runs the page change
    else pgcCorreioChange();
}

void TfrmCorreio::AbreUsuarios() {
    // The login of the sender and of the recipient is looked up in the general module's user list.
    if (!geral_->cdsUsuarioCon->Active()) geral_->cdsUsuarioCon->Open();
}

void TfrmCorreio::AbreCaixa(TClientDataSet* dados) {
    // Closes the data set so the new parameters take effect on reopen. Without "all messages", a
    // processing date of the 31st loads messages from the 1st onward.
    dados->Close();
    dados->Params().ParamByName(QStringLiteral("DataIni"))
        ->SetAsDateTime(chkTodasMensagens->isChecked() ? rtl::EncodeDate(1900, 1, 1)
                                                       : rtl::IncDay(Aplicacao->DataProcessamento(), -30));
    dados->Params().ParamByName(QStringLiteral("Usuario"))->SetAsInteger(Aplicacao->Usuario());
    dados->Open();
}

void TfrmCorreio::btnReceberClick() {
    AbreUsuarios();
    AbreCaixa(geralBD_->cdsMensagemRec);
    // The sent set is reloaded only while it is visible; otherwise pgcCorreioChange reloads it
    // when its page is chosen.
    if (CaixaVisivel() == cxEnviados) AbreCaixa(geralBD_->cdsMensagemEnv);
}

void TfrmCorreio::Ordena(TClientDataSet* dados) {
    // Sets the order only when the data set has none, so an index already set is kept.
    if (dados->IndexFieldNames().isEmpty()) dados->SetIndexFieldNames(CampoIndice);
}

void TfrmCorreio::pgcCorreioChange() {
    TClientDataSet* recebidas = geralBD_->cdsMensagemRec;
    const TCaixa caixa = CaixaVisivel();
    if (caixa == cxEnviados) {
        TClientDataSet* enviadas = geralBD_->cdsMensagemEnv;
        enviadas->Close();
        enviadas->SetFilter(kFiltroEnviados);
        enviadas->SetFiltered(true);
        AbreUsuarios();
        AbreCaixa(enviadas);
        Ordena(enviadas);
    } else {
        recebidas->SetFilter(caixa == cxEntrada ? kFiltroEntrada : kFiltroLixeira);
        recebidas->SetFiltered(true);
        Ordena(recebidas);
        // In the inbox the first unread row, if any, becomes current.
        if (caixa == cxEntrada && recebidas->Active()) recebidas->Locate(QStringLiteral("SITUACAO"), QStringLiteral("N"));
    }
    btnExcluir->setText(caixa == cxLixeira ? QStringLiteral("Ex&cluir (342)") : kExcluir);
    // Deleting from the trash needs function 342; deleting from the other boxes is always enabled.
    btnExcluir->setEnabled(caixa != cxLixeira || geral_->PermissaoFuncao(Aplicacao->Usuario(), kFuncaoExcluirLixeira));
    btnResponder->setEnabled(caixa != cxEnviados);
    DadosParaGrade();
    // Focus matters here: MarcaLida acts only while the inbox grid has the focus.
    GradeDaCaixa(caixa)->horizontalScrollBar()->setValue(0);
    GradeDaCaixa(caixa)->setFocus();
}

void TfrmCorreio::MostraMensagem() {
    TClientDataSet* dados = DadosDaCaixa(CaixaVisivel());
    const QString texto = dados->Active() && !dados->IsEmpty()
                              ? dados->FieldByName(QStringLiteral("MENSAGEM"))->AsString()
                              : QString();
    // The pane is set only when the text differs, which keeps its scroll position when the same
    // message is shown again.
    if (mmoMensagem->toPlainText() != texto) mmoMensagem->setPlainText(texto);
}

void TfrmCorreio::GradeParaDados(QTableView* grade, int linha) {
    // Ignores moves made while DadosParaGrade is moving the grid, moves in a grid of a hidden box
    // (inbox and trash share one data set), and rows below zero.
    if (sincronizando_ || grade != GradeDaCaixa(CaixaVisivel()) || linha < 0) return;
    TClientDataSet* dados = DadosDaCaixa(CaixaVisivel());
    if (!dados->Active() || linha == dados->CurrentViewRow()) return;
    // Ends any pending edit before the record moves.
    dados->CheckBrowseMode();
    dados->GotoViewRow(linha); // the received set's change notification marks the row read
}

void TfrmCorreio::DadosParaGrade() {
    // The flag makes the selection change below not come back through GradeParaDados.
    if (sincronizando_) return;
    sincronizando_ = true;
    QTableView* grade = GradeDaCaixa(CaixaVisivel());
    TClientDataSet* dados = DadosDaCaixa(CaixaVisivel());
    const int linha = dados->Active() ? dados->CurrentViewRow() : -1;
    if (linha >= 0 && linha < grade->model()->rowCount()) {
        // A row made current keeps the column the user is in, else the first one shown (so the grid stays
        // scrolled to its left edge).
        const int coluna = grade->currentIndex().isValid() && !grade->isColumnHidden(grade->currentIndex().column())
                               ? grade->currentIndex().column()
                               : PrimeiraColuna(grade);
        const QModelIndex i = grade->model()->index(linha, coluna);
        // The current index is set only when the row differs, so an unchanged row raises no new
        // selection signal.
        if (grade->currentIndex().row() != linha) grade->selectionModel()->setCurrentIndex(
            i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    sincronizando_ = false;
    MostraMensagem();
}

void TfrmCorreio::MarcaLida() {
    TClientDataSet* dados = geralBD_->cdsMensagemRec;
    // marcando_ stops the record-change notification that Edit and Post raise from coming back in
    // here. Marking also needs the inbox grid to have the focus and the row to be unread.
    if (marcando_ || !grdEntrada->hasFocus() || !dados->Active() || dados->IsEmpty()) return;
    // Nothing is marked while the set is already editing or inserting.
    if (dados->State() != dal::dsBrowse) return;
    if (dados->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("N")) return;
    marcando_ = true;
    // The bookmark puts the marked row back as current if the post moved the cursor.
    const dal::TBookmark linha = dados->Bookmark();
    try {
        dados->Edit();
        dados->FieldByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("L"));
        dados->Post(); // applied at once; a refused apply leaves the row in edit state
        if (dados->BookmarkValid(linha)) dados->GotoBookmark(linha);
    } catch (...) {
        // The flag is cleared before rethrowing, so a failed mark does not block later ones;
        // ShowErrors reports the error.
        marcando_ = false;
        throw;
    }
    marcando_ = false;
}

// --- delete -------------------------------------------------------------------------------------------------

void TfrmCorreio::btnExcluirClick() {
    const TCaixa caixa = CaixaVisivel();
    TClientDataSet* dados = DadosDaCaixa(caixa);
    if (!dados->Active() || dados->IsEmpty()) return;
    // Inbox: SITUACAO becomes 'E' (to the trash). Sent: SITUACAO_ORIGEM becomes 'E'. Trash: after
    // confirmation, SITUACAO becomes 'D'. In each case the row then leaves its box's filter.
    QString campo = QStringLiteral("SITUACAO"), valor = QStringLiteral("E");
    if (caixa == cxEnviados) {
        campo = QStringLiteral("SITUACAO_ORIGEM");
    } else if (caixa == cxLixeira) {
        if (ui::Dialogs().messageDlg(QStringLiteral("Deseja excluir permanentemente esta mensagem?"),
                                     ui::MsgType::Confirmation, ui::mbYesNo) != ui::mrYes)
            return;
        // Only a row still marked 'E' is deleted from the trash.
        if (dados->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("E")) return;
        valor = QStringLiteral("D");
    }
    dados->Edit();
    dados->FieldByName(campo)->SetAsString(valor);
    dados->Post();
}

// --- new, reply, forward ------------------------------------------------------------------------------------

QString TfrmCorreio::NomeUsuario(int usuario) const {
    TClientDataSet* consulta = geral_->cdsConsulta;
    consulta->Close();
    // Returns an empty name when no user has that number.
    consulta->CommandText = QStringLiteral("select NOME from GER_USUARIO where USUARIO = ") + QString::number(usuario);
    consulta->Open();
    const QString nome = consulta->IsEmpty() ? QString() : consulta->Fields()[0]->AsString();
    consulta->Close();
    return nome;
}

QString TfrmCorreio::DiaEData(double momento, const QString& dataTexto) {
    // The weekday of the moment, then the given date text, for example "<weekday>, <date text>".
    return RetornaDiaSemana(momento, 1) + QStringLiteral(", ") + dataTexto;
}

QString TfrmCorreio::Assinatura() const {
    const rtl::TDateTime agora = rtl::Now();
    // Two line breaks, the current user's name, then the weekday and the current date-time.
    return QStringLiteral("\n\n") + NomeUsuario(Aplicacao->Usuario()) + QLatin1Char('\n') +
           DiaEData(agora, rtl::DateTimeToStr(agora));
}

void TfrmCorreio::btnNovaClick() {
    Escreve(QString(), QString(), Assinatura());
}

QString TfrmCorreio::Citacao(TClientDataSet* dados, const QString& textoTeste) const {
    const QString mensagem = dados->FieldByName(QStringLiteral("MENSAGEM"))->AsString();
    QString corpo = mensagem;
    // The sender's name and the message date are added under the quoted body only when the test
    // text is empty or missing from the message. If the message already names the sender, the
    // footer is not repeated.
    if (textoTeste.isEmpty() || !mensagem.contains(textoTeste)) {
        const dal::TField* data = dados->FieldByName(QStringLiteral("DTA_MENSAGEM"));
        corpo += QLatin1Char('\n') + NomeUsuario(dados->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsInteger()) +
                 QLatin1Char('\n') + DiaEData(data->AsDateTime(), data->AsString());
    }
    return Assinatura() + QStringLiteral("\n-------------- MENSAGEM ORIGINAL --------------\n") + corpo;
}

void TfrmCorreio::btnResponderClick() {
    TClientDataSet* dados = geralBD_->cdsMensagemRec;
    if (!dados->Active() || dados->IsEmpty()) return;
    const QString remetente = NomeUsuario(dados->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsInteger());
    // A reply goes to ENVIADOPOR with the subject prefixed "RESPOSTA: ", and it quotes with the
    // sender's name as the test text.
    Escreve(dados->FieldByName(QStringLiteral("ENVIADOPOR"))->AsString(),
            QStringLiteral("RESPOSTA: ") + dados->FieldByName(QStringLiteral("ASSUNTO"))->AsString(),
            Citacao(dados, remetente));
}

void TfrmCorreio::btnEncaminharClick() {
    const bool enviados = CaixaVisivel() == cxEnviados;
    TClientDataSet* dados = DadosDaCaixa(CaixaVisivel());
    if (!dados->Active() || dados->IsEmpty()) return;
    // In the sent box the test text is the origin user's name; in the other boxes it is
    // ENVIADOPOR.
    const QString teste = enviados ? NomeUsuario(dados->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsInteger())
                                   : dados->FieldByName(QStringLiteral("ENVIADOPOR"))->AsString();
    Escreve(QString(), QStringLiteral("ENC.: ") + dados->FieldByName(QStringLiteral("ASSUNTO"))->AsString(),
            Citacao(dados, teste));
}

void TfrmCorreio::Escreve(const QString& para, const QString& assunto, const QString& mensagem) {
    TfrmNovaMensagem nova(this, geral_, geralBD_);
    nova.Prepara(para, assunto, mensagem);
    // Only a sent message reloads the boxes, and pgcCorreioChange then reapplies the visible box's
    // filter.
    if (nova.exec() != QDialog::Accepted) return;
    btnReceberClick();
    pgcCorreioChange();
}

// --- print ------------------------------------------------------------------------------------------------

void TfrmCorreio::btnImprimirClick() {
    const TCaixa caixa = CaixaVisivel();
    TClientDataSet* dados = DadosDaCaixa(caixa);
    if (!dados->Active() || dados->IsEmpty()) return;
    mmoImprimir->clear();
    // A fixed width equal to the report's text width; Quebra breaks the text with the pane's font.
    mmoImprimir->setFixedWidth(TRelatorioMensagem::kLarguraTexto);
    TRelatorioMensagem relatorio;
    relatorio.Titulo = caixa == cxEnviados  ? QStringLiteral("Mensagem Enviada")
                       : caixa == cxEntrada ? QStringLiteral("Mensagem Recebida")
                                            : QStringLiteral("Mensagem");
    relatorio.De = NomeUsuario(dados->FieldByName(QStringLiteral("USUARIO_ORIGEM"))->AsInteger());
    relatorio.Para = NomeUsuario(dados->FieldByName(QStringLiteral("USUARIO_DESTINO"))->AsInteger());
    relatorio.Assunto = dados->FieldByName(QStringLiteral("ASSUNTO"))->AsString();
    const dal::TField* data = dados->FieldByName(QStringLiteral("DTA_MENSAGEM"));
    relatorio.EnviadoEm = DiaEData(data->AsDateTime(), data->AsString());
    mmoImprimir->setPlainText(dados->FieldByName(QStringLiteral("MENSAGEM"))->AsString());
    relatorio.Linhas = TRelatorioMensagem::Quebra(mmoImprimir->toPlainText(), mmoImprimir->font());
    // Keeps the broken lines of the last print in the form.
    linhasImpressas_ = relatorio.Linhas;
    relatorio.NomeEmpresa = Aplicacao->NomeEmpresa();
    relatorio.RazaoSocial = Aplicacao->RazaoSocial();
    relatorio.NomeUsuario = Aplicacao->NomeUsuario();
    relatorio.Data = rtl::DateToStr(rtl::Date());
    // relatorio lives on the stack, so the drawing function is valid only while the preview call
    // runs; the default preview is modal and finishes before this returns.
    Previa()(this, [&relatorio](QPagedPaintDevice* d) { return relatorio.Render(d); });
}

// --- options, close -----------------------------------------------------------------------------------------

void TfrmCorreio::btnOpcoesClick() {
    TfrmOpcoesCorreio opcoes(this, geral_);
    opcoes.exec();
}

void TfrmCorreio::btnFecharClick() {
    Fecha();
}

void TfrmCorreio::Fecha() {
    // Inside an MDI subwindow the subwindow is closed; otherwise the widget itself is closed.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) sub->close();
    else close();
}

bool TfrmCorreio::eventFilter(QObject* watched, QEvent* event) {
    // Escape is consumed here, so the watched widget never receives it.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Fecha();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
