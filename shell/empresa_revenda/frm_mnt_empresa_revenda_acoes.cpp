// The form's buttons: the record pickers, the pictures and certificate files, the certificate from the store,
// the legends, the initialisation of the last password change and the marketplace.

#include <QApplication>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "components/date_picker.h"
#include "components/db_controles.h"
#include "components/sel_registro.h"
#include "connection/dm_conexao.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "marketplace/icarros_metodos.h"
#include "nfe/bridge/configuracoes.h"
#include "platform/data/client_dataset.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/application.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "shell/empresa_revenda/frm_mnt_empresa_revenda.h"
#include "utilities/zubo_utils.h"

using namespace empresa_revenda;

namespace {

// Makes a push button owned by the given parent with the given caption. Its object name is what
// later findChild lookups match on, for example "btnSelUSUARIO_RETORNO" for the user picker of
// that column.
QPushButton* NovoBotao(QWidget* pai, const QString& nome, const QString& texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    return b;
}

// A row of buttons below a box: beside it when it sits in a row of its own, else as the next row of its form.
void PoeAbaixo(QWidget* caixa, const QList<QPushButton*>& botoes) {
    // The new row is created in the box's own parent, so the buttons land on the same page or
    // group as the box they serve.
    QWidget* area = caixa->parentWidget();
    auto* linha = new QWidget(area);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    for (QPushButton* b : botoes) {
        // setParent moves each button out of whatever parent it was created with (the form itself,
        // for the picture buttons) and into the new row.
        b->setParent(linha);
        h->addWidget(b);
    }
    h->addStretch();
    // In a form layout the buttons go in right after the box's row: a box at row 3 gets its
    // buttons at row 4. When the box is not in this layout, getWidgetPosition leaves the row at
    // -1, so the insertion falls at row 0.
    if (auto* f = qobject_cast<QFormLayout*>(area->layout())) {
        int linhaCaixa = -1;
        QFormLayout::ItemRole papel;
        f->getWidgetPosition(caixa, &linhaCaixa, &papel);
        f->insertRow(linhaCaixa + 1, linha);
    } else {
        // Any other layout simply gets the row appended after its last item.
        area->layout()->addWidget(linha);
    }
}

// A legend panel: its lines as one label, hidden until its dialog shows it.
QWidget* Painel(QWidget* dono, const QString& nome, const QString& texto) {
    // The panel is a child of the given owner and starts hidden, so it takes no room on the form
    // until the legend dialog shows it.
    auto* p = new QGroupBox(dono);
    p->setObjectName(nome);
    auto* l = new QVBoxLayout(p);
    auto* rotulo = new QLabel(texto, p);
    // The label's name is the panel's name with its first three letters replaced by "lbl":
    // pnlTrocaSenha gives lblTrocaSenha.
    rotulo->setObjectName(QStringLiteral("lbl") + nome.mid(3));
    rotulo->setWordWrap(true);
    // The minimum width keeps the wrapped text from being squeezed into a narrow column when the
    // panel is sized by adjustSize before it is shown.
    rotulo->setMinimumWidth(420);
    l->addWidget(rotulo);
    p->hide();
    return p;
}

// Builds the variables legend shared by both e-mail pages. The NF-e version (nfe true) adds the
// access-key variable, which the NFS-e legend does not list.
QString Variaveis(bool nfe) {
    QString t = QStringLiteral("Variáveis que podem ser usadas no assunto e na mensagem:\n\n"
                               "@NUMERO_NOTA@ - Número da nota\n"
                               "@DATA_EMISSAO@ - Data de emissão da nota\n"
                               "@NOME_CLIENTE@ - Nome do cliente");
    if (nfe) t += QStringLiteral("\n@CHAVE_NOTA@ - Chave de acesso da nota");
    return t;
}

// Kept as a named constant because the database legend's button borrows the rotation panel, swaps
// in kLegendaBancoDados, and then has to put this text back.
const char* const kLegendaTrocaSenha =
    "Os dados da troca periódica da senha devem ser informados na Empresa 1, Revenda 1 e valem para todas as "
    "empresas e revendas.\n\nA data da última troca de senha dos usuários deve ser inicializada (botão "
    "\"Inicializar\").";
const char* const kLegendaBancoDados =
    "Os dados de tamanho do Banco de Dados / Tablespaces pertencem à Empresa 1, Revenda 1.\n\nO aviso é dado "
    "quando o espaço livre for menor ou igual ao percentual informado.\n\nCom o percentual em branco o espaço "
    "livre não é verificado.";

}  // namespace

