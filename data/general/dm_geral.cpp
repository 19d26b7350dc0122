/*
 * Implements the general client module's start-up, connection check, master-detail links,
 * error-report queue and forwarders. The constructor finds the module's components by name,
 * attaches their handlers and a one-shot timer, then runs DataModuleCreate, which creates the
 * server module in this process and pairs the client data sets with it. ConexaoOK tries Conecta
 * with the new drivers and then with the old ones. LigaDetalhe and RecarregaDetalhe share
 * abrindoDetalhe_ so that a master opened for its detail does not reload that detail. Reports from
 * the general sink queue in relatorios_ until the timer shows them one at a time.
 */
#include "data/general/dm_geral.h"

#include <QTimer>

#include "components/skin_controller.h"

#include "connection/conexao_server_client.h"
#include "connection/dm_conexao.h"
#include "data/general/client_forwarding.h"
#include "data/general/frm_msg_erro.h"
#include "data/general/geral_dados_sessao.h"
#include "data/general/message_callback.h"
#include "data/general/module_libraries.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/dialog_service.h"
#include "session/aplicacao.h"
#include "utilities/zubo_utils.h"

using namespace dal;

TdmGeral* dmGeral = nullptr;

TdmGeral::TdmGeral(QObject* owner, cnx::TdmConexao* conexao)
    : TDataModule(owner, QStringLiteral("dmGeral")), conexao_(conexao) {
    // The data sets must exist before the name lookups below, which find components by these
    // names.
    CriaClientDataSets(*this, ClientDataSets());
    // Every name, including the "sds" ones, is looked up as a client data set; only sdsAAux is
    // looked up as another type.
    auto ds = [this](const char* name) { return FindComponentAs<TClientDataSet>(QLatin1String(name)); };
    cdsAux = ds("cdsAux");
    cdsEmpresa = ds("cdsEmpresa");
    cdsRevenda = ds("cdsRevenda");
    cdsDBVersao = ds("cdsDBVersao");
    cdsGrupo = ds("cdsGrupo");
    cdsGrupoMenu = ds("cdsGrupoMenu");
    cdsUsuario = ds("cdsUsuario");
    cdsMenu = ds("cdsMenu");
    cdsLogErro = ds("cdsLogErro");
    cdsDefault = ds("cdsDefault");
    cdsConsulta = ds("cdsConsulta");
    cdsAuxiliar = ds("cdsAuxiliar");
    cdsAgenda = ds("cdsAgenda");
    cdsPermissaoMenuA = ds("cdsPermissaoMenuA");
    cdsPermissaoMenuB = ds("cdsPermissaoMenuB");
    cdsPermissaoFuncao = ds("cdsPermissaoFuncao");
    cdsPreparaCampos = ds("cdsPreparaCampos");
    cdsUsuarioCon = ds("cdsUsuarioCon");
    cdsUsuarioRevendaCon = ds("cdsUsuarioRevendaCon");
    sdsAux = ds("sdsAux");
    sdsConsulta = ds("sdsConsulta");
    sdsAuxiliar = ds("sdsAuxiliar");
    sdsLogMenu = ds("sdsLogMenu");
    sdsAAux = FindComponentAs<cnx::TSQLDataSetTarnek>(QStringLiteral("sdsAAux"));
    // Each pair holds the address of a field and the component name that fills it.
    for (auto [campo, nome] : std::initializer_list<std::pair<TClientDataSet**, const char*>>{
             {&cdsDepartamento, "cdsDepartamento"}, {&cdsCadDepartamento, "cdsCadDepartamento"},
             {&cdsConDepartamento, "cdsConDepartamento"}, {&cdsEstado, "cdsEstado"}, {&cdsMarca, "cdsMarca"},
             {&cdsTipoVia, "cdsTipoVia"}, {&cdsImpressora, "cdsImpressora"}, {&cdsObservacaoPadrao, "cdsObservacaoPadrao"},
             {&cdsCodigoTributacao, "cdsCodigoTributacao"}, {&cdsDocumento, "cdsDocumento"},
             {&cdsMntNumerador, "cdsMntNumerador"}, {&cdsICMSSimplesNac, "cdsICMSSimplesNac"},
             {&cdsRevendaAtual, "cdsRevendaAtual"}, {&cdsMotivo, "cdsMotivo"}, {&cdsMotivo1, "cdsMotivo1"},
             {&cdsServidorNFe, "cdsServidorNFe"}, {&cdsAprovacao, "cdsAprovacao"}, {&cdsAprovacoes, "cdsAprovacoes"},
             {&cdsConAprovacao, "cdsConAprovacao"}, {&cdsMntAprovacao, "cdsMntAprovacao"},
             {&cdsRomaneioUsuario, "cdsRomaneioUsuario"}, {&cdsRealizaChamada, "cdsRealizaChamada"}})
        *campo = ds(nome);

    // Member handlers are bound through lambdas that capture this.
    cdsEmpresa->AfterScroll = [this](TDataSet* d) { cdsEmpresaAfterScroll(d); };
    cdsRevenda->BeforeOpen = [this](TDataSet* d) { cdsRevendaBeforeOpen(d); };
    cdsRevenda->AfterOpen = [this](TDataSet* d) { cdsRevendaAfterOpen(d); };
    cdsGrupo->AfterScroll = [this](TDataSet* d) { cdsGrupoAfterScroll(d); };
    cdsGrupoMenu->BeforeOpen = [this](TDataSet* d) { cdsGrupoMenuBeforeOpen(d); };
    cdsGrupoMenu->AfterInsert = [this](TDataSet* d) { cdsGrupoMenuAfterInsert(d); };
    // Static handlers are attached directly as function pointers. Several names here (cdsUsuarioV,
    // cdsBuscaCliente and others) have no field; they are looked up only to receive their handler.
    for (auto [nome, handler] : std::initializer_list<std::pair<const char*, void (*)(TDataSet*)>>{
             {"cdsUsuario", cdsUsuarioAfterOpen},
             {"cdsUsuarioV", cdsUsuarioAfterOpen},
             {"cdsUsuarioCon", cdsUsuarioConAfterOpen},
             {"cdsUsuarioConUsuLog", cdsUsuarioConAfterOpen},
             {"cdsUsuarioConAlt", cdsUsuarioConAfterOpen},
             {"cdsBuscaCliente", cdsBuscaClienteAfterOpen},
             {"cdsDigitroStatus", cdsDigitroStatusAfterOpen},
             {"cdsContatosAbertos", cdsContatosAbertosAfterOpen}})
        ds(nome)->AfterOpen = handler;
    InstalaManutencao();
    dxSkinController1 = new TdxSkinController(this, QStringLiteral("dxSkinController1"));
    dxSkinController1->SetSkinName(TdxSkinController::UserSkin());
    dxSkinController1->SetUseSkins(false);

    // A single shot of 1000 ms gathers the reports that arrive within a second, so one pass of the
    // timer shows them all.
    tmrMensagemErro = new QTimer(this);
    tmrMensagemErro->setObjectName(QStringLiteral("tmrMensagemErro"));
    tmrMensagemErro->setInterval(1000);
    tmrMensagemErro->setSingleShot(true);
    connect(tmrMensagemErro, &QTimer::timeout, this, [this] {
        // A timer has no caller to take an error: it is shown as the application's default handler would.
        try {
            tmrMensagemErroTimer();
        } catch (const std::exception& e) {
            // Only std::exception is caught here; any other exception leaves the lambda.
            ui::Dialogs().messageDlg(QString::fromUtf8(e.what()), ui::MsgType::Error, ui::mbOK);
        }
    });

    CreateAsInstance(dmGeral, this, [this] {
        InstalaDadosGeraisSessao(this);
        DataModuleCreate();
    });
}

