/*
 * A modal dialog that maintains the company and dealer rows held by the shared general, billing
 * and NF-e data modules, with pages built by TConstrutorFormulario from field descriptions. While
 * open, it chains its own steps into the dealer data set's BeforePost and AfterInsert and gives
 * the general module an EIS-mapping callback; the destructor restores all three. Password columns
 * are shown deciphered in unbound boxes and written back enciphered by SenhaEditada. The EIS
 * company/dealer codes live in a separate table that MostraCodigosEIS reads and AtualizaRevendaEIS
 * rewrites. done refuses to close while either data set holds unsaved changes.
 */
#include "shell/empresa_revenda/frm_mnt_empresa_revenda.h"

#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "components/data_source.h"
#include "components/date_picker.h"
#include "components/db_check_box.h"
#include "components/db_controles.h"
#include "components/edit_sel_registro.h"
#include "connection/dm_conexao.h"
#include "data/billing/dm_faturamento.h"
#include "data/general/dm_geral.h"
#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "platform/data/client_dataset.h"
#include "platform/data/dataset_model.h"
#include "platform/data/param.h"
#include "platform/data/run_in_transaction.h"
#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace empresa_revenda;

namespace {

QString N(int i) {
    return QString::number(i);
}

// Gives 0 for a null or closed data set, a missing field or a null value, so callers can pass its
// result straight into parameters and comparisons.
int Inteiro(dal::TDataSet* ds, const char* campo) {
    dal::TField* f = ds && ds->Active() ? ds->FindField(QLatin1String(campo)) : nullptr;
    return f && !f->IsNull() ? f->AsInteger() : 0;
}

// Opens a data set again with its parameters set (name, value pairs).
void Reabre(dal::TClientDataSet* ds, const QList<QPair<const char*, QVariant>>& params) {
    // Closed first, so the new parameter values take effect when the data set opens again.
    ds->Close();
    for (const auto& p : params) ds->Params().ParamByName(QLatin1String(p.first))->SetValue(p.second);
    ds->Open();
}

}  // namespace

// MontaTela pairs each of these columns with the first box the builder made for it, so each column
// needs a line-edit box in Campos().
const QStringList& TfrmMntEmpresaRevenda::ColunasSenha() {
    static const QStringList colunas{
        QStringLiteral("SENHA_EMAIL"),     QStringLiteral("NFE_SENHA_EMAIL"),
        QStringLiteral("NFS_SENHA_EMAIL"), QStringLiteral("PASSWORD_CERTIFICADO"),
        QStringLiteral("SENHA_SMS"),       QStringLiteral("SENHA_NFSE"),
        QStringLiteral("SENHA_LOJA_ICARROS"), QStringLiteral("SENHA_LOJA_ICARROS_FINANCEIRA"),
        QStringLiteral("SENHA_ACESSO_CHECKAUTO"),
    };
    return colunas;
}

