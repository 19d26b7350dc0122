#include "shell/frm_tela.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QNetworkInterface>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <QtMath>

#include "components/busca_dir_exp.h"
#include "components/data_source.h"
#include "connection/dm_conexao.h"
#include "connection/fim_sessao.h"
#include "connection/sessao_conexao.h"
#include "connection/sql_dataset_tarnek.h"
#include "data/functions/dm_funcoes_gerais.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "data/general/module_libraries.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "platform/os/termination_signals.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/format_settings.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/application.h"
#include "platform/ui/log_dialogs.h"
#include "session/aplicacao.h"
#include "shell/dialogos_programa.h"
#include "shell/frm_conversor.h"
#include "shell/frm_login.h"
#include "shell/frm_mnt_ambiente.h"
#include "shell/frm_segmentos.h"
#include "shell/frm_telas_programa.h"
#include "shell/frm_sobre.h"
#include "utilities/zubo_utils.h"

TfrmTela* frmTela = nullptr;

namespace {

// The export file picker of the general module's text export: the name typed or chosen when closed with OK.
bool EscolheArquivoExportacao(QString& arquivo) {
    TfrmBuscaDiretorioExportacao caixa(QApplication::activeWindow());
    if (caixa.exec() != QDialog::Accepted) return false;
    arquivo = caixa.edtArquivo->text();
    return true;
}

// The workstation's IPv4 address: the first one that is not a loopback address.
QString EnderecoLocal() {
    for (const QHostAddress& a : QNetworkInterface::allAddresses())
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback()) return a.toString();
    return QStringLiteral("127.0.0.1");
}

} // namespace

TfrmTela::TfrmTela(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("frmTela"));
    setWindowTitle(QStringLiteral("Pelmar"));
    resize(761, 582);
    QFont fonte(QStringLiteral("Tahoma"));
    fonte.setPixelSize(11);
    setFont(fonte);

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea);
    mdiArea->viewport()->installEventFilter(this);

    barAmbiente = new QStatusBar(this);
    barAmbiente->setObjectName(QStringLiteral("barAmbiente"));
    barAmbiente->setToolTip(QStringLiteral("Duplo clique para alterar ambiente"));
    barAmbiente->setSizeGripEnabled(false);
    const int larguras[4] = {80, 120, 50, 50};
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new QLabel(barAmbiente);
        Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        Panels[i]->setMinimumWidth(larguras[i]);
        Panels[i]->setFrameShape(QFrame::Panel);
        Panels[i]->setFrameShadow(QFrame::Sunken);
        barAmbiente->addWidget(Panels[i], i == 3 ? 1 : 0);
    }
    setStatusBar(barAmbiente);
    barAmbiente->installEventFilter(this);
    for (QLabel* p : Panels)
        p->installEventFilter(this);

    mnuPrincipal = menuBar();
    mnuPrincipal->setObjectName(QStringLiteral("mnuPrincipal"));
    popMenu = new QMenu(this);
    popMenu->setObjectName(QStringLiteral("popMenu"));
    popMenu->addAction(QStringLiteral("Monitor de SQL (monitor.txt)"));
    // "Abre tela programa" opens the report tools over the session dealer's parts stock; the SQL monitor
    // entry has no action.
    connect(popMenu->addAction(QStringLiteral("Abre tela programa")), &QAction::triggered, this,
            [this] { AbreTelaPrograma(); });
    tmrMonitorando = new QTimer(this);
    tmrMonitorando->setObjectName(QStringLiteral("tmrMonitorando"));
    dtsMensagemRec = new TDataSource(this, QStringLiteral("dtsMensagemRec"));
    dtsVerSolicitacoes = new TDataSource(this, QStringLiteral("dtsVerSolicitacoes"));

    ArquivoPrograma = QCoreApplication::applicationFilePath();
    Parametros = QCoreApplication::arguments().mid(1);
    if (!frmTela) frmTela = this;

    MostraAmbiente = [this](rtl::TDateTime& NovaData, int& NovaEmpresa, int& NovaRevenda) {
        TfrmMntAmbiente ambiente(this);
        if (ambiente.exec() != QDialog::Accepted) return false;
        NovaData = ambiente.NovaData;
        NovaEmpresa = ambiente.NovaEmpresa;
        NovaRevenda = ambiente.NovaRevenda;
        return true;
    };
    CriaSobre = [] { return new TFrmSobre; };
}