TdmGeral::~TdmGeral() {
    // The global is cleared only while it still points to this instance, so a different instance
    // held there is left untouched.
    if (dmGeral == this) dmGeral = nullptr;
}

void TdmGeral::DataModuleCreate() {
    // conexao_ is a QPointer, so it reads null when no connection module was given or that module
    // has been destroyed. The server module then gets a null connection.
    dmGeralServer = new TdmGeralServer(this, conexao_ ? conexao_->SQLConnection : nullptr);
    PairWithServer(this, dmGeralServer, conexao_ ? conexao_->SQLConnection : nullptr, TNameCase::IgnoreCase);
    InstalaConferenciaParametros(*this, ClientDataSets());
    QString versao;
    // CriadmServer fills versao. When it refuses, the user is warned with the library name and
    // that version, and the flag tells the start-up that the application is ending.
    if (!dmGeralServer->CriadmServer(versao)) {
        AvisaVersaoIncompativel(QStringLiteral("ZqGeral01.dll"), versao);
        bPbEncerraAplicacao = true;
    }
    iPvUsuarioMenu = -1;
    iPvUsuarioFuncao = -1;
    // Only a parameter that exists is retyped; a data set without Contador1 is left as it is.
    if (TParam* p = cdsDefault->Params().FindParam(QStringLiteral("Contador1"))) p->DataType = ftBCD;
    sPvNomeUnitAnt.clear();
    bPbNaoMostraTela = false;
}