TfrmMntEmpresaRevenda::TfrmMntEmpresaRevenda(QWidget* parent)
    : QDialog(parent), geral_(dmGeral), faturamento_(Faturamento()), nfe_(dmNotaFiscalEletronica) {
    setObjectName(QStringLiteral("frmMntEmpresaRevenda"));
    setWindowTitle(QStringLiteral("Manutenção de Empresas e Revendas"));
    setModal(true);
    // When the global module does not exist, one is made with qApp as its parent, so it outlives
    // this form.
    if (!nfe_) nfe_ = new TdmNotaFiscalEletronica(qApp, dmConexao);
    cdsFormularios_ = geral_->FindComponentAs<dal::TClientDataSet>(QStringLiteral("cdsFormularios"));
    cdsRevendaCon_ = geral_->FindComponentAs<dal::TClientDataSet>(QStringLiteral("cdsConRevenda"));
    // Each data source is a named direct child of this form. MontaTela collects them by object
    // name for the builder's lists, so they must all be made before MontaTela runs.
    const auto fonte = [this](const char* nome, dal::TDataSet* ds) {
        auto* f = new TDataSource(this, QLatin1String(nome));
        f->SetDataSet(ds);
        return f;
    };
    dsEmpresa = fonte("dsEmpresa", geral_->cdsEmpresa);
    dsRevenda = fonte("dsRevenda", geral_->cdsRevenda);
    dsEstado = fonte("dsEstado", geral_->cdsEstado);
    dsMarca = fonte("dsMarca", geral_->cdsMarca);
    dsTipoVia = fonte("dsTipoVia", geral_->cdsTipoVia);
    dsFormularios = fonte("dsFormularios", cdsFormularios_);
    dsCodigoTributacao = fonte("dsCodigoTributacao", geral_->cdsCodigoTributacao);
    dsObservacaoPadrao = fonte("dsObservacaoPadrao", geral_->cdsObservacaoPadrao);
    dsRevendaCon = fonte("dsRevendaCon", cdsRevendaCon_);
    dsUsuarioCon = fonte("dsUsuarioCon", geral_->cdsUsuarioCon);
    dsCodFiscalOperacao = fonte("dsCodFiscalOperacao", faturamento_->cdsCodFiscalOperacao);
    dsCondicaoPagto = fonte("dsCondicaoPagto", faturamento_->cdsCondicaoPagto);
    dsMotivoCanNFSe = fonte("dsMotivoCanNFSe", faturamento_->cdsMotivoCanNFSe);
    dsWebServices = fonte("dsWebServices", nfe_->cdsWebServices);
    EscolheArquivo = [this](const QString& filtro, const QString& extensao) {
        // "Description|*.ext" as the file dialog writes it: "Description (*.ext)".
        const QStringList partes = filtro.split(QLatin1Char('|'));
        QString filtroQt;
        for (int i = 0; i + 1 < partes.size(); i += 2)
            filtroQt += (filtroQt.isEmpty() ? QString() : QStringLiteral(";;")) + partes[i] + QStringLiteral(" (") +
                        QString(partes[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
        QFileDialog dialogo(this);
        dialogo.setFileMode(QFileDialog::ExistingFile);
        dialogo.setNameFilter(filtroQt);
        dialogo.setDefaultSuffix(extensao);
        return dialogo.exec() == QDialog::Accepted ? dialogo.selectedFiles().value(0) : QString();
    };
    // The widgets must exist before FormCreate opens the lists and fills the boxes, so the order
    // of these calls matters.
    MontaTela();
    MontaBotoes();
    MontaLegendas();
    FormCreate();
    LigaRegras();

    // The dealer set's steps the form adds while it is open: the EIS boxes read before each post, the pages of
    // a new dealer, and the EIS mapping after each post.
    dal::TClientDataSet* revenda = geral_->cdsRevenda;
    // The previous handlers are kept so the new ones can call them, and so the destructor can put
    // them back.
    beforePostAnterior_ = revenda->BeforePost;
    afterInsertAnterior_ = revenda->AfterInsert;
    // The EIS boxes are unbound, so their text is read into iPvEmpresaEIS and iPvRevendaEIS before
    // each post. Text that is not a number, or is empty, counts as 0, and AtualizaRevendaEIS then
    // only clears the old mapping.
    revenda->BeforePost = [this](dal::TDataSet* ds) {
        bool ok = false;
        iPvEmpresaEIS = edtEmpresaEIS->text().trimmed().toInt(&ok);
        if (!ok) iPvEmpresaEIS = 0;
        iPvRevendaEIS = edtRevendaEIS->text().trimmed().toInt(&ok);
        if (!ok) iPvRevendaEIS = 0;
        if (beforePostAnterior_) beforePostAnterior_(ds);
    };
    // The previous handler runs first. A new dealer then starts with empty EIS boxes, on the first
    // page of Parameters, with focus on its code box.
    revenda->AfterInsert = [this](dal::TDataSet* ds) {
        if (afterInsertAnterior_) afterInsertAnterior_(ds);
        edtEmpresaEIS->clear();
        edtRevendaEIS->clear();
        pgcRevenda->setCurrentWidget(construtor_->Pagina(QStringLiteral("&Propriedades")));
        construtor_->SubPaginas(QStringLiteral("P&arâmetros"))->setCurrentIndex(0);
        if (QWidget* codigo = construtor_->Caixas(QStringLiteral("REVENDA")).value(0)) codigo->setFocus();
    };
    // Cleared in the destructor, so the data module never calls into a destroyed form.
    geral_->AtualizaRevendaEIS = [this] { AtualizaRevendaEIS(); };
    // Enter in a box writes its text; it never presses a button of the form.
    for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
}

TfrmMntEmpresaRevenda::~TfrmMntEmpresaRevenda() {
    geral_->AtualizaRevendaEIS = nullptr;
    geral_->cdsRevenda->BeforePost = beforePostAnterior_;
    geral_->cdsRevenda->AfterInsert = afterInsertAnterior_;
}

void TfrmMntEmpresaRevenda::MontaTela() {
    QHash<QString, TDataSource*> listas;
    // Only direct children are taken, which are the data sources made in the constructor, keyed by
    // their object names.
    for (TDataSource* f : findChildren<TDataSource*>(QString(), Qt::FindDirectChildrenOnly))
        listas.insert(f->objectName(), f);
    // Only the company and dealer sources are bound through TFonte; any other source is null.
    construtor_ = std::make_unique<TConstrutorFormulario>(
        [this](TFonte f) { return f == TFonte::Empresa ? dsEmpresa : f == TFonte::Revenda ? dsRevenda : nullptr; },
        listas);
    auto* l = new QVBoxLayout(this);

    // The company area.
    pgcEmpresa = construtor_->CriaPaginas(this, QStringLiteral("pgcEmpresa"), PaginasEmpresa());
    l->addWidget(pgcEmpresa);
    // The dealer area: the list of dealers with their navigator, and the dealer pages.
    auto* baixo = new QHBoxLayout;
    grpRevendas = new QGroupBox(QStringLiteral("Revendas [Matriz e Filiais]"), this);
    grpRevendas->setObjectName(QStringLiteral("grpRevendas"));
    auto* lr = new QVBoxLayout(grpRevendas);
    grdRevendas = new QTableView(grpRevendas);
    grdRevendas->setObjectName(QStringLiteral("grdRevendas"));
    grdRevendas->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdRevendas->setSelectionMode(QAbstractItemView::SingleSelection);
    grdRevendas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdRevendas->verticalHeader()->hide();
    grdRevendas->horizontalHeader()->hide();
    grdRevendas->horizontalHeader()->setStretchLastSection(true);
    grdRevendas->setMaximumWidth(220);
    lr->addWidget(grdRevendas);
    navRevenda = new TDBNavigator(grpRevendas);
    navRevenda->setObjectName(QStringLiteral("navRevenda"));
    navRevenda->SetDataSource(dsRevenda);
    navRevenda->SetVisibleButtons(
        {nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel});
    // Every dealer navigator action first runs the dealer checks, which can warn and return false.
    navRevenda->BeforeAction = [this](TNavigateBtn b) { return ChecaNavegadorRevenda(b); };
    lr->addWidget(navRevenda);
    baixo->addWidget(grpRevendas);
    pgcRevenda = construtor_->CriaPaginas(this, QStringLiteral("pgcRevenda"), PaginasRevenda());
    baixo->addWidget(pgcRevenda, 1);
    l->addLayout(baixo, 1);

    construtor_->CriaCaixas(Campos());

    // The company pages' navigators and close buttons.
    const QList<TNavigateBtn> todos{nbFirst, nbPrior, nbNext, nbLast, nbEdit, nbPost, nbCancel, nbRefresh};
    // k walks PaginasEmpresa() in step with the three navigators. The names become navEmpresa,
    // navEmpresa2, navEmpresa3 and btnFechaJanela, btnFechaJanela2, btnFechaJanela3, and the third
    // navigator has no Edit button.
    int k = 0;
    for (TDBNavigator** nav : {&navEmpresa, &navMobile, &navControle}) {
        QWidget* pagina = construtor_->Pagina(PaginasEmpresa().at(k));
        auto* linha = new QHBoxLayout;
        *nav = new TDBNavigator(pagina);
        (*nav)->setObjectName(QStringLiteral("navEmpresa") + (k ? N(k + 1) : QString()));
        (*nav)->SetDataSource(dsEmpresa);
        QList<TNavigateBtn> botoes = todos;
        if (k == 2) botoes.removeAll(nbEdit);
        (*nav)->SetVisibleButtons(botoes);
        (*nav)->BeforeAction = [this](TNavigateBtn) { return ChecaNavegadorEmpresa(); };
        auto* fecha = new QPushButton(QStringLiteral("Fecha janela"), pagina);
        fecha->setObjectName(QStringLiteral("btnFechaJanela") + (k ? N(k + 1) : QString()));
        connect(fecha, &QPushButton::clicked, this, &QWidget::close);
        btnFechaJanela << fecha;
        linha->addWidget(*nav);
        linha->addStretch();
        linha->addWidget(fecha);
        // The static_cast relies on every company page the builder makes having a vertical layout.
        static_cast<QVBoxLayout*>(pagina->layout())->addLayout(linha);
        ++k;
    }

    // The legend button of the database group sits beside it on its page.
    QWidget* senhaBD = construtor_->Pagina(QStringLiteral("P&arâmetros>Troca de Senha / Banco de Dados"));
    btnLegendaBancoDados = new QPushButton(QStringLiteral("?"), senhaBD);
    btnLegendaBancoDados->setObjectName(QStringLiteral("btnLegendaBancoDados"));
    btnLegendaBancoDados->setMaximumWidth(30);
    senhaBD->layout()->addWidget(btnLegendaBancoDados);

    // The cancellation reasons of NFS-e on their own panel, on a page that is not shown.
    const QString paginaMotivo = QStringLiteral("NFS-e>Motivo Cancelamento");
    QWidget* motivo = construtor_->Pagina(paginaMotivo);
    pnlMotivoCancelamento = new QGroupBox(QStringLiteral("Cadastro Motivo Cancelamento NFS-e"), motivo);
    pnlMotivoCancelamento->setObjectName(QStringLiteral("pnlMotivoCancelamento"));
    auto* lm = new QVBoxLayout(pnlMotivoCancelamento);
    for (const auto& [coluna, rotulo, tamanho] :
         {std::tuple{"CODIGO", "Código", 6}, std::tuple{"DESCRICAO", "Descrição", 30}}) {
        auto* e = new TDBEdit(pnlMotivoCancelamento);
        e->setObjectName(QStringLiteral("dbMotivo") + QLatin1String(coluna));
        e->SetMaxLength(tamanho);
        e->SetDataSource(dsMotivoCanNFSe);
        e->SetDataField(QLatin1String(coluna));
        lm->addWidget(new QLabel(QString::fromUtf8(rotulo), pnlMotivoCancelamento));
        lm->addWidget(e);
    }
    navMotivoCancelamento = new TDBNavigator(pnlMotivoCancelamento);
    navMotivoCancelamento->setObjectName(QStringLiteral("navMotivoCancelamento"));
    navMotivoCancelamento->SetDataSource(dsMotivoCanNFSe);
    lm->addWidget(navMotivoCancelamento);
    motivo->layout()->addWidget(pnlMotivoCancelamento);
    QTabWidget* nfse = construtor_->SubPaginas(QStringLiteral("NFS-e"));
    // The page stays in the tab widget with its tab hidden.
    nfse->setTabVisible(nfse->indexOf(motivo), false);

    // The password boxes: plain, masked, never bound.
    for (const QString& coluna : ColunasSenha()) {
        TSenha s;
        s.Caixa = qobject_cast<QLineEdit*>(construtor_->Caixas(coluna).value(0));
        // textEdited fires only for the user's typing, not for setText, so MostraSenhas can fill
        // the boxes without calling SenhaEditada.
        connect(s.Caixa, &QLineEdit::textEdited, this, [this, coluna] { SenhaEditada(coluna); });
        senhas_.insert(coluna, s);
    }

    // These lookups depend on the builder having made boxes with these column and object names.
    edtRevendaMatriz = qobject_cast<TDBEditSelRegistro*>(construtor_->Caixas(QStringLiteral("NFS_REVENDA_MATRIZ")).value(0));
    edtEmpresaEIS = findChild<QLineEdit*>(QStringLiteral("edtEmpresaEIS"));
    edtRevendaEIS = findChild<QLineEdit*>(QStringLiteral("edtRevendaEIS"));
    chkLogaSQL = findChild<QAbstractButton*>(QStringLiteral("chkLogaSQL"));
    // Entering an EIS box edits the dealer.
    edtEmpresaEIS->installEventFilter(this);
    edtRevendaEIS->installEventFilter(this);
    // The company pages never scroll: each shows its boxes whole.
    for (const QString& caminho : PaginasEmpresa()) {
        QScrollArea* rolagem = construtor_->Rolagem(caminho);
        // The minimum height is the content's natural height plus the top and bottom frames.
        rolagem->setMinimumHeight(rolagem->widget()->sizeHint().height() + 2 * rolagem->frameWidth());
        rolagem->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // A dealer page over pages of its own keeps for its own boxes no more height than they take (none when it
    // has none), and leaves the rest to its pages.
    for (const QString& caminho : PaginasRevenda()) {
        // Only dealer pages that have sub-pages are trimmed; plain pages keep their scroll area as
        // built.
        if (!construtor_->SubPaginas(caminho)) continue;
        QScrollArea* rolagem = construtor_->Rolagem(caminho);
        const QList<QWidget*> caixas = rolagem->widget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        if (caixas.isEmpty())
            rolagem->hide();
        else
            rolagem->setMaximumHeight(rolagem->widget()->sizeHint().height() + 2 * rolagem->frameWidth());
    }
    // 1100 by 760 where the screen has room; never larger than its free area.
    QSize tamanho(1100, 760);
    // On an available area of 1024×768 this gives 1100×760 bounded to 1004×728, that is 1004×728.
    if (const QScreen* tela = screen()) tamanho = tamanho.boundedTo(tela->availableGeometry().size() - QSize(20, 40));
    resize(tamanho);
}

// The numbered steps run in order. They all rely on MontaTela's widgets, and the iPv fields set
// here are the baseline that RevendaMudou and EmpresaMudou compare against.
void TfrmMntEmpresaRevenda::FormCreate() {
    const int empresaSessao = Aplicacao->Empresa();
    // 1. The lists: the general ones, the payment terms of the session's company, the forms of the
    //    company row and the lists of the dealer row, each with its order.
    for (dal::TClientDataSet* ds : {geral_->cdsEmpresa, geral_->cdsRevenda, geral_->cdsEstado, geral_->cdsMarca,
                                    geral_->cdsTipoVia, geral_->cdsUsuarioCon, nfe_->cdsWebServices,
                                    faturamento_->cdsMotivoCanNFSe})
        if (!ds->Active()) ds->Open();
    // Payment terms follow the session's company. The forms follow the current company row, or 0
    // when there is none.
    Reabre(faturamento_->cdsCondicaoPagto, {{"EMPRESA", empresaSessao}});
    Reabre(cdsFormularios_, {{"EMPRESA", Inteiro(geral_->cdsEmpresa, "EMPRESA")}});
    geral_->cdsCodigoTributacao->SetIndexFieldNames(QStringLiteral("DES_CODIGO_TRIBUTACAO"));
    faturamento_->cdsCodFiscalOperacao->SetIndexFieldNames(QStringLiteral("DES_CODFISCAL_OPERACAO"));
    geral_->cdsObservacaoPadrao->SetIndexFieldNames(QStringLiteral("ABREVIADA"));
    AbreListasDaRevenda();

    // The dealer list shows the trade names; a row picked in it becomes the current dealer.
    modeloRevendas_ = new dal::TDataSetModel(geral_->cdsRevenda, this);
    grdRevendas->setModel(modeloRevendas_);
    const auto soNome = [this] {
        for (int c = 0; c < modeloRevendas_->columnCount(); ++c) {
            const dal::TField* f = modeloRevendas_->FieldOfColumn(c);
            grdRevendas->setColumnHidden(c, !f || f->FieldName != QLatin1String("NOME_FANTASIA"));
        }
    };
    soNome();
    // A model reset can rebuild the columns, so the hiding is applied again.
    connect(modeloRevendas_, &QAbstractItemModel::modelReset, this, soNome);
    connect(grdRevendas->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual) {
                // A picked row moves the data set. RevendaMudou selects the grid row in turn, with
                // the selection model's signals blocked, so the two do not chase each other.
                if (atual.isValid() && geral_->cdsRevenda->Active()) geral_->cdsRevenda->GotoViewRow(atual.row());
            });
    // Both signals lead to RevendaMudou, which tells a new row apart from a change on the same row
    // by the stored keys.
    connect(geral_->cdsRevenda, &dal::TDataSet::CurrentRecordChanged, this, [this] { RevendaMudou(); });
    connect(geral_->cdsRevenda, &dal::TDataSet::DataSetChanged, this, [this] { RevendaMudou(); });
    connect(geral_->cdsRevenda, &dal::TDataSet::CurrentRecordChanged, this, [this] { PrestadoraMudou(); });

    // 2. The conversion month-end box exists only where the database has its column.
    geral_->cdsConsulta->Close();
    geral_->cdsConsulta->CommandText = QStringLiteral("SELECT * FROM GER_REVENDA  WHERE EMPRESA = ") +
                                       N(empresaSessao) + QStringLiteral("   AND REVENDA = ") +
                                       N(Aplicacao->Revenda());
    geral_->cdsConsulta->Open();
    const bool temEncerramento = geral_->cdsConsulta->FindField(QStringLiteral("EH_ENCERRAMES_CONVERSAO"));
    geral_->cdsConsulta->Close();
    if (auto* caixa = dynamic_cast<TDBCheckBox*>(construtor_->Caixas(QStringLiteral("EH_ENCERRAMES_CONVERSAO")).value(0))) {
        // Without the column the box is left unbound, so it never looks up a field that does not
        // exist. Its unnamed wrapper row is hidden with it.
        caixa->SetDataField(temEncerramento ? QStringLiteral("EH_ENCERRAMES_CONVERSAO") : QString());
        caixa->setVisible(temEncerramento);
        if (QWidget* linha = caixa->parentWidget(); linha && linha->objectName().isEmpty()) linha->setVisible(temEncerramento);
    }

    // 3. The password boxes.
    MostraSenhas(true);
    iPvEmpresa = Inteiro(geral_->cdsRevenda, "EMPRESA");
    iPvRevenda = Inteiro(geral_->cdsRevenda, "REVENDA");

    // 4. A Firebird database has no tablespaces to watch.
    if (Aplicacao->BancoDados() == QLatin1String("INTERBASE")) {
        construtor_->Grupo(QStringLiteral("P&arâmetros>Troca de Senha / Banco de Dados"),
                           QStringLiteral("Banco de Dados / Tamanho de Tablespaces"))
            ->hide();
        btnLegendaBancoDados->hide();
    }

    // 5. The company's NF-e integration: the integration's own page, or the dealer's e-mail box.
    const bool integracao = geral_->cdsEmpresa->Active() &&
                            geral_->cdsEmpresa->FieldByName(QStringLiteral("TIPOINT_NFE"))->AsString() ==
                                QLatin1String("M");
    QTabWidget* nfe = construtor_->SubPaginas(QStringLiteral("NF-e"));
    nfe->setTabVisible(nfe->indexOf(construtor_->Pagina(QStringLiteral("NF-e>Sivorn Tarnek NFe"))), integracao);
    // value(1) is the second box the builder made for NFE_ENVIA_EMAIL. It is shown only without
    // the integration.
    if (QWidget* envia = construtor_->Caixas(QStringLiteral("NFE_ENVIA_EMAIL")).value(1)) envia->setVisible(!integracao);
    if (integracao)
        construtor_->Grupo(QStringLiteral("NF-e>e-Mail"), QStringLiteral("Configuração de E-mail:"))
            ->setTitle(QStringLiteral("Configuração de envio E-mail:"));

    // The provider rules of the dealer row, before the municipality's own label below.
    RegrasPrestadora();
    // 6. The municipality of the dealer's CEP; a CEP that is not a number has none.
    bool cepNumero = false;
    // The CEP is read only when the dealer row has a non-zero company, and only text that converts
    // wholly to an integer is looked up. "88000000" converts, while "88000-000" does not.
    const int cep = Inteiro(geral_->cdsRevenda, "EMPRESA") ? CampoRevenda("CEP")->AsString().trimmed().toInt(&cepNumero) : 0;
    if (cepNumero && dmConexao) {
        const QVariant municipio = dal::FirstValue(dmConexao->SQLConnection,
                                                   QStringLiteral("select COD_MUNICIPIO from FAT_CEP where CEP = :CEP"),
                                                   {{"CEP", cep}});
        // For this one municipality code, the label and tooltip of lblNFS_AEDF are replaced.
        if (municipio.toInt() == 4205407) {
            QLabel* rotulo = findChild<QLabel*>(QStringLiteral("lblNFS_AEDF"));
            rotulo->setText(QStringLiteral("Número da AEDF:"));
            rotulo->setToolTip(
                QStringLiteral("Número da Autorização para Emissão de Documentos Fiscais Eletrônicos."));
        }
    }

    // 7. The head-office dealer: a dealer of the session's company.
    ConfiguraRevendaMatriz();
    // Recording the company here means EmpresaMudou does nothing until the company row really
    // changes.
    iPvEmpresa1 = Inteiro(geral_->cdsEmpresa, "EMPRESA");
    MostraCodigosEIS();
}

// The selector always lists the dealers of the session's company, not of the company row on
// screen. Its columns are cleared first, so repeated calls do not add duplicates.
void TfrmMntEmpresaRevenda::ConfiguraRevendaMatriz() {
    const int empresaSessao = Aplicacao->Empresa();
    edtRevendaMatriz->Connection = dmConexao ? dmConexao->SQLConnection : nullptr;
    edtRevendaMatriz->FieldIndex = QStringLiteral("REVENDA");
    edtRevendaMatriz->FieldLabel = QStringLiteral("NOME_FANTASIA");
    edtRevendaMatriz->Columns().Clear();
    edtRevendaMatriz->Columns().Add(QStringLiteral("Revenda"), 3, true, QString());
    edtRevendaMatriz->Columns().Add(QStringLiteral("Descrição"), 30, false, QString());
    edtRevendaMatriz->CommandText =
        QStringLiteral(" select REVENDA, NOME_FANTASIA   from GER_REVENDA  where EMPRESA = ") + N(empresaSessao);
}

// The operation codes and standard remarks follow the current dealer's keys, and the dealer list
// follows its company. The tax codes are opened once and then filtered in memory by company.
void TfrmMntEmpresaRevenda::AbreListasDaRevenda() {
    dal::TDataSet* revenda = geral_->cdsRevenda;
    const int empresa = Inteiro(revenda, "EMPRESA"), codigo = Inteiro(revenda, "REVENDA");
    Reabre(faturamento_->cdsCodFiscalOperacao, {{"EMPRESA", empresa}, {"REVENDA", codigo}});
    Reabre(geral_->cdsObservacaoPadrao, {{"EMPRESA", empresa}, {"REVENDA", codigo}});
    Reabre(cdsRevendaCon_, {{"EMPRESA", empresa}});
    dal::TClientDataSet* trib = geral_->cdsCodigoTributacao;
    if (!trib->Active()) trib->Open();
    trib->SetFilter(QStringLiteral("EMPRESA = ") + N(empresa));
    trib->SetFiltered(true);
}

// Only a new company in browse state reloads the forms and the head-office selector. It also
// brings back the Edit and Post buttons that RevendaMudou takes off navEmpresa.
void TfrmMntEmpresaRevenda::EmpresaMudou() {
    const int empresa = Inteiro(geral_->cdsEmpresa, "EMPRESA");
    if (empresa == iPvEmpresa1 || geral_->cdsEmpresa->State() != dal::dsBrowse) return;
    iPvEmpresa1 = empresa;
    Reabre(cdsFormularios_, {{"EMPRESA", empresa}});
    ConfiguraRevendaMatriz();
    navEmpresa->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbEdit, nbPost, nbCancel, nbRefresh});
    RegraIntegracaoSAP();
}