// Needs the builder's pages and boxes to exist already, since it looks up boxes by column, pages
// by path, and builder-made buttons by object name.
void TfrmMntEmpresaRevenda::MontaBotoes() {
    const auto botao = [this](const QString& nome) {
        auto* b = findChild<QPushButton*>(nome);
        // A button the builder did not make aborts the setup with an exception that names the
        // button, instead of leaving a control that does nothing.
        if (!b) throw rtl::Exception(QStringLiteral("Botão não encontrado: ") + nome);
        return b;
    };
    // The users of the notices and of the process agenda: a picker button beside each lookup.
    for (const char* coluna :
         {"USUARIO_NOTIFICACAO_CGCCPF", "USUARIO_NOTIFICACAO_CFOP", "USUARIO_NOTIFICACAO_NFE", "USUARIO_RETORNO"}) {
        // Takes the first box built for the column. The picker button is added to the layout of
        // that box's parent, so it sits next to the lookup.
        QWidget* caixa = construtor_->Caixas(QLatin1String(coluna)).value(0);
        auto* b = NovoBotao(caixa->parentWidget(), QStringLiteral("btnSel") + QLatin1String(coluna), QStringLiteral("..."));
        b->setToolTip(QStringLiteral("Selecionar Usuário "));
        b->setMaximumWidth(30);
        caixa->parentWidget()->layout()->addWidget(b);
        // The column is captured as a QString by value, so each button calls SelecionaUsuario with
        // its own column and not with the last value of the loop.
        connect(b, &QPushButton::clicked, this, [this, c = QString::fromLatin1(coluna)] { SelecionaUsuario(c); });
    }
    connect(botao(QStringLiteral("btnUSUARIOS_MENSAGEM")), &QPushButton::clicked, this,
            [this] { SelecionaUsuariosMensagem(); });
    connect(botao(QStringLiteral("btnEMPRESA_RODAPE_KOLVANE")), &QPushButton::clicked, this,
            [this] { SelecionaRevendasRodape(); });
    auto* estados = botao(QStringLiteral("btnUF_NAO_ACEITAM_ISENTO_NFST"));
    estados->setToolTip(QStringLiteral("Selecionar Transações"));
    connect(estados, &QPushButton::clicked, this, [this] { SelecionaEstadosIsento(); });
    auto* layout = botao(QStringLiteral("btnNFSE_MODELO_LAYOUT"));
    layout->setToolTip(QStringLiteral("Selecionar Layout"));
    connect(layout, &QPushButton::clicked, this,
            [this] { SelecionaNFSe(QStringLiteral("NFSE_MODELO_LAYOUT"), QStringLiteral("L"), QStringLiteral("Layout")); });
    auto* prestadora = botao(QStringLiteral("btnNFSE_EMPRESA_SERVICO"));
    prestadora->setToolTip(QStringLiteral("Selecionar Prestadora"));
    connect(prestadora, &QPushButton::clicked, this, [this] {
        SelecionaNFSe(QStringLiteral("NFSE_EMPRESA_SERVICO"), QStringLiteral("P"), QStringLiteral("Prestadora"));
    });
    // The three observation buttons are named "btn" plus their column, and each one calls
    // SelecionaObservacaoNFSe with that column.
    for (const char* coluna : {"NFSE_OBS_DISC", "NFSE_OBS_DADOS_COMPL", "NFSE_OBS_OUTRASINF"}) {
        auto* b = botao(QStringLiteral("btn") + QLatin1String(coluna));
        b->setToolTip(QStringLiteral("Selecionar Layout"));
        connect(b, &QPushButton::clicked, this, [this, c = QString::fromLatin1(coluna)] { SelecionaObservacaoNFSe(c); });
    }
    connect(botao(QStringLiteral("btnPATH_CERTIFICADO")), &QPushButton::clicked, this,
            [this] { EscolheCaminhoCertificado(); });
    // Both certificate buttons run the same EscolheCertificado, and it always writes
    // NFE_CERTIFICADO, whichever of the two buttons was pressed.
    for (const char* nome : {"btnNFE_CERTIFICADO", "btnNFE_CERTIFICADO_2"})
        connect(botao(QLatin1String(nome)), &QPushButton::clicked, this, [this] { EscolheCertificado(); });

    // The pictures: load and clear.
    for (const auto& [coluna, carrega] :
         {std::pair<const char*, void (TfrmMntEmpresaRevenda::*)()>{"LOGOMARCA", &TfrmMntEmpresaRevenda::CarregaLogo},
          std::pair<const char*, void (TfrmMntEmpresaRevenda::*)()>{"LOGO_PREFEITURA",
                                                                    &TfrmMntEmpresaRevenda::CarregaBrasao}}) {
        // The image boxes of LOGOMARCA and LOGO_PREFEITURA are expected to be TDBImage. Their load
        // and clear buttons are created on the form and then moved under the image by PoeAbaixo.
        auto* imagem = dynamic_cast<TDBImage*>(construtor_->Caixas(QLatin1String(coluna)).value(0));
        auto* b1 = NovoBotao(this, QStringLiteral("btnCarrega") + QLatin1String(coluna), QStringLiteral("Carregar"));
        auto* b2 = NovoBotao(this, QStringLiteral("btnLimpa") + QLatin1String(coluna), QStringLiteral("Limpar"));
        PoeAbaixo(imagem, {b1, b2});
        // The member pointer is connected directly, so Carregar runs CarregaLogo or CarregaBrasao
        // on this form.
        connect(b1, &QPushButton::clicked, this, carrega);
        // Limpar loads an empty byte array into the box. This is the same call CarregaLogo makes
        // to empty the logo when a picture is too large.
        connect(b2, &QPushButton::clicked, this, [imagem] { imagem->CarregaImagem({}); });
    }

    // The initialisation of the last password change, with its date bound to no column.
    QWidget* trocaSenha = construtor_->Pagina(QStringLiteral("P&arâmetros>Troca de Senha / Banco de Dados"));
    auto* linha = new QWidget(trocaSenha);
    auto* h = new QHBoxLayout(linha);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("Data Última Troca de Senha"), linha));
    dtpDataTrocaSenha = new TDatePicker(linha);
    dtpDataTrocaSenha->setObjectName(QStringLiteral("dtpDataTrocaSenha"));
    // Inicializar refuses to run while Date() is 0, so the picker starts empty and the user has to
    // choose a date on purpose.
    dtpDataTrocaSenha->Clear();  // no date until the user types one
    h->addWidget(dtpDataTrocaSenha);
    btnInicializar = NovoBotao(linha, QStringLiteral("btnInicializar"), QStringLiteral("Inicializar"));
    h->addWidget(btnInicializar);
    h->addStretch();
    // The page's layout is assumed to be a QVBoxLayout. Inserting at index 0 puts the date row
    // above the boxes the builder placed on the page.
    static_cast<QVBoxLayout*>(trocaSenha->layout())->insertWidget(0, linha);
    connect(btnInicializar, &QPushButton::clicked, this, [this] { Inicializar(); });

    // The marketplace.
    QWidget* icarros = construtor_->Pagina(QStringLiteral("iCarros"));
    btnBuscaPlanos = NovoBotao(icarros, QStringLiteral("btnBuscaPlanos"), QStringLiteral("Busca Planos"));
    btnEnviaCredenciais = NovoBotao(icarros, QStringLiteral("btnEnviaCredenciais"), QStringLiteral("Envia Credenciais"));
    // The two marketplace buttons are appended at the end of the iCarros page, left aligned, in
    // this order.
    for (QPushButton* b : {btnBuscaPlanos, btnEnviaCredenciais})
        static_cast<QVBoxLayout*>(icarros->layout())->addWidget(b, 0, Qt::AlignLeft);
    connect(btnBuscaPlanos, &QPushButton::clicked, this, [this] { BuscaPlanos(); });
    connect(btnEnviaCredenciais, &QPushButton::clicked, this, [this] { EnviaCredenciais(); });
    // Checkauto's two buttons have no action in this system.
    QWidget* checkauto = construtor_->Pagina(QStringLiteral("Checkauto"));
    btnEnviaCredenciaisCheckauto =
        NovoBotao(checkauto, QStringLiteral("btnEnviaCredenciaisCheckauto"), QStringLiteral("Envia Credenciais"));
    btnComprarCreditos = NovoBotao(checkauto, QStringLiteral("btnComprarCreditos"), QStringLiteral("Comprar créditos"));
    for (QPushButton* b : {btnEnviaCredenciaisCheckauto, btnComprarCreditos}) {
        // The Checkauto buttons are disabled and connected to nothing, so they only show on the
        // page.
        b->setEnabled(false);
        static_cast<QVBoxLayout*>(checkauto->layout())->addWidget(b, 0, Qt::AlignLeft);
    }
}

