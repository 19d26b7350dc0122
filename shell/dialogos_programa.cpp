/*
 * Sends the program's messages to a log file when one is asked for, closes modal windows in
 * unattended runs, and writes the one line that records an end by signal. The constructor picks
 * the file from the command line or the environment. It then keeps a ui::ScopedDialogs over a
 * ui::LogDialogs writing to that file for as long as the object lives, and in an unattended run
 * adds an application-wide filter that rejects each modal dialog as it shows. Two process-wide
 * flags, set from any thread, make the signal line appear at most once and drop it once the
 * scheduled process has reported its outcome.
 */
#include "shell/dialogos_programa.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>
#include <atomic>

#include "platform/os/termination_signals.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/log_dialogs.h"
#include "shell/linha_comando.h"
#include "utilities/zubo_utils.h"

namespace {

// Closes every modal window as soon as it shows, noting it in the log.
class TGuardaModais : public QObject {
public:
    explicit TGuardaModais(std::function<void(const QString&)> escreve) : escreve_(std::move(escreve)) {
        qApp->installEventFilter(this);
    }
    ~TGuardaModais() override {
        if (qApp) qApp->removeEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            auto* dialogo = qobject_cast<QDialog*>(watched);
            if (dialogo && dialogo->isModal()) {
                escreve_(QStringLiteral("Janela fechada sem resposta na execução agendada: ") + dialogo->windowTitle());
                // Queued on a zero timer so the dialog finishes showing first. The filter returns
                // false, so the Show event still reaches the dialog. With dialogo as the timer's
                // context, Qt drops the call if the dialog is destroyed before it runs.
                QTimer::singleShot(0, dialogo, &QDialog::reject);
            }
        }
        return false;
    }

private:
    std::function<void(const QString&)> escreve_;
};

} // namespace

namespace {
std::atomic<bool> encerramentoRelatado{false};
std::atomic<bool> desfechoAgendado{false};
} // namespace

void MarcaDesfechoAgendado() {
    desfechoAgendado = true;
}

void RelataEncerramentoPorSinal(const QStringList& parametros) {
    // exchange(true) lets only the first caller through, from whichever thread, so the line is
    // written at most once. When no signal came the function returns before touching the flag.
    if (!os::TerminationSignals::Received() || encerramentoRelatado.exchange(true)) return;
    const TLinhaComando linha = TLinhaComando::Le(parametros);
    const int sinal = os::TerminationSignals::First();
    if (!linha.ExecucaoAgendada())
        EscreveLog(QStringLiteral("logbrisar.txt"), QStringLiteral("Encerramento pelo sinal %1.").arg(sinal));
    else if (!desfechoAgendado)
        EscreveLog(QStringLiteral("logbrisar.txt"),
                   QStringLiteral("Processo agendado interrompido pelo sinal %1. Menu [%2] Contador [%3].")
                       .arg(sinal)
                       .arg(linha.Menu, linha.Processo));
}

TDialogosDoPrograma::TDialogosDoPrograma(const QStringList& parametros) {
    QString arquivo;
    const bool agendada = TLinhaComando::Le(parametros).ExecucaoAgendada();
    if (agendada)
        arquivo = QStringLiteral("logbrisar.txt");
    else
        arquivo = qEnvironmentVariable("PELMAR_DIALOGOS_LOG");
    // No file named means no log: the dialogs stay as they are and no guard is installed.
    if (arquivo.isEmpty()) return;
    auto escreve = [arquivo](const QString& linha) { EscreveLog(arquivo, linha); };
    dialogos_ = std::make_unique<ui::ScopedDialogs>(std::make_unique<ui::LogDialogs>(escreve));
    if (agendada && qApp) guarda_ = std::make_unique<TGuardaModais>(escreve);
}

TDialogosDoPrograma::~TDialogosDoPrograma() = default;
