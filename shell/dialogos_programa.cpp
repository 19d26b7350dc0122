#include "shell/dialogos_programa.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTimer>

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
                QTimer::singleShot(0, dialogo, &QDialog::reject);
            }
        }
        return false;
    }

private:
    std::function<void(const QString&)> escreve_;
};

} // namespace

void EscreveLog(const QString& arquivo, const QString& linha) {
    try {
        GravaLog(arquivo, linha);
    } catch (const rtl::Exception& e) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(linha), qPrintable(e.Message));
    }
}

TDialogosDoPrograma::TDialogosDoPrograma(const QStringList& parametros) {
    QString arquivo;
    const bool agendada = TLinhaComando::Le(parametros).ExecucaoAgendada();
    if (agendada)
        arquivo = QStringLiteral("logbrisar.txt");
    else
        arquivo = qEnvironmentVariable("PELMAR_DIALOGOS_LOG");
    if (arquivo.isEmpty()) return;
    auto escreve = [arquivo](const QString& linha) { EscreveLog(arquivo, linha); };
    dialogos_ = std::make_unique<ui::ScopedDialogs>(std::make_unique<ui::LogDialogs>(escreve));
    if (agendada && qApp) guarda_ = std::make_unique<TGuardaModais>(escreve);
}

TDialogosDoPrograma::~TDialogosDoPrograma() = default;
