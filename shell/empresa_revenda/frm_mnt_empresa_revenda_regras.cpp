// The form's dependent controls: each box's rule on its click, the NFS-e provider rules, the pages' own
// steps, the menu switch of a factory-owned dealer, the SQL monitor box and the point-of-sale registration.

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "components/date_picker.h"
#include "components/db_controles.h"
#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_connection.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "shell/empresa_revenda/dados_paf_ecf.h"
#include "shell/empresa_revenda/frm_mnt_empresa_revenda.h"

using namespace empresa_revenda;

namespace {

// Keeps the dealer form's dependent controls in step with its check boxes and data. LigaRegras
// wires each box's click, the contingency radio buttons, the SQL monitor box and the page tabs to
// the rule methods below. Those rules enable, show or clear other controls and, while the dealer
// dataset cdsRevenda is in edit or insert, write the matching columns. Controls are found by
// object name through W, which throws when one is missing, so a renamed control fails when the
// rule runs rather than silently. Some rules act outside the dataset: the menu switch writes
// GER_MENU at once, and GravaDadosPaf writes point-of-sale data read from a file.
const char* const kSerieServicos =
    "Atenção! A série do formulário informado no campo < Nota Fiscal de Prestação de Serviços: > Terá que ser "
    "Diferente da série do formulário das peças!\r\nIsto é necessário para evitar erros com os validadores do "
    "Sintegra / Sped Fiscal!";

// The columns of the forms options 1, 2 and 4, which exclude one another.
const QHash<int, QString>& OpcoesFormulario() {
    // Keys are the option numbers RegraFormularios receives; QHash keeps no fixed order, so the
    // loops over it do nothing that depends on one.
    static const QHash<int, QString> opcoes{{1, QStringLiteral("IMPRIME_NFSERVICOS_OUTROFORM")},
                                            {2, QStringLiteral("PERGUNTA_SEPARA_PECSERV")},
                                            {4, QStringLiteral("EMITIR_NFE_CONJUGADA")}};
    return opcoes;
}

}  // namespace

// Looks the widget up by object name anywhere under the form and throws rtl::Exception naming it
// when absent, so callers use the result without a null check.
QWidget* TfrmMntEmpresaRevenda::W(const QString& nome) const {
    QWidget* w = findChild<QWidget*>(nome);
    if (!w) throw rtl::Exception(QStringLiteral("Controle não encontrado: ") + nome);
    return w;
}

// A column's data-aware check box is named kPrefixoCaixa followed by the column name; qobject_cast
// yields null when that widget is not a button.
QAbstractButton* TfrmMntEmpresaRevenda::Marca(const QString& coluna) const {
    return qobject_cast<QAbstractButton*>(W(QLatin1String(kPrefixoCaixa) + coluna));
}

// Reads and writes through this field go to whichever cdsRevenda record is under the cursor.
dal::TField* TfrmMntEmpresaRevenda::CampoRevenda(const char* coluna) const {
    return geral_->cdsRevenda->FieldByName(QLatin1String(coluna));
}

// Most column writes in the rules are guarded by this, since only a dataset in edit or insert
// takes them; in browse mode those rules change only the controls.
bool TfrmMntEmpresaRevenda::EditandoRevenda() const {
    const dal::TDataSetState s = geral_->cdsRevenda->State();
    return s == dal::dsEdit || s == dal::dsInsert;
}

