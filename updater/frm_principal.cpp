/*
 * Builds the updater's dialog by hand, wires its buttons and timer, and drives UpdaterEngine while
 * serving as the engine's view for the command text and progress. The first show reads the
 * arguments and connects. In AUTO mode it also sends dialogs to the run log and starts the timer
 * that runs once and closes. A close asked for while the engine executes is deferred through
 * closePending_, which the Executar handler carries out when the run returns.
 */
#include "updater/frm_principal.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "platform/os/termination_signals.h"
#include "platform/ui/application.h"
#include "platform/ui/log_dialogs.h"

namespace updater {

TFrmPrincipal::TFrmPrincipal(const QStringList& arguments, int idioma, QWidget* parent)
    : QDialog(parent), engine_(idioma), arguments_(arguments) {
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("Quindles"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFont(QFont(QStringLiteral("Tahoma"), 8));

    // Each label is owned by the dialog, so Qt deletes it with the window; bold ones copy the
    // label's font with only the weight changed.
    const auto label = [this](const char* name, bool bold) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        if (bold) {
            QFont f = l->font();
            f.setBold(true);
            l->setFont(f);
        }
        return l;
    };
    lblBanco = label("lblBanco", true);
    lblVersao = label("lblVersao", true);
    lblVersao->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labDescr = label("labDescr", false);
    labDescr->setAlignment(Qt::AlignCenter);
    pbProgressao = new QProgressBar(this);
    pbProgressao->setObjectName(QStringLiteral("pbProgressao"));
    pbProgressao->setRange(0, 100);
    pbProgressao->setValue(0);
    mmoComando = new QPlainTextEdit(this);
    mmoComando->setObjectName(QStringLiteral("mmoComando"));
    mmoComando->setReadOnly(true);
    btnExecutar = new QPushButton(this);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    btnExecutar->setAutoDefault(false);
    btnFechar = new QPushButton(this);
    btnFechar->setObjectName(QStringLiteral("btnFechar"));
    btnFechar->setAutoDefault(false);
    tmrExecutaAutomatico = new QTimer(this);
    tmrExecutaAutomatico->setObjectName(QStringLiteral("tmrExecutaAutomatico"));
    // The gap between the first show in AUTO mode and the unattended run; the handler stops the
    // timer, so it fires once.
    tmrExecutaAutomatico->setInterval(100);

    auto* grid = new QGridLayout(this);
    grid->addWidget(lblBanco, 0, 0);
    grid->addWidget(lblVersao, 0, 1);
    grid->addWidget(labDescr, 1, 0, 1, 2);
    grid->addWidget(pbProgressao, 2, 0, 1, 2);
    grid->addWidget(mmoComando, 3, 0, 1, 2);
    grid->addWidget(btnExecutar, 4, 0);
    grid->addWidget(btnFechar, 4, 1);

    connect(btnExecutar, &QPushButton::clicked, this, &TFrmPrincipal::btnExecutarClick);
    connect(btnFechar, &QPushButton::clicked, this, &TFrmPrincipal::btnFecharClick);
    connect(tmrExecutaAutomatico, &QTimer::timeout, this, &TFrmPrincipal::tmrExecutaAutomaticoTimer);
    FormCreate();
}

TFrmPrincipal::~TFrmPrincipal() = default;

void TFrmPrincipal::FormCreate() {
    const UpdaterTexts& t = engine_.Textos;
    if (engine_.iPvIdioma != 1 && engine_.iPvIdioma != 2) return; // the texts stay as designed
    labDescr->setText(t.labDescr);
    btnExecutar->setText(t.btnExecutar);
    btnFechar->setText(t.btnFechar);
    setWindowTitle(t.caption);
}

void TFrmPrincipal::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event every time the window is shown again; shown_ limits configuration and
    // connection to the first one.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFrmPrincipal::FormShow() {
    pbProgressao->setValue(0);
    setFixedSize(337, 315);
    if (const QScreen* s = screen()) move(s->availableGeometry().center() - rect().center());

    // The mode tested below is only asked after the arguments have been read here.
    engine_.LeConfiguracao(arguments_);
    // Unattended: no dialog may wait, from the first connection on.
    if (engine_.ModoExecucao() == QLatin1String("AUTO"))
        logDialogs_ = std::make_unique<ui::ScopedDialogs>(
            std::make_unique<ui::LogDialogs>([this](const QString& line) { engine_.EscreveLogDialogo(line); }));
    engine_.Conecta();
    lblBanco->setText(engine_.BaseDados);
    lblVersao->setText(engine_.VersaoBancoAtual);
    engine_.ExecucaoAutomatica = engine_.ModoExecucao() == QLatin1String("AUTO");
    // The timer, not a direct call, starts the run, so the show event returns to the event loop
    // before the run begins.
    if (engine_.ExecucaoAutomatica) tmrExecutaAutomatico->start();
}

void TFrmPrincipal::btnExecutarClick() {
    // Executa runs to its end with this window as its view; a close asked for meanwhile is only
    // recorded, and is carried out here.
    engine_.Executa(*this);
    lblVersao->setText(engine_.VersaoBancoAtual);
    if (closePending_) close();
}

void TFrmPrincipal::btnFecharClick() {
    close();
}

void TFrmPrincipal::closeEvent(QCloseEvent* event) {
    // A close asked for during a run takes effect when the run has ended.
    if (engine_.Executando()) {
        // Ignoring the event keeps the window open; closePending_ makes btnExecutarClick close it
        // once Executa returns.
        closePending_ = true;
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TFrmPrincipal::reject() {
    // Escape and other rejects are deferred the same way, so they cannot end the dialog in the
    // middle of a run.
    if (engine_.Executando()) {
        closePending_ = true;
        return;
    }
    QDialog::reject();
}

int TFrmPrincipal::CodigoSaida() const {
    // A signal that came before an AUTO run began gives the Stopped code instead of the NotRun
    // one; otherwise the code follows the last result.
    if (engine_.LastResult == RunResult::NotRun && engine_.ModoExecucao() == QLatin1String("AUTO") &&
        os::TerminationSignals::Received())
        return ExitCodeOf(RunResult::Stopped);
    return ExitCodeOf(engine_.LastResult);
}

void TFrmPrincipal::EncerraPorSinal() {
    // The unattended run that was to come does not begin: the standard error says so.
    if (!engine_.Executando() && engine_.LastResult == RunResult::NotRun &&
        engine_.ModoExecucao() == QLatin1String("AUTO") && tmrExecutaAutomatico->isActive())
        engine_.RelataInterrupcaoAntesDaExecucao();
    tmrExecutaAutomatico->stop();
    ui::CloseModalWindows();
    close();
}

void TFrmPrincipal::tmrExecutaAutomaticoTimer() {
    // Both buttons are disabled, so no click can start a second run during the unattended one.
    btnExecutar->setEnabled(false);
    btnFechar->setEnabled(false);
    tmrExecutaAutomatico->stop();
    btnExecutarClick();
    close();
}

void TFrmPrincipal::MostraComando(const QString& sql) {
    mmoComando->clear();
    mmoComando->setPlainText(sql);
}

void TFrmPrincipal::LimpaComando() {
    mmoComando->clear();
}

int TFrmPrincipal::Progresso() const {
    return pbProgressao->value();
}

void TFrmPrincipal::SetProgresso(int position) {
    pbProgressao->setValue(position);
}

} // namespace updater