// Needs pnlMotivoCancelamento and btnLegendaBancoDados to be set before it runs, because the table
// below and the last connect use them.
void TfrmMntEmpresaRevenda::MontaLegendas() {
    pnlSegurancaSenha = Painel(
        this, QStringLiteral("pnlSegurancaSenha"),
        QStringLiteral("Fraco: nenhuma verificação.\n\n"
                       "Médio: no mínimo 7 caracteres, com pelo menos uma letra maiúscula, uma letra minúscula e um "
                       "número.\n\n"
                       "Forte: no mínimo 8 caracteres, com pelo menos uma letra maiúscula, uma letra minúscula, um "
                       "número e um caractere especial.\n\n"
                       "Um caractere especial pode substituir a letra maiúscula, a letra minúscula ou o número.\n\n"
                       "O nível é definido na Empresa 1, Revenda 1 e vale para todas as empresas e revendas."));
    // fromUtf8 is used because the constant is a plain char array that holds accented text.
    pnlTrocaSenha = Painel(this, QStringLiteral("pnlTrocaSenha"), QString::fromUtf8(kLegendaTrocaSenha));
    pnlTributacaoFrete = Painel(
        this, QStringLiteral("pnlTributacaoFrete"),
        QStringLiteral("O código de tributação do frete serve somente para encontrar o CFOP das vendas com frete e "
                       "transportadora.\n\nPara o cálculo do imposto são usados os códigos de tributação dos itens."));
    pnlLegendaNFSe = Painel(this, QStringLiteral("pnlLegendaNFSe"),
                            QStringLiteral("Municípios atendidos pela biblioteca NotaControl: informe o código do "
                                           "município.\n\nDemais municípios: informe 999."));
    pnlVariaveisNFe = Painel(this, QStringLiteral("pnlVariaveisNFe"), Variaveis(true));
    pnlVariaveisNFSe = Painel(this, QStringLiteral("pnlVariaveisNFSe"), Variaveis(false));
    pnlHelpServidor = Painel(this, QStringLiteral("pnlHelpServidor"),
                             QStringLiteral("Quantidade de horas a somar (valor positivo) ou a subtrair (valor "
                                            "negativo) do horário do servidor."));

    // Each legend's button on its page; the general functions' dialog shows the panel.
    struct TLegenda {
        const char* pagina;
        const char* nome;
        const char* texto;
        const char* titulo;
        QWidget* painel;
    };
    // Each entry gives the page path, the button name, the button caption, the dialog title and
    // the panel to show. Two entries for the same page add two buttons in table order. The last
    // entry shows the cancellation-reason panel in the same kind of dialog.
    const TLegenda legendas[] = {
        {"P&arâmetros>Troca de Senha / Banco de Dados", "btnLegendaSegurancaSenha", "Legenda Segurança",
         "Legenda - Segurança de Senha", pnlSegurancaSenha},
        {"P&arâmetros>Troca de Senha / Banco de Dados", "btnLegendaTrocaSenha", "?", "Troca de Senha Periódica",
         pnlTrocaSenha},
        {"&Códigos Padrão", "btnLegendaTributacaoFrete", "?", "Legenda - Código de Tributação do Frete",
         pnlTributacaoFrete},
        {"NFS-e>Principal", "btnLegendaNFSe", "?", "Legenda - Nota Fiscal Eletrônica de Serviços", pnlLegendaNFSe},
        {"NF-e>e-Mail", "btnVariaveisNFe", "Variáveis", "Variáveis", pnlVariaveisNFe},
        {"NFS-e>E-Mail", "btnVariaveisNFSe", "Variáveis", "Variáveis", pnlVariaveisNFSe},
        {"P&arâmetros>Outros Parâmetros", "btnHelpServidor", "?", "Help", pnlHelpServidor},
        {"NFS-e>Principal", "btnMotivoCancelamento", "Cadastro Motivo Cancelamento NFS-e",
         "Motivo Cancelamento - Nota Fiscal Eletrônica de Serviços", pnlMotivoCancelamento},
    };
    for (const TLegenda& l : legendas) {
        QWidget* pagina = construtor_->Pagina(QString::fromUtf8(l.pagina));
        auto* b = NovoBotao(pagina, QLatin1String(l.nome), QString::fromUtf8(l.texto));
        // Each button is appended to the end of its page's vertical layout, left aligned.
        static_cast<QVBoxLayout*>(pagina->layout())->addWidget(b, 0, Qt::AlignLeft);
        // Title and panel are captured by value, so each button opens its own panel under its own
        // title.
        connect(b, &QPushButton::clicked, this, [titulo = QString::fromUtf8(l.titulo), painel = l.painel] {
            // adjustSize runs before every showing, so the panel fits whatever text its label
            // holds at that moment.
            painel->adjustSize();
            TdmFuncoesGerais::AbreFormLegenda(titulo, painel);
        });
    }
    // The database legend is the rotation legend's panel with its lines replaced while shown.
    connect(btnLegendaBancoDados, &QPushButton::clicked, this, [this] {
        // Painel puts exactly one QLabel in each panel, so findChild returns the rotation legend's
        // own label.
        auto* rotulo = pnlTrocaSenha->findChild<QLabel*>();
        rotulo->setText(QString::fromUtf8(kLegendaBancoDados));
        pnlTrocaSenha->adjustSize();
        TdmFuncoesGerais::AbreFormLegenda(QStringLiteral("Banco de Dados"), pnlTrocaSenha);
        // Once AbreFormLegenda returns, the rotation text is put back, so the rotation legend's
        // own button still shows its own lines.
        rotulo->setText(QString::fromUtf8(kLegendaTrocaSenha));
    });
}