// Looks the mapping up backwards, from the dealer's own keys. Only the first row found is shown.
// With no row, a zero key or no connection, both boxes are emptied.
void TfrmMntEmpresaRevenda::MostraCodigosEIS() {
    const int empresa = Inteiro(geral_->cdsRevenda, "EMPRESA"), revenda = Inteiro(geral_->cdsRevenda, "REVENDA");
    QString codEmpresa, codRevenda;
    if (empresa && revenda && dmConexao) {
        const dal::TQueryResult r = dmConexao->SQLConnection->Query(
            QStringLiteral(" select EMPRESA,                 REVENDA             from EIS_REVENDA "
                           "       where EMPRESA_BRISAR = :EMPRESA    and REVENDA_BRISAR = :REVENDA"),
            dal::NamedParams({{"EMPRESA", empresa}, {"REVENDA", revenda}}));
        if (!r.Rows.Rows.isEmpty()) {
            codEmpresa = r.Rows.Rows.first().Values.value(0).toString();
            codRevenda = r.Rows.Rows.first().Values.value(1).toString();
        }
    }
    edtEmpresaEIS->setText(codEmpresa);
    edtRevendaEIS->setText(codRevenda);
}

// Uses the codes read by the BeforePost handler. For dealer 1/2 with EIS codes 5/7, every row
// pointing at 1/2 is cleared. Row 5/7 is then pointed at 1/2 if it exists; otherwise EIS company 5
// is created when missing and row 5/7 is inserted.
void TfrmMntEmpresaRevenda::AtualizaRevendaEIS() {
    const int empresa = Inteiro(geral_->cdsRevenda, "EMPRESA"), revenda = Inteiro(geral_->cdsRevenda, "REVENDA");
    dal::TSQLConnection* c = dmConexao ? dmConexao->SQLConnection : nullptr;
    if (!c || !empresa || !revenda) return;
    // The old mapping cleared and the new one written together: a failure leaves the old one in place.
    try {
        dal::RunInTransaction(c, [&] {
            c->Execute(QStringLiteral("update EIS_REVENDA set EMPRESA_BRISAR = 0, REVENDA_BRISAR = 0 "
                                      "where EMPRESA_BRISAR = :EMPRESA and REVENDA_BRISAR = :REVENDA"),
                       dal::NamedParams({{"EMPRESA", empresa}, {"REVENDA", revenda}}));
            // A zero or negative EIS code means the mapping is only removed.
            if (iPvEmpresaEIS <= 0 || iPvRevendaEIS <= 0) return;
            const dal::TParams chave =
                dal::NamedParams({{"EIS_EMPRESA", iPvEmpresaEIS}, {"EIS_REVENDA", iPvRevendaEIS},
                                  {"EMPRESA", empresa}, {"REVENDA", revenda}});
            // An updated row count above zero means the EIS row already existed, so nothing is
            // inserted.
            if (c->Execute(QStringLiteral("update EIS_REVENDA set EMPRESA_BRISAR = :EMPRESA, REVENDA_BRISAR = :REVENDA "
                                          "where EMPRESA = :EIS_EMPRESA and REVENDA = :EIS_REVENDA"),
                           chave) > 0)
                return;
            if (dal::FirstValue(c, QStringLiteral("select EMPRESA from EIS_EMPRESA where EMPRESA = :EMPRESA"),
                                {{"EMPRESA", iPvEmpresaEIS}})
                    .isNull())
                c->Execute(QStringLiteral(" insert into EIS_EMPRESA (EMPRESA) values (:EMPRESA) "),
                           dal::NamedParams({{"EMPRESA", iPvEmpresaEIS}}));
            c->Execute(QStringLiteral("insert into EIS_REVENDA (EMPRESA, REVENDA, EMPRESA_BRISAR, REVENDA_BRISAR) "
                                      "values (:EIS_EMPRESA, :EIS_REVENDA, :EMPRESA, :REVENDA)"),
                       chave);
        });
    } catch (const rtl::Exception& e) {
        // A database error is shown to the user and not raised again. The transaction has already
        // undone both steps.
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}

bool TfrmMntEmpresaRevenda::eventFilter(QObject* watched, QEvent* event) {
    // Only focus the user causes counts, so a program's setFocus or a window activation does not
    // start an edit.
    const auto porUsuario = [](QEvent* e) {
        const Qt::FocusReason r = static_cast<QFocusEvent*>(e)->reason();
        return r == Qt::MouseFocusReason || r == Qt::TabFocusReason || r == Qt::BacktabFocusReason ||
               r == Qt::ShortcutFocusReason;
    };
    if (event->type() == QEvent::FocusIn && (watched == edtEmpresaEIS || watched == edtRevendaEIS) &&
        porUsuario(event)) {
        dal::TDataSet* revenda = geral_->cdsRevenda;
        // Edit only starts from browse on a non-empty, open data set; insert and edit states are
        // left alone. The event always goes on to QDialog.
        if (revenda->Active() && revenda->State() == dal::dsBrowse && !revenda->IsEmpty()) revenda->Edit();
    }
    return QDialog::eventFilter(watched, event);
}

// Every check is skipped unless the dealer is being edited. The customer-code check only warns. A
// missing day count blocks the action. Matching series block every button except Cancel.
bool TfrmMntEmpresaRevenda::ChecaNavegadorRevenda(int botao) {
    if (!EditandoRevenda()) return true;
    const QString obrigatorio = QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\n");
    // 1. The customer code: a reminder only.
    if (CampoRevenda("CLIENTE")->AsString().trimmed().isEmpty())
        ui::Dialogs().messageDlg(obrigatorio + QStringLiteral("Código de Cliente"), ui::MsgType::Warning, ui::mbOK);
    // 2. Periodic password change needs its days.
    if (CampoRevenda("TROCA_SENHA_PERIODICA")->AsString() == QLatin1String("S") &&
        CampoRevenda("QTDE_DIAS_TROCA_SENHA")->AsString().trimmed().isEmpty()) {
        ui::Dialogs().messageDlg(obrigatorio + QStringLiteral("Quantidade de dias para troca da senha"),
                                 ui::MsgType::Warning, ui::mbOK);
        return false;
    }
    // 3. The point-of-sale registration rows of the dealer's state.
    if (!Aplicacao->Homologacao() && CampoRevenda("USA_PAF_ECF")->AsString() == QLatin1String("S")) GravaDadosPaf();
    // 4. Services form series must differ from the parts form's.
    if (botao != nbCancel && CampoRevenda("GERA_NFSE_APOS_CUPOM")->AsString() == QLatin1String("S") &&
        SeriesIguais()) {
        RegraSerieServicos(true);
        return false;
    }
    return true;
}

// The company navigators check the dealer row's periodic password rule, whichever button is
// pressed.
bool TfrmMntEmpresaRevenda::ChecaNavegadorEmpresa() {
    dal::TDataSet* revenda = geral_->cdsRevenda;
    if (revenda->Active() && !revenda->IsEmpty() &&
        CampoRevenda("TROCA_SENHA_PERIODICA")->AsString() == QLatin1String("S") &&
        CampoRevenda("QTDE_DIAS_TROCA_SENHA")->AsString().trimmed().isEmpty()) {
        ui::Dialogs().messageDlg(QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\n"
                                                "Quantidade de dias para troca da senha"),
                                 ui::MsgType::Warning, ui::mbOK);
        return false;
    }
    return true;
}