TfrmTela::~TfrmTela() {
    // The destroy handler: the MDI children, then the modules in the reverse order of their creation, then
    // the session object.
    for (QMdiSubWindow* w : mdiArea->subWindowList())
        delete w;
    delete JvWizard1;
    bool minhaConexao = false;
    for (const QPointer<QObject>& m : modulos_)
        minhaConexao |= m == dmConexao;
    while (!modulos_.isEmpty())
        delete modulos_.takeLast().data();
    if (minhaConexao) dmConexao = nullptr;
    if (aplicacao_ && Aplicacao == aplicacao_.get()) Aplicacao = nullptr;
    aplicacao_.reset();
    lstMenus.Clear();
    lstPossuiTodosFilhos.Clear();
    if (frmTela == this) frmTela = nullptr;
}

QString TfrmTela::PastaPrograma() const {
    return QFileInfo(ArquivoPrograma).absolutePath();
}

QString TfrmTela::BancoDados() const {
    return Aplicacao ? Aplicacao->BancoDados() : QString();
}

void TfrmTela::Encerra(int codigo) {
    Encerrado = true;
    CodigoSaida = codigo;
    if (Aplicacao && Aplicacao->JaLogou) EncerraSessao();
    // Outside the event loop (before it starts) there is nothing to end: the caller reads Encerrado.
    if (QThread::currentThread()->loopLevel() > 0) QCoreApplication::exit(codigo);
}

// --- creation -------------------------------------------------------------------------------------------------