// --- record pickers -----------------------------------------------------------------------------------------

namespace {

// A picker on the connection module's connection.
std::unique_ptr<TSelRegistro> Seletor(QObject* dono, const QString& comando, bool varios) {
    auto sel = std::make_unique<TSelRegistro>(dono, QStringLiteral("SelRegistro"));
    // With no connection module the picker gets a null connection.
    sel->Connection = dmConexao ? dmConexao->SQLConnection : nullptr;
    sel->CommandText = comando;
    sel->MultiplaEscolha = varios;
    // The columns are cleared so each caller adds its own columns to an empty list.
    sel->Columns().Clear();
    return sel;
}

void Edita(dal::TDataSet* ds) {
    // The row is switched to edit only from browse. In insert or edit it is left as it is, so the
    // picked value joins the change already pending.
    if (ds->State() == dal::dsBrowse) ds->Edit();
}

// Runs the picker; a failing query shows its error.
bool Executa(TSelRegistro& sel) {
    // Only rtl::Exception is caught and shown. Any other exception passes through to the caller.
    try {
        return sel.Execute();
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
        return false;
    }
}

}  // namespace

void TfrmMntEmpresaRevenda::SelecionaUsuario(const QString& coluna) {
    auto sel = Seletor(this, QStringLiteral("SELECT USU.USUARIO, USU.NOME  FROM GER_USUARIO USU       ORDER BY USU.NOME"),
                       false);
    sel->Caption = QStringLiteral("Seleção de Usuários");
    sel->Columns().Add(QStringLiteral("Cód."), 6, true, QString());
    sel->Columns().Add(QStringLiteral("Nome Usuário"), 43, QString());
    sel->SetCampoChave(QStringLiteral("Cód."));
    sel->SetCampoDescricao(QStringLiteral("Nome Usuário"));
    dal::TField* campo = geral_->cdsRevenda->FieldByName(coluna);
    // The picker starts with the user code already in the column. A cancel or an empty choice
    // returns before the row is touched.
    sel->Selecionados = campo->AsString();
    if (!Executa(*sel) || sel->Selecionados.isEmpty()) return;
    Edita(geral_->cdsRevenda);
    // The chosen code is stored as an integer, so a pick of "12" writes 12. A text that is not a
    // number would become 0.
    campo->SetAsInteger(sel->Selecionados.toInt());
}