// A change of the dealer's keys refreshes everything tied to the row, but the EIS codes and the
// lists are reloaded only in browse state. The same keys only resync changed password columns and,
// in browse state, the EIS boxes.
void TfrmMntEmpresaRevenda::RevendaMudou() {
    dal::TDataSet* revenda = geral_->cdsRevenda;
    if (!revenda->Active()) return;
    const int empresa = Inteiro(revenda, "EMPRESA"), codigo = Inteiro(revenda, "REVENDA");
    if (empresa != iPvEmpresa || codigo != iPvRevenda) {
        iPvEmpresa = empresa;
        iPvRevenda = codigo;
        if (revenda->State() == dal::dsBrowse) {
            MostraCodigosEIS();
            AbreListasDaRevenda();
        }
        if (navEmpresa) navEmpresa->SetVisibleButtons({nbFirst, nbPrior, nbNext, nbLast, nbCancel, nbRefresh});
        MostraSenhas(true);
        RegraMarcaHyundai();
        // RecNo is 1-based, while the grid's rows start at 0.
        if (modeloRevendas_ && revenda->RecNo() > 0) {
            const QSignalBlocker bloqueio(grdRevendas->selectionModel());
            grdRevendas->selectRow(revenda->RecNo() - 1);
        }
        return;
    }
    // Same row: a box follows its column when the column changed under it (a cancel, a refresh), and the
    // EIS boxes show the stored codes again once the row is saved or its edit cancelled.
    MostraSenhas(false);
    if (revenda->State() == dal::dsBrowse) MostraCodigosEIS();
}