bool TfrmTela::FormCreate() {
    lstMenus.Clear();
    lstPossuiTodosFilhos.Clear();
    rtl::TFormatSettings& fs = rtl::FormatSettings();
    fs.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    fs.DateSeparator = QLatin1Char('/');
    fs.ShortTimeFormat = QStringLiteral("hh:nn:ss");
    fs.TimeSeparator = QLatin1Char(':');

    auto falha = [this](const QString& texto) {
        ExibeMensagem(texto, ui::MsgType::Error, ui::mbOK);
        return false;
    };
    // A signal stops the start-up at its next step: nothing more is opened for a program that is to end.
    const auto parado = [] { return os::TerminationSignals::Received(); };
    try {
        // The program does not start without the utility and general module libraries.
        CarregaZqUtils01();
        CarregaZqGeral01();
    } catch (const rtl::Exception& e) {
        return falha(e.Message);
    }

    aplicacao_ = std::make_unique<TAplicacao>(nullptr);
    Aplicacao = aplicacao_.get();
    Aplicacao->SetPastaPrograma(PastaPrograma());
    sessaoConexao_ = std::make_unique<cnx::TSessaoConexaoDe<TAplicacao>>(*Aplicacao);
    dmConexao = Modulo(new cnx::TdmConexao(qApp, sessaoConexao_.get()));
    dmConexao->PastaPrograma = PastaPrograma();
    Aplicacao->dmConexao = dmConexao;
    JvWizard1 = new TfrmSegmentos(mdiArea->viewport(), dmConexao, Aplicacao);
    JvWizard1->lower();
    JvWizard1->resize(mdiArea->viewport()->size());

    if (!Aplicacao->AbriArqIni() || !Aplicacao->AbriArqDat() || !Aplicacao->ConfereConexao() ||
        !Aplicacao->VersaoOk() || parado())
        return false;
    try {
        dmConexao->AtribuiConexao();
    } catch (const std::exception&) {
        return falha(QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados."));
    }
    if (parado()) return false;

    try {
        Modulo(new TdmGeral(qApp, dmConexao));
        if (dmGeral->bPbEncerraAplicacao) return false;
        TdmGeral::EscolheArquivoExportacao = EscolheArquivoExportacao;
        Modulo(new TdmFuncoesGerais(qApp, dmConexao, dmGeral));
        if (dmFuncoesGerais->bPbEncerraAplicacao) return false;
        if (Modulo(CriaDmIntegracaoFinanceira(qApp, dmConexao, dmGeral))->bPbEncerraAplicacao) return false;
        CriaDMGeral();
    } catch (const rtl::Exception& e) {
        return falha(e.Message);
    }

    ProcessoLoginAutomatico = LeProcessoAutomatico(Parametros);
    Aplicacao->SetProcessoLoginAutomatico(ProcessoLoginAutomatico);
    // Only an unattended run of a scheduled process takes the address that exempts it from the workstation
    // checks of the login.
    Aplicacao->SetIP(TLinhaComando::Le(Parametros).ExecucaoAgendada() ? QStringLiteral("999.999.999.999")
                                                                      : EnderecoLocal());
    if (parado() || !dmGeral->ConexaoOK() || parado()) return false;
    dmGeralBD->PreparaCampos();
    return true;
}

void TfrmTela::CriaDMGeral() {
    Modulo(new TdmGeralBD(qApp, dmConexao));
}

// --- show -----------------------------------------------------------------------------------------------------

void TfrmTela::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    AjustaFundo();
    if (mostrado_) return;
    mostrado_ = true;
    if (const QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    // The show steps run from the event loop, as the login may open modal dialogs.
    QTimer::singleShot(0, this, [this] {
        if (!Protege([this] { FormShow(); }) && TLinhaComando::Le(Parametros).ExecucaoAgendada()) Encerra(1);
    });
}

void TfrmTela::FormShow() {
    const TLinhaComando linha = TLinhaComando::Le(Parametros);
    Aplicacao->SetMenuLoginAutomatico(linha.Menu);
    if (!linha.Usuario.isEmpty() && !linha.Senha.isEmpty()) Aplicacao->SetELoginAutomatico(true);
    if (!EfetuaLogin(linha.Usuario, linha.Senha, linha.Empresa, linha.Revenda)) return;
    setWindowTitle(QGuiApplication::applicationDisplayName());
    // A signal during the login: nothing more starts, the signal's close ends the session.
    if (linha.Menu.isEmpty() || os::TerminationSignals::Received()) return;
    try {
        if (!ProcessoLoginAutomatico.isEmpty())
            ExecutaProcessoAgendado(linha.Menu);
        else
            ChamaMenu(rtl::StrToInt(linha.Menu));
    } catch (const rtl::Exception& e) {
        ui::Dialogs().messageDlg(e.Message, ui::MsgType::Error, ui::mbOK);
        // An unattended run has nobody to close the program: it ends.
        if (linha.ExecucaoAgendada()) Encerra(1);
    }
}

bool TfrmTela::EfetuaLogin(const QString& Usuario, const QString& Senha, const QString& Empresa,
                           const QString& Revenda) {
    if (VerificaAtualizacao()) {
        Encerra(0);
        return false;
    }
    if (!frmLogin || !frmLogin->LogaUsuario(Usuario, Senha, Empresa, Revenda)) {
        Encerra(1);
        return false;
    }
    PreparaFimSessao();
    PreencheBarraStatus();
    RecriaMenu();
    MostraConversor();
    return true;
}

void TfrmTela::PreencheBarraStatus() {
    Panels[0]->setText(rtl::DateToStr(Aplicacao->DataProcessamento()));
    Panels[1]->setText(QStringLiteral("Usuário: ") + Aplicacao->LoginUsuario());
    Panels[2]->clear();
    Panels[3]->setText(QStringLiteral("Empresa/Revenda [%1.%2] - %3")
                           .arg(Aplicacao->Empresa())
                           .arg(Aplicacao->Revenda())
                           .arg(Aplicacao->RazaoSocial()));
}

// --- MDI children ---------------------------------------------------------------------------------------------

bool TfrmTela::JaExiste(const QWidget* PForm) const {
    if (!PForm) return false;
    for (const QMdiSubWindow* w : mdiArea->subWindowList())
        if (w == PForm || w->widget() == PForm) return true;
    return false;
}

void TfrmTela::MostraConversor() {
    if (JaExiste(Form1)) {
        mdiArea->setActiveSubWindow(Form1);
        Form1->raise();
        return;
    }
    Form1 = new TForm1(mdiArea, dmConexao, Aplicacao);
    mdiArea->addSubWindow(Form1);
    Form1->show();
}

void TfrmTela::AbreTelaPrograma() {
    if (!Aplicacao || Aplicacao->Usuario() == 0 || !dmFuncoesGerais) return;
    Protege([this] {
        TfrmTelasPrograma tela(this, dmConexao, dmFuncoesGerais, Aplicacao);
        tela.exec();
    });
}

void TfrmTela::MostraFilho(QPointer<QWidget>& form, const std::function<QWidget*()>& cria, int codigo) {
    if (JaExiste(form)) {
        QMdiSubWindow* w = qobject_cast<QMdiSubWindow*>(form.data());
        if (!w) w = qobject_cast<QMdiSubWindow*>(form->parentWidget());
        mdiArea->setActiveSubWindow(w);
        return;
    }
    if (!cria) {
        ui::Dialogs().showMessage(QStringLiteral("Função Inválida. Opção: ") + QString::number(codigo));
        return;
    }
    form = cria();
    if (!form) return;
    form->setAttribute(Qt::WA_DeleteOnClose);
    QMdiSubWindow* w = qobject_cast<QMdiSubWindow*>(form.data());
    mdiArea->addSubWindow(w ? static_cast<QWidget*>(w) : form.data())->show();
}

void TfrmTela::ExibeCorreio() {
    MostraFilho(frmCorreio_, CriaCorreio, 16000);
}

void TfrmTela::FechaJanelas() {
    mdiArea->closeAllSubWindows();
    if (Aplicacao) Aplicacao->SetPosicaoForm(60);
}

void TfrmTela::LadoALado() {
    QList<QMdiSubWindow*> janelas;
    for (QMdiSubWindow* w : mdiArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisibleTo(mdiArea) && !w->isMinimized()) janelas << w;
    if (janelas.isEmpty()) return;
    const int n = int(janelas.size());
    const int colunas = qCeil(qSqrt(qreal(n)));
    const int linhas = (n + colunas - 1) / colunas;
    const QRect area = mdiArea->viewport()->rect();
    for (int i = 0; i < n; ++i) {
        const int linha = i / colunas;
        // The last row's windows share its whole width.
        const int naLinha = linha == linhas - 1 ? n - linha * colunas : colunas;
        const int coluna = i % colunas;
        const int x0 = area.width() * coluna / naLinha, x1 = area.width() * (coluna + 1) / naLinha;
        const int y0 = area.height() * linha / linhas, y1 = area.height() * (linha + 1) / linhas;
        if (janelas[i]->isMaximized()) janelas[i]->showNormal();
        janelas[i]->setGeometry(x0, y0, x1 - x0, y1 - y0);
    }
}

// --- close ----------------------------------------------------------------------------------------------------

void TfrmTela::closeEvent(QCloseEvent* event) {
    if (!fechado_) {
        fechado_ = true;
        FormClose();
    }
    event->accept();
}

void TfrmTela::EncerraPorSinal(int prazoMs) {
    if (encerrandoPorSinal_) return; // a second signal does not interrupt the close
    encerrandoPorSinal_ = true;
    // Nobody is there to answer: every dialog from now on is written to the log and closed as a close would.
    dialogosFim_ = std::make_unique<ui::ScopedDialogs>(std::make_unique<ui::LogDialogs>(
        [](const QString& linha) { EscreveLog(QStringLiteral("logbrisar.txt"), linha); },
        ui::LogDialogs::Answer::Close));
    // The timer runs in any event loop (a window's own) and ends the program all the same.
    QTimer::singleShot(prazoMs, this, [this] { EncerraForcado(); });
    ContinuaEncerramentoPorSinal();
}

void TfrmTela::ContinuaEncerramentoPorSinal() {
    // Work under way (it pumps messages, or holds a transaction) goes on to its next safe point, where it sees
    // the signal, undoes its transaction and returns; the close waits for it.
    if (ui::ProcessingMessages() || (dmConexao && dmConexao->EmTransacao())) {
        QTimer::singleShot(20, this, [this] { ContinuaEncerramentoPorSinal(); });
        return;
    }
    ui::CloseModalWindows();
    // A window still open refused to close: it holds rows not saved, which a signal's end drops.
    if (QApplication::activeModalWidget() || !FechaJanelasDaSessao()) EncerraForcado();
    close();
    QCoreApplication::exit(os::TerminationSignals::ExitStatus());
}

void TfrmTela::EncerraForcado() {
    QStringList janelas;
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != this && w->isVisible() && !w->windowTitle().isEmpty())
            janelas << QLatin1Char('[') + w->windowTitle() + QLatin1Char(']');
    for (const QMdiSubWindow* w : mdiArea->subWindowList())
        if (!w->isHidden() && !w->windowTitle().isEmpty()) janelas << QLatin1Char('[') + w->windowTitle() + QLatin1Char(']');
    janelas.sort();
    RelataEncerramentoPorSinal(Parametros);
    EscreveLog(QStringLiteral("logbrisar.txt"),
               janelas.isEmpty()
                   ? QStringLiteral("Encerramento por sinal: o trabalho em andamento não terminou a tempo; as "
                                    "alterações não gravadas foram descartadas e a sessão foi encerrada.")
                   : QStringLiteral("Encerramento por sinal: a(s) janela(s) %1 não fechou(aram); as alterações não "
                                    "gravadas foram descartadas e a sessão foi encerrada.")
                         .arg(janelas.join(QStringLiteral(", "))));
    // Nothing will commit the open transaction: it is undone before the session ends on its own.
    if (dmConexao && dmConexao->EmTransacao()) dmConexao->RollbackTransacao();
    EncerraSessao();
    os::ShutdownDatabaseEngine(true);
    std::_Exit(os::TerminationSignals::Received() ? os::TerminationSignals::ExitStatus() : 1);
}