void TfrmMntEmpresaRevenda::SelecionaUsuariosMensagem() {
    // Only active users are listed, and several can be chosen at once.
    auto sel = Seletor(this, QStringLiteral("select USUARIO, LOGIN, NOME  from GER_USUARIO  where ATIVO = 'S'"), true);
    sel->Caption = QStringLiteral("Seleção de usuários");
    sel->Columns().Add(QStringLiteral("Cód."), 6, true, QString());
    sel->Columns().Add(QStringLiteral("Login"), 43, QString());
    sel->Columns().Add(QStringLiteral("Nome"), 43, QString());
    sel->SetCampoChave(QStringLiteral("Cód."));
    dal::TField* campo = geral_->cdsEmpresa->FieldByName(QStringLiteral("USUARIOS_MENSAGEM"));
    // The column keeps codes separated by ";" while the picker works with ",": "3;7" goes into the
    // picker as "3,7", and the choice is turned back to ";" before it is written.
    sel->Selecionados = campo->AsString().replace(QLatin1Char(';'), QLatin1Char(','));
    // Unlike the single pickers, an empty choice is accepted here and clears the column to null
    // instead of storing an empty text.
    if (!Executa(*sel)) return;
    Edita(geral_->cdsEmpresa);
    const QString usuarios = sel->Selecionados.replace(QLatin1Char(','), QLatin1Char(';'));
    usuarios.isEmpty() ? campo->Clear() : campo->SetAsString(usuarios);
}