// --- connection check -------------------------------------------------------------------------------------

bool TdmGeral::Conecta(bool driversNovos) {
    // Each row gives a database kind with its new and its old driver library.
    struct Driver {
        const char* banco;
        const char* novo;
        const char* antigo;
    };
    static const Driver drivers[] = {
        {"ORACLE", "dbexpoda40.dll", "dbxora30.dll"},
        {"INTERBASE", "dbexpida40.dll", "dbxint30.dll"},
        {"SQLSERVER", "dbexpsda40.dll", "dbxmss30.dll"},
    };
    const QString banco = Aplicacao->BancoDados();
    // A database kind that is not in the table leaves the session's driver as it was.
    for (const Driver& d : drivers)
        if (banco == QLatin1String(d.banco)) Aplicacao->SetDriverBanco(QLatin1String(driversNovos ? d.novo : d.antigo));
    // The driver is chosen before the connection is assigned and opened, so the open uses the
    // chosen library.
    conexao_->AtribuiConexao();
    conexao_->SQLConnection->Open();
    // Closing first makes Open read the version again on a second attempt.
    cdsDBVersao->Close();
    cdsDBVersao->Open();
    // Both sinks are created again on each successful open, including the retry with the old
    // drivers.
    ZuboUtils::CreateCallback();
    udmGeral::CreateCallback([this](const TJSONValue& r) { RecebeRelatorioErro(r); });
    if (driversNovos) {
        if (banco == QLatin1String("SQLSERVER")) {
            // For example, "15.0.2000.5" gives "15" (the text before the first dot), and StrToInt
            // turns that into 15. A reply with no dot leaves the stored version unchanged.
            const QString versao = conexao_->ExecutaSQLString(QStringLiteral("select SERVERPROPERTY('productversion') VERSAO"));
            if (versao.contains(QLatin1Char('.')))
                Aplicacao->SetVersaoSQLServer(rtl::StrToInt(versao.left(versao.indexOf(QLatin1Char('.')))));
        }
        // The default technology is cleared only on the new-driver path.
        cnx::TecnologiaPadrao.clear();
    }
    cnx::BancoDadosPadrao = banco;
    // Failure never gives false here; it comes out as the exception of the step that failed.
    return true;
}

bool TdmGeral::ConexaoOK() {
    try {
        // The first attempt's error is dropped without a log, and only the second attempt's error
        // is reported.
        return Conecta(true);
    } catch (const std::exception&) {
    }
    try {
        return Conecta(false);
    } catch (const std::exception& e) {
        const QString erro = QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.");
        // The user sees the program's message with the database and, in the program's words, why (a file held
        // by another program, a refused password, a server out of reach); the log keeps the reason the
        // database gave as well.
        const auto* rtlErro = dynamic_cast<const rtl::Exception*>(&e);
        const QString causa = rtlErro ? rtlErro->Message : QString::fromUtf8(e.what());
        const QString detalhe = Aplicacao ? Aplicacao->DescreveFalhaConexao(causa) : QString();
        // The line reads "[Erro 2004] ... <detail> Causa: <cause>". simplified() folds the cause's
        // line breaks and runs of spaces, so the log entry stays on one line.
        const QString linha = erro + (detalhe.isEmpty() ? QString() : QLatin1Char(' ') + detalhe) +
                              QStringLiteral(" Causa: ") + causa.simplified();
        EscreveLog(QStringLiteral("logbrisar.txt"), linha);
        // The flag suppresses only the dialog; the log line is written in every case.
        if (!bPbNaoMostraTela)
            ExibeMensagem(detalhe.isEmpty() ? erro : erro + QStringLiteral("\r\n") + detalhe, ui::MsgType::Error,
                          ui::mbOK);
        return false;
    }
}