// Connects every rule once; calling it again would connect each rule a second time and run it
// twice per click. Each rule reads its box after the click, since clicked is emitted once the
// check state has already changed.
void TfrmMntEmpresaRevenda::LigaRegras() {
    const auto aoClicar = [this](const QString& coluna, std::function<void()> regra) {
        connect(Marca(coluna), &QAbstractButton::clicked, this, std::move(regra));
    };
    aoClicar(QStringLiteral("TROCA_SENHA_PERIODICA"), [this] { RegraTrocaSenha(); });
    for (const char* coluna : {"OBRIGATORIO_CGCCPF", "CONTROLA_ECF_SC", "IMPRIME_NSU", "IMP_DADOS_DI_NF_SAIDA",
                               "IMP_MARCA_AGUA_NOTAS", "TROCAR_REVENDA_FRENTE_CAIXA", "CEST_NCM_DESC_CUPOM"})
        aoClicar(QLatin1String(coluna),
                 [this] { RegraUsuarioNotificacao("OBRIGATORIO_CGCCPF", "USUARIO_NOTIFICACAO_CGCCPF"); });
    aoClicar(QStringLiteral("OBRIGATORIO_CFOP"),
             [this] { RegraUsuarioNotificacao("OBRIGATORIO_CFOP", "USUARIO_NOTIFICACAO_CFOP"); });
    // Unticking drops the freight note, but only while the row is being edited; in browse mode the
    // text stays.
    aoClicar(QStringLiteral("FRETE_RATEADO_NOTA"), [this] {
        if (!Marca(QStringLiteral("FRETE_RATEADO_NOTA"))->isChecked() && EditandoRevenda())
            CampoRevenda("OBS_FRETE")->Clear();
    });
    aoClicar(QStringLiteral("CALCULAR_RETENCAO_ISSQN"), [this] {
        // Nothing is done on an empty dealer table. Ticking only re-enables the gross-value
        // option; unticking puts the row into edit by itself if needed, so that column is forced
        // to N even from browse mode.
        if (geral_->cdsRevenda->IsEmpty()) return;
        QWidget* bruto = W(QStringLiteral("dbIMP_VLRBRUTO_NF_ISSRET"));
        if (Marca(QStringLiteral("CALCULAR_RETENCAO_ISSQN"))->isChecked()) {
            bruto->setEnabled(true);
            return;
        }
        if (!EditandoRevenda()) geral_->cdsRevenda->Edit();
        bruto->setEnabled(false);
        CampoRevenda("IMP_VLRBRUTO_NF_ISSRET")->SetAsString(QStringLiteral("N"));
    });
    aoClicar(QStringLiteral("BASE_ISSQN_BRUTA"), [this] {
        W(QStringLiteral("dbZERAR_VALOR_DESCONTO_NFSE"))
            ->setEnabled(Marca(QStringLiteral("BASE_ISSQN_BRUTA"))->isChecked());
    });
    aoClicar(QStringLiteral("USA_CONVENIO_DESPESAS"), [this] {
        const bool marcado = Marca(QStringLiteral("USA_CONVENIO_DESPESAS"))->isChecked();
        // Unticking clears the dependent column only while editing, but the dependent box is
        // disabled in both modes.
        if (!marcado && EditandoRevenda()) CampoRevenda("VER_ORCAMENTO_DESPESA")->SetAsString(QStringLiteral("N"));
        W(QStringLiteral("dbVER_ORCAMENTO_DESPESA"))->setEnabled(marcado);
    });
    // Options 1, 2 and 4 each run RegraFormularios with their own key, so ticking one unticks and
    // locks the other two.
    for (auto it = OpcoesFormulario().begin(); it != OpcoesFormulario().end(); ++it)
        aoClicar(it.value(), [this, opcao = it.key()] { RegraFormularios(opcao); });
    for (const char* coluna : {"GERA_NFSE_APOS_CUPOM", "FCI_USA_PEPS"})
        aoClicar(QLatin1String(coluna), [this] {
            // Warns through RegraSerieServicos(false), which shows the message without switching
            // page, when NFS-e after the receipt is ticked and the parts and service forms share a
            // series.
            if (Marca(QStringLiteral("GERA_NFSE_APOS_CUPOM"))->isChecked() && EditandoRevenda() && SeriesIguais())
                RegraSerieServicos(false);
        });
    aoClicar(QStringLiteral("DOWNLOAD_NFE"), [this] {
        construtor_->Grupo(QStringLiteral("NF-e>Parâmetros"), QStringLiteral("Download de NF-e destinadas"))
            ->setEnabled(Marca(QStringLiteral("DOWNLOAD_NFE"))->isChecked());
    });
    // One handler per option button of the group, all running the same rule on the group's current
    // choice.
    auto* contingencia = dynamic_cast<TDBRadioGroup*>(W(QStringLiteral("dbNFE_TIPO_CONTINGENCIA")));
    for (const QString& codigo : contingencia->Values())
        connect(contingencia->Botao(codigo), &QAbstractButton::clicked, this, [this] { RegraContingencia(); });
    for (const char* coluna : {"REVENDA_MONTADORA", "USA_NOTA_FISCAL_GAUCHA", "USAR_4DECIMAIS_PECAS",
                               "RESPEITA_LIMITE_FUNCIONARIO", "USAR_PER_ACRESCIMO_PARTILHA", "IMPEDENFSE_NOME_REVENDA"})
        aoClicar(QLatin1String(coluna), [this] { TrocaMenuMontadora(); });
    // The SQL monitor follows this box directly; PaginaRevendaMudou sets the box back from the
    // monitor's state with setChecked, which does not emit clicked and so does not re-run
    // LigaMonitor.
    connect(chkLogaSQL, &QAbstractButton::clicked, this, [this](bool marcado) { LigaMonitor(marcado); });

    connect(pgcRevenda, &QTabWidget::currentChanged, this, [this] { PaginaRevendaMudou(); });
    // Every nested tab control of the dealer pages re-runs the Hyundai rule on a tab change, so
    // that box follows MARCA whichever sub page is shown.
    for (QTabWidget* sub : pgcRevenda->findChildren<QTabWidget*>())
        connect(sub, &QTabWidget::currentChanged, this, [this] { RegraMarcaHyundai(); });
    connect(pgcEmpresa, &QTabWidget::currentChanged, this, [this] { AjustaAreaEmpresa(); });
    // Run once now so the company area starts at the right height before any tab change.
    AjustaAreaEmpresa();
    connect(geral_->cdsEmpresa, &dal::TDataSet::CurrentRecordChanged, this, [this] { EmpresaMudou(); });
}