void TfrmMntEmpresaRevenda::SelecionaRevendasRodape() {
    // Only dealers of the session's company (Aplicacao->Empresa()) are listed, not those of the
    // company shown on the form.
    auto sel = Seletor(this,
                       QStringLiteral(" Select GR.REVENDA, GR.NOME_FANTASIA From GER_REVENDA GR  WHERE EMPRESA = ") +
                           QString::number(Aplicacao->Empresa()) + QStringLiteral(" order by revenda"),
                       true);
    sel->Caption = QStringLiteral("Seleção de Revendas para Imprimir no Rodapé das O.S e Propostas");
    sel->Columns().Add(QStringLiteral("Rev."), 6, true, QString());
    sel->Columns().Add(QStringLiteral("Revenda"), 43, QString());
    sel->SetCampoChave(QStringLiteral("Rev."));
    dal::TField* campo = CampoRevenda("EMPRESA_RODAPE_KOLVANE");
    sel->Selecionados = campo->AsString();
    if (!Executa(*sel)) return;
    // Choosing more than four dealers shows a message and writes nothing, so the column keeps its
    // old list.
    if (sel->ListaSelecionados.size() > 4) {
        ui::Dialogs().messageDlg(QStringLiteral("É possivel somente 4 Revendas"), ui::MsgType::Information, ui::mbOK);
        return;
    }
    Edita(geral_->cdsRevenda);
    sel->Selecionados.isEmpty() ? campo->Clear() : campo->SetAsString(sel->Selecionados);
}

void TfrmMntEmpresaRevenda::SelecionaEstadosIsento() {
    auto sel = Seletor(this, QStringLiteral("select UF, NOME   from GER_ESTADO  order by UF"), true);
    sel->Columns().Add(QStringLiteral("UF"), 3, true, QString());
    sel->Columns().Add(QStringLiteral("Descrição"), 45, QString());
    sel->SetCampoChave(QStringLiteral("UF"));
    // UF codes are string keys. The picker's text uses "." between fields and "," between records,
    // and the column stores that text as it comes back.
    sel->ChaveTipoString = true;
    sel->SeparadorCampos = QStringLiteral(".");
    sel->SeparadorRegistros = QStringLiteral(",");
    dal::TField* campo = CampoRevenda("UF_NAO_ACEITAM_ISENTO_NFST");
    sel->Selecionados = campo->AsString();
    if (!Executa(*sel)) return;
    Edita(geral_->cdsRevenda);
    sel->Selecionados.isEmpty() ? campo->Clear() : campo->SetAsString(sel->Selecionados);
}

void TfrmMntEmpresaRevenda::SelecionaNFSe(const QString& coluna, const QString& tipo, const QString& titulo) {
    // The column holds the description itself, so the description column is both what is shown and
    // the key.
    auto sel = Seletor(this,
                       QStringLiteral(" select DESCRICAO    from GER_NFSE_PRESTADORA_LAYOUT   where TIPO = '") + tipo +
                           QStringLiteral("'  order by DESCRICAO"),
                       false);
    sel->Columns().Add(titulo, 30, true, QString());
    sel->SetCampoChave(titulo);
    dal::TField* campo = geral_->cdsRevenda->FieldByName(coluna);
    sel->Selecionados = campo->AsString();
    if (!Executa(*sel) || sel->Selecionados.isEmpty()) return;
    Edita(geral_->cdsRevenda);
    campo->SetAsString(sel->Selecionados);
    // Picking a provider while the layout is not TARNEK forces PROC_SUBSTITUICAO_NFSE to "N". A
    // layout pick never changes that column.
    if (coluna == QLatin1String("NFSE_EMPRESA_SERVICO") &&
        CampoRevenda("NFSE_MODELO_LAYOUT")->AsString() != QLatin1String("TARNEK"))
        CampoRevenda("PROC_SUBSTITUICAO_NFSE")->SetAsString(QStringLiteral("N"));
    // The provider rules run after the write, so they see the newly chosen layout or provider.
    RegrasPrestadora();
}