// --- links and field set-ups ------------------------------------------------------------------------------

void TdmGeral::LigaDetalhe(TClientDataSet* mestre, TClientDataSet* detalhe, const QString& campo) {
    // The detail is bound to its server provider with exact name case before its parameter is set.
    BindToServerProvider(detalhe, dmGeralServer, TNameCase::Exact);
    if (!mestre->Active()) {
        // Opening the master scrolls it; the detail is being opened here already.
        const bool antes = abrindoDetalhe_;
        abrindoDetalhe_ = true;
        try {
            mestre->Open();
        } catch (...) {
            abrindoDetalhe_ = antes;
            throw;
        }
        abrindoDetalhe_ = antes;
    }
    // The detail's parameter takes the master's current key, so the detail opens on that master
    // row's children.
    detalhe->Params().ParamByName(campo)->SetValue(mestre->FieldByName(campo)->Value());
}

void TdmGeral::RecarregaDetalhe(TClientDataSet* mestre, TClientDataSet* detalhe, const QString& campo) {
    // Without this check, the master's scroll during LigaDetalhe would close and reopen the detail
    // from inside that detail's own before-open step.
    if (abrindoDetalhe_) return;
    detalhe->Close();
    detalhe->Params().ParamByName(campo)->SetValue(mestre->FieldByName(campo)->Value());
    detalhe->Open();
}

// The company moving reloads its dealers by EMPRESA; the group moving below reloads the group's
// menu rows by GRUPO.
void TdmGeral::cdsEmpresaAfterScroll(TDataSet*) { RecarregaDetalhe(cdsEmpresa, cdsRevenda, QStringLiteral("EMPRESA")); }

void TdmGeral::cdsRevendaBeforeOpen(TDataSet*) { LigaDetalhe(cdsEmpresa, cdsRevenda, QStringLiteral("EMPRESA")); }

void TdmGeral::cdsGrupoAfterScroll(TDataSet*) { RecarregaDetalhe(cdsGrupo, cdsGrupoMenu, QStringLiteral("GRUPO")); }

void TdmGeral::cdsGrupoMenuBeforeOpen(TDataSet*) { LigaDetalhe(cdsGrupo, cdsGrupoMenu, QStringLiteral("GRUPO")); }

void TdmGeral::cdsGrupoMenuAfterInsert(TDataSet*) {
    // A new group-menu row takes the GRUPO of the group that is current.
    cdsGrupoMenu->FieldByName(QStringLiteral("GRUPO"))->SetValue(cdsGrupo->FieldByName(QStringLiteral("GRUPO"))->Value());
}

void TdmGeral::cdsRevendaAfterOpen(TDataSet* DataSet) {
    // The mask is written as mask, save-literals flag and blank character. The 0 flag keeps the
    // dots and dash out of the stored CNPJ.
    if (TField* f = DataSet->FindField(QStringLiteral("CNPJ"))) f->EditMask = QStringLiteral("99\\.999\\.999\\.0000\\-00;0;_");
    for (const char* nome : {"HORARIO_BLOQUEIO_INI", "HORARIO_BLOQUEIO_FIM"})
        if (TField* f = DataSet->FindField(QLatin1String(nome))) f->EditMask = QStringLiteral("!90:00:\\0\\0;1;_");
}

void TdmGeral::cdsUsuarioAfterOpen(TDataSet* DataSet) {
    if (TField* f = DataSet->FindField(QStringLiteral("USUARIO"))) f->DisplayWidth = 7;
}

void TdmGeral::cdsUsuarioConAfterOpen(TDataSet* DataSet) { cdsUsuarioAfterOpen(DataSet); }

// The cast relies on these handlers being attached only to client data sets, which is the case for
// every name the constructor attaches them to.
void TdmGeral::cdsBuscaClienteAfterOpen(TDataSet* DataSet) { static_cast<TClientDataSet*>(DataSet)->SetLogChanges(false); }

void TdmGeral::cdsDigitroStatusAfterOpen(TDataSet* DataSet) { cdsBuscaClienteAfterOpen(DataSet); }