// The company area is as tall as the company page shown needs, so that its boxes are never scrolled away:
// taller while "Controle Versão/Certificado" is shown, as short as the other two pages allow otherwise.
void TfrmMntEmpresaRevenda::AjustaAreaEmpresa() {
    const QWidget* controle = construtor_->Pagina(QStringLiteral("Controle Versão/Certificado"));
    int outras = 0;
    for (int i = 0; i < pgcEmpresa->count(); ++i)
        if (pgcEmpresa->widget(i) != controle) outras = qMax(outras, pgcEmpresa->widget(i)->minimumSizeHint().height());
    const int paginas = qMax(outras, controle->minimumSizeHint().height());
    // What the page control adds to its page: the tabs and the frame.
    const int moldura = pgcEmpresa->minimumSizeHint().height() - paginas;
    // Example: other pages need 120 and 150, the control page 300 and the tab widget hints 330, so
    // moldura is 30 and the area is 330 high on the control page and 180 otherwise.
    pgcEmpresa->setFixedHeight(moldura + (pgcEmpresa->currentWidget() == controle ? controle->minimumSizeHint().height()
                                                                                   : outras));
}

void TfrmMntEmpresaRevenda::PaginaRevendaMudou() {
    QWidget* atual = pgcRevenda->currentWidget();
    // Each visit to Parâmetros opens its first sub page; Propriedades mirrors whether the
    // connection's SQL monitor is active, unchecked when there is no connection.
    if (atual == construtor_->Pagina(QStringLiteral("P&arâmetros")))
        construtor_->SubPaginas(QStringLiteral("P&arâmetros"))->setCurrentIndex(0);
    else if (atual == construtor_->Pagina(QStringLiteral("&Propriedades")))
        chkLogaSQL->setChecked(dmConexao && dmConexao->SQLMonitor1->Active());
    else if (atual == construtor_->Pagina(QStringLiteral("&Formulários"))) {
        // Showing Formulários reapplies the exclusion rules of options 1 and 2 to the loaded row.
        RegraFormularios(1);
        RegraFormularios(2);
    }
    // Runs on every page change, whichever page is shown.
    RegraMarcaHyundai();
}