// The note's columns hold its code: the picker lists the code beside the text and returns the code.
void TfrmMntEmpresaRevenda::SelecionaObservacaoNFSe(const QString& coluna) {
    // The standard observations are filtered by the session's company and dealer, not by the row
    // shown. The column stores the observation's integer code.
    auto sel = Seletor(this,
                       QStringLiteral(" select OBSERVACAO_PADRAO, OBSERVACAO    from GER_OBSERVACAO_PADRAO   "
                                      "where EMPRESA = ") +
                           QString::number(Aplicacao->Empresa()) + QStringLiteral("  and REVENDA = ") +
                           QString::number(Aplicacao->Revenda()),
                       false);
    sel->Columns().Add(QStringLiteral("Cód."), 6, true, QString());
    sel->Columns().Add(QStringLiteral("Observação"), 60, QString());
    sel->SetCampoChave(QStringLiteral("Cód."));
    sel->SetCampoDescricao(QStringLiteral("Observação"));
    dal::TField* campo = geral_->cdsRevenda->FieldByName(coluna);
    sel->Selecionados = campo->AsString();
    if (!Executa(*sel) || sel->Selecionados.isEmpty()) return;
    Edita(geral_->cdsRevenda);
    campo->SetAsInteger(sel->Selecionados.toInt());
}

// --- pictures and certificates --------------------------------------------------------------------------------

void TfrmMntEmpresaRevenda::CarregaLogo() {
    // A cancelled dialog returns an empty path and nothing changes.
    const QString arquivo = EscolheArquivo(
        QStringLiteral("Imagens (*.jpg;*.jpeg;*.bmp;*.png)|*.jpg;*.jpeg;*.bmp;*.png"), QStringLiteral("jpg"));
    if (arquivo.isEmpty()) return;
    QImageReader leitor(arquivo);
    // The file is decoded only to check that it is a picture and to read its size. The bytes that
    // get stored are read again from the file below.
    const QImage imagem = leitor.read();
    if (imagem.isNull()) {
        ui::Dialogs().messageDlg(leitor.errorString(), ui::MsgType::Error, ui::mbOK);
        return;
    }
    auto* caixa = dynamic_cast<TDBImage*>(construtor_->Caixas(QStringLiteral("LOGOMARCA")).value(0));
    // Both sides are limited to 80 pixels: 80 x 80 is accepted, while 80 x 81 is refused and the
    // logo box is emptied.
    if (imagem.height() > 80 || imagem.width() > 80) {
        ui::Dialogs().messageDlg(QStringLiteral("Sua imagem não pode ser maior que 80 x 80"), ui::MsgType::Information,
                                 ui::mbOK);
        caixa->CarregaImagem({});
        return;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::Dialogs().messageDlg(f.errorString(), ui::MsgType::Error, ui::mbOK);
        return;
    }
    // The raw file bytes go into the box, so the picture keeps its original format.
    caixa->CarregaImagem(f.readAll());
}

void TfrmMntEmpresaRevenda::CarregaBrasao() {
    // Only bitmap files are offered, and unlike the logo there is no size limit.
    const QString arquivo = EscolheArquivo(QStringLiteral("Bitmap files (*.bmp)|*.bmp"), QStringLiteral("bmp"));
    if (arquivo.isEmpty()) return;
    QImageReader leitor(arquivo);
    if (leitor.read().isNull()) {
        ui::Dialogs().messageDlg(leitor.errorString(), ui::MsgType::Error, ui::mbOK);
        return;
    }
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) {
        ui::Dialogs().messageDlg(f.errorString(), ui::MsgType::Error, ui::mbOK);
        return;
    }
    dynamic_cast<TDBImage*>(construtor_->Caixas(QStringLiteral("LOGO_PREFEITURA")).value(0))->CarregaImagem(f.readAll());
}

void TfrmMntEmpresaRevenda::EscolheCaminhoCertificado() {
    const QString arquivo = EscolheArquivo(
        QStringLiteral("Certificados (*.pfx;*.p12)|*.pfx;*.p12|Todos os arquivos (*.*)|*"), QStringLiteral("pfx"));
    if (arquivo.isEmpty()) return;
    Edita(geral_->cdsRevenda);
    // Only the chosen path is written to the column. The certificate file itself is not read here.
    CampoRevenda("PATH_CERTIFICADO")->SetAsString(arquivo);
}

void TfrmMntEmpresaRevenda::EscolheCertificado() {
    QString serial;
    try {
        // A fresh settings object is built for each pick. Its store dialog fills NumeroSerie,
        // which stays empty when nothing is chosen, and then nothing is written.
        nfe::TConfiguracoes configuracoes;
        configuracoes.Certificados().SelecionarCertificado(this);
        serial = configuracoes.Certificados().NumeroSerie;
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
        return;
    }
    if (serial.isEmpty()) return;
    Edita(geral_->cdsRevenda);
    CampoRevenda("NFE_CERTIFICADO")->SetAsString(serial);
}

// --- last password change -------------------------------------------------------------------------------------