void TdmGeral::cdsContatosAbertosAfterOpen(TDataSet* DataSet) { cdsBuscaClienteAfterOpen(DataSet); }

// --- error reports ----------------------------------------------------------------------------------------

void TdmGeral::RecebeRelatorioErro(const TJSONValue& relatorio) {
    // The last report's values go into LeRelatorioErro along with the JSON. Its result replaces
    // them and is queued.
    const TRelatorioErro r =
        LeRelatorioErro(relatorio, {sPtForm, sPtMens, sPtSQL, sPtEmesage, iPtUsuario, iPtEmpresa, iPtRevenda});
    sPtForm = r.PForm;
    sPtMens = r.PMens;
    sPtSQL = r.PSQL;
    sPtEmesage = r.PEmesage;
    iPtUsuario = r.PUsuario;
    iPtEmpresa = r.PEmpresa;
    iPtRevenda = r.PRevenda;
    relatorios_.push_back(r);
    // The timer is started only when it is idle, so a burst of reports is shown in one pass rather
    // than restarting the wait.
    if (!tmrMensagemErro->isActive()) tmrMensagemErro->start();
}

void TdmGeral::tmrMensagemErroTimer() {
    // The loop takes each report from the front before showing it, so a report is shown once even
    // when more arrive while a dialog is open.
    tmrMensagemErro->stop();
    while (!relatorios_.empty()) {
        const TRelatorioErro r = relatorios_.front();
        relatorios_.pop_front();
        try {
            // The date and time are read from the database when the report is shown, not when it
            // was received.
            MensagemErro(r.PForm, r.PMens, r.PSQL, r.PEmesage, r.PUsuario, r.PEmpresa, r.PRevenda, DataHoraBD(false, true));
        } catch (...) {
            // On a failure, the reports still queued are kept and the timer is re-armed to show
            // them a second later. The error itself goes to the timer's handler dialog.
            if (!relatorios_.empty()) tmrMensagemErro->start();
            throw;
        }
    }
}

void TdmGeral::MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                            int PUsuario, int PEmpresa, int PRevenda, rtl::TDateTime PDataHora) {
    TfrmMsgErro form(cdsLogErro);
    // The global points at the local form only while it is in use; both exit paths clear it so it
    // never outlives the form.
    frmMsgErro = &form;
    try {
        // The report is written to the log before the dialog opens, so it is kept even if the user
        // closes the dialog without reading it.
        form.GravaLogErro(PForm, PMens, PSQL, PEmesage, PUsuario, PEmpresa, PRevenda, PDataHora);
        form.exec();
    } catch (...) {
        frmMsgErro = nullptr;
        throw;
    }
    frmMsgErro = nullptr;
}

// --- small services and forwarders ------------------------------------------------------------------------

void TdmGeral::SetaNroCampanha(int NroCampanha, const QString& TipoCampanha) {
    // This campaign pair belongs to the client and is kept apart from the server module's state.
    Nro_Campanha = NroCampanha;
    Tipo_Campanha = TipoCampanha;
}

int TdmGeral::BuscaNroCampanha(QString& TipoCampanha) const {
    TipoCampanha = Tipo_Campanha;
    return Nro_Campanha;
}

int TdmGeral::BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                                 int PIncremento) {
    // The general message callback is passed along so that the server method can talk to the user
    // while it numbers.
    return dmGeralServer->BuscaProximoNumero(PEmpresa, PRevenda, PTabela, PCampo, udmGeral::cbMensagemGeral, PIncremento);
}

int TdmGeral::BuscaProximoNumeroTran(TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                                     const QString& PCampo, int PIncremento) {
    return dmGeralServer->BuscaProximoNumeroTran(PConexao, PEmpresa, PRevenda, PTabela, PCampo, PIncremento);
}

rtl::TDateTime TdmGeral::DataHoraBD(bool DataBanco, bool FusoHorario) {
    // The server module returns the date as text, and TextoComoData turns that text into a
    // TDateTime.
    return TextoComoData(dmGeralServer->DataHoraBD(DataBanco, FusoHorario));
}

void TdmGeral::GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem) {
    dmGeralServer->GravaMensagem(UsuarioOrigem, UsuarioDestino, Assunto, Mensagem);
}