// The provider rules run again only when the layout or the provider differs from the values last
// seen.
void TfrmMntEmpresaRevenda::PrestadoraMudou() {
    dal::TDataSet* revenda = geral_->cdsRevenda;
    if (!revenda->Active() || revenda->IsEmpty()) return;
    if (CampoRevenda("NFSE_MODELO_LAYOUT")->AsString() != layoutVisto_ ||
        CampoRevenda("NFSE_EMPRESA_SERVICO")->AsString() != prestadoraVista_)
        RegrasPrestadora();
}

// The flag stops re-entry. A field change made while the boxes are being filled, or while
// SenhaEditada writes, raises DataSetChanged and leads back here. The rollback clears the flag on
// every exit.
void TfrmMntEmpresaRevenda::MostraSenhas(bool todas) {
    if (mostrandoSenhas_) return;
    const QScopedValueRollback<bool> guarda(mostrandoSenhas_, true);
    dal::TDataSet* revenda = geral_->cdsRevenda;
    for (auto it = senhas_.begin(); it != senhas_.end(); ++it) {
        const dal::TField* f = revenda->Active() ? revenda->FindField(it.key()) : nullptr;
        const QString cifrada = f ? f->AsString() : QString();
        // With todas false, only columns whose stored text differs from the last one written or
        // shown are refreshed.
        if (!todas && cifrada == it->Atual) continue;
        // Armazenada keeps the stored cipher, so SenhaEditada can restore it exactly when the user
        // types the old password back.
        it->Armazenada = it->Atual = cifrada;
        it->Clara.clear();
        try {
            it->Clara = DeCript(cifrada);
        } catch (const rtl::Exception&) {
            // Never shown as stored: the box stays empty until the user types the password again.
            ui::Dialogs().messageDlg(
                QStringLiteral("Senha de %1 não pode ser lida; digite-a novamente.").arg(it.key()),
                ui::MsgType::Warning, ui::mbOK);
        }
        it->Caixa->setText(it->Clara);
    }
}