void TfrmMntEmpresaRevenda::RegraTrocaSenha() {
    const bool marcado = Marca(QStringLiteral("TROCA_SENHA_PERIODICA"))->isChecked();
    const QList<QWidget*> caixas{W(QStringLiteral("dbQTDE_DIAS_TROCA_SENHA")), W(QStringLiteral("dbQTDE_DIAS_AVISA_TROCA")),
                                 dtpDataTrocaSenha, btnInicializar};
    for (QWidget* w : caixas) w->setEnabled(marcado);
    // Unticking empties the controls too: the date picker always, the two day counts through their
    // fields while editing, or else straight in the edit boxes, which casts the first two controls
    // in caixas to QLineEdit.
    if (marcado) return;
    dtpDataTrocaSenha->Clear();
    if (EditandoRevenda()) {
        CampoRevenda("QTDE_DIAS_TROCA_SENHA")->Clear();
        CampoRevenda("QTDE_DIAS_AVISA_TROCA")->Clear();
    } else {
        for (QWidget* w : caixas.mid(0, 2)) static_cast<QLineEdit*>(w)->clear();
    }
}

void TfrmMntEmpresaRevenda::RegraUsuarioNotificacao(const char* marca, const char* coluna) {
    if (!EditandoRevenda()) return;
    dal::TField* campo = CampoRevenda(coluna);
    dal::TDataSet* usuarios = geral_->cdsUsuarioCon;
    // Ticked with a user row available copies that row's USUARIO into the column; unticked clears
    // it; ticked with no user data leaves the column as it was. Nothing happens outside edit or
    // insert.
    if (Marca(QLatin1String(marca))->isChecked() && usuarios->Active() && !usuarios->IsEmpty())
        campo->SetValue(usuarios->FieldByName(QStringLiteral("USUARIO"))->Value());
    else if (!Marca(QLatin1String(marca))->isChecked())
        campo->Clear();
}

// The option's box decides for the other two: unticked, they are re-enabled and left as they are;
// ticked, they are disabled and unticked, with their columns set to N while editing. Example:
// ticking 2 locks 1 and 4 at N. setChecked does not emit clicked, so unticking them does not run
// their own rules.
void TfrmMntEmpresaRevenda::RegraFormularios(int opcao) {
    QAbstractButton* esta = Marca(OpcoesFormulario().value(opcao));
    for (auto it = OpcoesFormulario().begin(); it != OpcoesFormulario().end(); ++it) {
        if (it.key() == opcao) continue;
        QAbstractButton* outra = Marca(it.value());
        outra->setEnabled(!esta->isChecked());
        if (!esta->isChecked()) continue;
        if (EditandoRevenda())
            geral_->cdsRevenda->FieldByName(it.value())->SetAsString(QStringLiteral("N"));
        outra->setChecked(false);
    }
}