void TfrmTela::FormClose() {
    if (dmConexao) dmConexao->HabilitaMonitor(false);
    EncerraSessao();
}

void TfrmTela::EncerraSessao() {
    if (sessaoEncerrada_ || !dmGeral || !Aplicacao) return;
    sessaoEncerrada_ = true;
    const QString estacao = TfrmLogin::ComandoLimpaEstacao(Aplicacao->Usuario(), Aplicacao->IP());
    // In a transaction of its own: inside an open one it would be undone with that work.
    if (dmConexao && dmConexao->EmTransacao()) {
        dmConexao->ExecutaDML(estacao, true);
    } else {
        try {
            auto* sds = static_cast<cnx::TSQLDataSetTarnek*>(dmGeral->sdsAuxiliar);
            sds->CommandText = estacao;
            sds->ExecSQL();
        } catch (const std::exception&) {
            // The address is cleared at the next login otherwise.
        }
    }
    // The row would go with the connection's server module; a program that is made to end (a signal's
    // close that did not finish) would leave it behind.
    if (dmConexao) dmConexao->ExcluiSessaoUsuario();
    if (FimSessao) FimSessao->Esquece();
}

void TfrmTela::PreparaFimSessao() {
    if (!FimSessao || !dmConexao || !Aplicacao) return;
    FimSessao->Prepara(*dmConexao->SQLConnection,
                       {cnx::ComandoApagaSessao(dmConexao->RetornaIDSessaoUsuario()),
                        TfrmLogin::ComandoLimpaEstacao(Aplicacao->Usuario(), Aplicacao->IP())});
}