void TfrmMntEmpresaRevenda::Inicializar() {
    // The date belongs to no column. A zero date means the user never chose one.
    if (dtpDataTrocaSenha->Date() == 0) {
        ui::Dialogs().messageDlg(QStringLiteral("Obrigatório informar o(s) seguinte(s) campo(s): \r\nData para "
                                                "inicializar o campo Data Última Troca de Senha para todos os usuários"),
                                 ui::MsgType::Warning, ui::mbOK);
        return;
    }
    // The confirmation's default button is No, so pressing Enter does not run the update.
    if (ui::Dialogs().messageDlg(QStringLiteral("Atenção!\r\nEste procedimento inicializa a data da última troca de "
                                                "senha \r\nde todos os usuários. Confirma?"),
                                 ui::MsgType::Confirmation, ui::mbYesNo, {}, {}, ui::mbNo) != ui::mrYes)
        return;
    // The update has no WHERE clause, so every row in GER_USUARIO gets the date. DataPSql formats
    // the date for the kind of database the session uses.
    const QString comando = QStringLiteral(" update GER_USUARIO  set DTA_ULT_TROCA_SENHA  = ") +
                            DataPSql(Aplicacao->BancoDados(), dtpDataTrocaSenha->Date());
    // Short-circuit order: the DML runs only when the transaction started, and the commit runs
    // only when the DML succeeded.
    bool ok = dmConexao->IniciaTransacao() && dmConexao->ExecutaDML(comando);
    ok = ok && dmConexao->ComitaTransacao();
    if (ok) {
        ui::Dialogs().messageDlg(QStringLiteral("Atualização Efetuada com Sucesso."), ui::MsgType::Warning, ui::mbOK);
        return;
    }
    // A rollback happens only while a transaction is still open, for example after a failed
    // update. A failed start leaves nothing to roll back.
    if (dmConexao->EmTransacao()) dmConexao->RollbackTransacao();
    ui::Dialogs().messageDlg(QStringLiteral("[Erro 2111] Erro durante o processo de atualização."), ui::MsgType::Error,
                             ui::mbOK);
}

// --- marketplace ------------------------------------------------------------------------------------------------

bool TfrmMntEmpresaRevenda::CamposICarros() {
    // The values are trimmed, so a field that holds only blanks counts as empty. The financing
    // login and password are not required here.
    if (CampoRevenda("LOGIN_ICARROS")->AsString().trimmed().isEmpty() ||
        CampoRevenda("SENHA_LOJA_ICARROS")->AsString().trimmed().isEmpty() ||
        CampoRevenda("ID_NO_ICARROS")->AsString().trimmed().isEmpty()) {
        ui::Dialogs().messageDlg(
            QStringLiteral("Para executar este processo, é necessário preencher todos os campos da aba iCarros."),
            ui::MsgType::Warning, ui::mbOK);
        return false;
    }
    return true;
}

void TfrmMntEmpresaRevenda::BuscaPlanos() {
    if (!CamposICarros()) return;
    try {
        {
            // The busy cursor lives only in this inner block, so the normal cursor is back before
            // the success message appears.
            const ui::BusyCursor ampulheta;
            icarros::BuscaPlanosICarros(dmConexao->SQLConnection, CampoRevenda("EMPRESA")->AsInteger(),
                                        CampoRevenda("REVENDA")->AsInteger());
        }
        ui::Dialogs().messageDlg(QStringLiteral("Concluído com sucesso!"), ui::MsgType::Information, ui::mbOK);
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}

void TfrmMntEmpresaRevenda::EnviaCredenciais() {
    if (!CamposICarros()) return;
    try {
        QString retorno;
        // Both stored passwords are deciphered with DeCript before they are sent. The logins are
        // sent as stored.
        icarros::EnviaCredenciaisICarros(dmConexao->SQLConnection, CampoRevenda("EMPRESA")->AsInteger(),
                                         CampoRevenda("REVENDA")->AsInteger(),
                                         DeCript(CampoRevenda("SENHA_LOJA_ICARROS")->AsString()),
                                         CampoRevenda("LOGIN_ICARROS")->AsString(),
                                         DeCript(CampoRevenda("SENHA_LOJA_ICARROS_FINANCEIRA")->AsString()),
                                         CampoRevenda("LOGIN_ICARROS_FINANCEIRA")->AsString(), retorno);
        // The service's reply is shown as an error when it contains "Acesso não permitido", and as
        // information otherwise.
        ui::Dialogs().messageDlg(retorno,
                                 retorno.contains(QStringLiteral("Acesso não permitido")) ? ui::MsgType::Error
                                                                                          : ui::MsgType::Information,
                                 ui::mbOK);
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}