void TfrmMntEmpresaRevenda::RegraContingencia() {
    // The option chosen (its click comes before the group writes the column).
    auto* grupo = dynamic_cast<TDBRadioGroup*>(W(QStringLiteral("dbNFE_TIPO_CONTINGENCIA")));
    // ItemIndex -1 means no choice and gives an empty type; D enables only DPEC, S only SVC, and
    // anything else, empty included, only TXT.
    const QString tipo = grupo->ItemIndex() >= 0 ? grupo->Values().value(grupo->ItemIndex()) : QString();
    const QString pagina = QStringLiteral("NF-e>Contingência");
    construtor_->Grupo(pagina, QStringLiteral("DPEC"))->setEnabled(tipo == QLatin1String("D"));
    construtor_->Grupo(pagina, QStringLiteral("SVC"))->setEnabled(tipo == QLatin1String("S"));
    construtor_->Grupo(pagina, QStringLiteral("TXT"))
        ->setEnabled(tipo != QLatin1String("D") && tipo != QLatin1String("S"));
}

bool TfrmMntEmpresaRevenda::SeriesIguais() {
    dal::TField* pecas = CampoRevenda("MODELO_NFPECAS");
    dal::TField* servicos = CampoRevenda("MODELO_NFPRESTSERV");
    // Returns false without querying when no service form is set, when both columns name the same
    // form, or with no connection; otherwise it reads each form's SERIE for the dealer's company,
    // trimmed, and compares them, two queries per call.
    if (servicos->IsNull() || pecas->AsString() == servicos->AsString() || !dmConexao) return false;
    const auto serie = [&](dal::TField* formulario) {
        return dal::FirstValue(dmConexao->SQLConnection,
                               QStringLiteral(" SELECT SERIE FROM GER_FORMULARIO_CAPA   WHERE EMPRESA = :EMPRESA "
                                              "AND   FORMULARIO = :FORMULARIO"),
                               {{"EMPRESA", CampoRevenda("EMPRESA")->Value()}, {"FORMULARIO", formulario->Value()}})
            .toString()
            .trimmed();
    };
    return serie(pecas) == serie(servicos);
}

// mostraPagina also switches to Formulários and focuses the service form box; the click rule
// passes false and only warns.
void TfrmMntEmpresaRevenda::RegraSerieServicos(bool mostraPagina) {
    ui::Dialogs().messageDlg(QString::fromUtf8(kSerieServicos), ui::MsgType::Information, ui::mbOK);
    if (!mostraPagina) return;
    pgcRevenda->setCurrentWidget(construtor_->Pagina(QStringLiteral("&Formulários")));
    W(QStringLiteral("dbMODELO_NFPRESTSERV"))->setFocus();
}

void TfrmMntEmpresaRevenda::RegrasPrestadora() {
    // Layout and provider come from the current dealer row and are both empty when the table is
    // closed or empty, which hides every provider-specific box.
    const bool linhas = geral_->cdsRevenda->Active() && !geral_->cdsRevenda->IsEmpty();
    const QString layout = linhas ? CampoRevenda("NFSE_MODELO_LAYOUT")->AsString() : QString();
    const QString prestadora = linhas ? CampoRevenda("NFSE_EMPRESA_SERVICO")->AsString() : QString();
    W(QStringLiteral("dbENVIA_QTD_IGUAL_1_DSF"))->setVisible(layout == QLatin1String("DSF"));
    W(QStringLiteral("dbREALIZA_ASSINATURA"))->setVisible(layout == QLatin1String("ATENDENET"));
    // Example: layout ABRASF shows the query-time label and box only with provider PREFEITURA,
    // while layout TARNEK shows them for any provider.
    const bool tempo = layout == QLatin1String("TARNEK") ||
                       (layout == QLatin1String("ABRASF") && prestadora == QLatin1String("PREFEITURA"));
    W(QStringLiteral("lblTEMPO_CONSULTA_ENVIO"))->setVisible(tempo);
    W(QStringLiteral("dbTEMPO_CONSULTA_ENVIO"))->setVisible(tempo);
    W(QStringLiteral("dbPROC_SUBSTITUICAO_NFSE"))
        ->setVisible(prestadora == QLatin1String("TARNEK") || prestadora == QLatin1String("GINFES"));
    const bool equiplano = layout == QLatin1String("EQUIPLANO");
    auto* rotulo = static_cast<QLabel*>(W(QStringLiteral("lblNFS_AEDF")));
    // EQUIPLANO relabels the access-key box as an entity code and limits it to 3 characters; every
    // other layout gets the 50-character access key.
    rotulo->setText(equiplano ? QStringLiteral("Código Entidade")
                              : QStringLiteral("Chave de Acesso: (Para as prestadoras GOVERNA, TARNEK e prefeitura "
                                               "de Florianópolis)"));
    rotulo->setToolTip(QString());
    dynamic_cast<TDBEdit*>(W(QStringLiteral("dbNFS_AEDF")))->SetMaxLength(equiplano ? 3 : 50);
    // Remembers the layout and provider the controls were last set for.
    layoutVisto_ = layout;
    prestadoraVista_ = prestadora;
}

