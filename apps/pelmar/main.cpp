// Pelmar: the main window (whose creation runs the start-up), the converter form as an MDI child and the
// login form, then the event loop; showing the main window logs the user in.
//   pelmar [/USU=<login> /SEN=<password>] [/EMP=<company> /REV=<dealer>] [/MEN=<menu code> [/PRO=<process>]]
//   pelmar <login> <password>
// Exit code: 0 normal end (or an update started, or ended by SIGTERM, SIGINT or SIGHUP), 1 the start-up or
// the login failed, 143 a signal's close that did not finish within a few seconds.
#include <QApplication>

#include "mail/frm_correio.h"
#include "platform/os/termination_signals.h"
#include "platform/ui/application.h"
#include "shell/dialogos_programa.h"
#include "shell/frm_login.h"
#include "shell/frm_tela.h"

namespace {
// How long the close that a signal starts may take before the program ends its session and itself, and the
// last resort when even that cannot run (the user-interface thread held in a long call).
constexpr int kPrazoEncerramentoMs = 8000;
constexpr int kPrazoUltimoRecursoMs = 20000;
constexpr int kSaidaPrazoEsgotado = 143;
} // namespace

int main(int argc, char** argv) {
    // An unattended run on a machine without a display still needs a window system for its windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ui::LoadPlatformTranslations();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarnek ZOV Brisar (Pelmar)"));
    const QStringList parametros = QApplication::arguments().mid(1);
    TDialogosDoPrograma dialogos(parametros);
    os::TerminationSignals sinais;

    auto* tela = new TfrmTela;
    tela->CriaCorreio = [] { return new TfrmCorreio; };
    if (!tela->FormCreate()) {
        delete tela;
        os::ShutdownDatabaseEngine(false);
        return 1;
    }
    QObject::connect(&sinais, &os::TerminationSignals::Requested, tela, [tela] {
        os::TerminationSignals::ExitUnlessDoneWithin(kPrazoUltimoRecursoMs, kSaidaPrazoEsgotado);
        tela->EncerraPorSinal(kPrazoEncerramentoMs, kSaidaPrazoEsgotado);
    });
    tela->MostraConversor();
    auto* login = new TfrmLogin(tela);
    tela->show();
    const int codigo = app.exec();
    const int saida = tela->Encerrado ? tela->CodigoSaida : qMax(codigo, tela->CodigoSaida);
    delete login;
    delete tela;
    os::ShutdownDatabaseEngine(os::TerminationSignals::Received());
    return os::TerminationSignals::Received() ? 0 : saida;
}