void TfrmMntEmpresaRevenda::SenhaEditada(const QString& coluna) {
    TSenha& s = senhas_[coluna];
    dal::TDataSet* revenda = geral_->cdsRevenda;
    dal::TField* f = revenda->Active() ? revenda->FindField(coluna) : nullptr;
    if (!f) return;
    const QString texto = s.Caixa->text();
    const QScopedValueRollback<bool> guarda(mostrandoSenhas_, true);
    const bool editando = revenda->State() == dal::dsEdit || revenda->State() == dal::dsInsert;
    // Typing the password back to what was shown restores the stored cipher as it was, without
    // enciphering it anew. Outside edit the row is left untouched.
    if (texto == s.Clara) {
        // Back to the password as it was: the column gets its value back, or stays untouched.
        if (editando && f->AsString() != s.Armazenada)
            f->SetValue(s.Armazenada.isEmpty() ? QVariant() : QVariant(s.Armazenada));
        s.Atual = f->AsString();
        return;
    }
    // Edit starts only when the text really differs. An empty cipher is written as null.
    if (!editando) revenda->Edit();
    const QString cifrada = Cript(texto);
    f->SetValue(cifrada.isEmpty() ? QVariant() : QVariant(cifrada));
    s.Atual = f->AsString();
}

void TfrmMntEmpresaRevenda::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous shows, those that come from the window system such as a restore, keep the pages
    // and the row as they are. Only shows made by the program reset them.
    if (event->spontaneous()) return;
    // The first page of each page control.
    for (QTabWidget* pgc : findChildren<QTabWidget*>()) pgc->setCurrentIndex(0);
    RegraTrocaSenha();
    if (geral_->cdsRevenda->Active()) geral_->cdsRevenda->First();
    construtor_->Grupo(QStringLiteral("&Formulários"),
                       QStringLiteral("Seleção de Revendas para Imprimir no Rodapé das O.S e Propostas"))
        ->setVisible(Aplicacao->MostrarParametrosVW() && Aplicacao->BrisarVW());
    construtor_->Grupo(QStringLiteral("NF-e>Parâmetros"), QStringLiteral("Download de NF-e destinadas"))
        ->setEnabled(Marca(QStringLiteral("DOWNLOAD_NFE"))->isChecked());
    RegraIntegracaoSAP();
    PaginaRevendaMudou();
}

// Both data sets are checked before refusing, so each unsaved one gets its own warning. A set in
// browse state that still holds pending changes is put back into edit. After closing, the lists
// this form opened with parameters are closed.
void TfrmMntEmpresaRevenda::done(int r) {
    // Refused while the company or the dealer holds changes not saved.
    bool recusa = false;
    for (const auto& [ds, tabela] : {std::pair{geral_->cdsEmpresa, "EMPRESA"}, std::pair{geral_->cdsRevenda, "REVENDA"}}) {
        if (!ds->Active()) continue;
        if (ds->State() != dal::dsEdit && ds->State() != dal::dsInsert && ds->ChangeCount() == 0) continue;
        if (ds->State() == dal::dsBrowse) ds->Edit();
        ui::Dialogs().messageDlg(
            QStringLiteral("Registro ainda não foi gravado. Tabela [%1]").arg(QLatin1String(tabela)),
            ui::MsgType::Warning, ui::mbOK);
        recusa = true;
    }
    if (recusa) return;
    QDialog::done(r);
    cdsFormularios_->Close();
    faturamento_->cdsCondicaoPagto->Close();
    nfe_->cdsWebServices->Close();
}