void TfrmMntEmpresaRevenda::RegraMarcaHyundai() {
    const bool linhas = geral_->cdsRevenda->Active() && !geral_->cdsRevenda->IsEmpty();
    const QString marca = linhas ? CampoRevenda("MARCA")->AsString() : QString();
    // Both codes HYUN and HYU show the Hyundai XML box; a closed or empty dealer table hides it.
    W(QStringLiteral("dbNFSE_XML_HYUNDAI"))->setVisible(marca == QLatin1String("HYUN") || marca == QLatin1String("HYU"));
}

void TfrmMntEmpresaRevenda::RegraIntegracaoSAP() {
    dal::TDataSet* empresa = geral_->cdsEmpresa;
    // The SAP wait-time group shows only when the current company has INTEGRACAO_SAP = S; closed
    // or empty company data hides it.
    const bool sap = empresa->Active() && !empresa->IsEmpty() &&
                     empresa->FieldByName(QStringLiteral("INTEGRACAO_SAP"))->AsString() == QLatin1String("S");
    construtor_->Grupo(QStringLiteral("P&arâmetros>Outros Parâmetros"),
                       QStringLiteral("Tempo máximo de espera por retorno do SAP (em segundos)"))
        ->setVisible(sap);
}

void TfrmMntEmpresaRevenda::TrocaMenuMontadora() {
    if (!dmConexao) return;
    const bool montadora = Marca(QStringLiteral("REVENDA_MONTADORA"))->isChecked();
    // The menu row is switched in the database at click time, not when the dealer is saved; a
    // failed statement shows the connection's error message.
    const QString comando = montadora ? QStringLiteral(" update GER_MENU     set ATIVO = 'S'  where MENU = 45850 ")
                                      : QStringLiteral(" update GER_MENU     set ATIVO = 'N'  where MENU = 45850 ");
    if (!dmConexao->ExecutaDML(comando))
        ui::Dialogs().messageDlg(dmConexao->GetMensagemErro(), ui::MsgType::Error, ui::mbOK);
}

void TfrmMntEmpresaRevenda::LigaMonitor(bool ligar) {
    // Without a connection the box changes and nothing else does.
    if (dmConexao) dmConexao->HabilitaMonitor(ligar);
}

void TfrmMntEmpresaRevenda::GravaDadosPaf() {
    const QString versao = CampoRevenda("VERSAO_PAF_ECF")->AsString();
    const QString uf = CampoRevenda("UF")->AsString();
    // Only a version that VersaoGravada accepts for the dealer's UF is written, and only with a
    // connection.
    if (!VersaoGravada(versao, uf) || !dmConexao) return;
    try {
        // The data file in the program folder yields its key file, then the record for this
        // version, which is written for the UF and version; an rtl::Exception at any step is shown
        // as an error, other exceptions pass on.
        const QString dados = ArquivoDadosPafEcf(Aplicacao->PastaPrograma());
        GravaDadosPafEcf(dmConexao->SQLConnection, uf, versao,
                         LeRegistroPafEcf(dados, ArquivoChavePafEcf(dados), versao));
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
    }
}