bool TfrmTela::FechaJanelasDaSessao() {
    FechaJanelas();
    // A closed window is hidden (or gone, when it frees itself on close); one that refused is not.
    for (const QMdiSubWindow* w : mdiArea->subWindowList())
        if (!w->isHidden()) return false;
    return true;
}

// --- window events --------------------------------------------------------------------------------------------

QString TfrmTela::ArquivoFundo(int larguraTela) {
    if (larguraTela <= 800) return QStringLiteral("Fundo800.bmp");
    if (larguraTela > 1024) return QStringLiteral("Fundo1280.bmp");
    return QStringLiteral("Fundo1024.bmp");
}

// The background picture tiled over the client area, when the file exists.
void TfrmTela::AjustaFundo() {
    const QScreen* tela = screen();
    if (!tela) return;
    const QString arquivo =
        QFileInfo(PastaPrograma() + QLatin1Char('/') + ArquivoFundo(tela->geometry().width())).absoluteFilePath();
    if (!QFileInfo::exists(arquivo)) return;
    const QPixmap figura(arquivo);
    if (!figura.isNull()) mdiArea->setBackground(QBrush(figura));
}

bool TfrmTela::event(QEvent* event) {
    // The hints of the menu entries go to the status bar's third panel.
    if (event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

bool TfrmTela::eventFilter(QObject* watched, QEvent* event) {
    if (watched == mdiArea->viewport()) {
        if (event->type() == QEvent::Resize && JvWizard1) JvWizard1->resize(mdiArea->viewport()->size());
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (me->button() == Qt::RightButton) popMenu->popup(me->globalPosition().toPoint());
        }
    } else if (event->type() == QEvent::MouseButtonRelease &&
               static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        Protege([this] { TrocaAmbiente(); });
        return true;
    }
    return QMainWindow::eventFilter(watched, event);
}
