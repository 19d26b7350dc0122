// Pelmar: the main window (whose creation runs the start-up), the converter form as an MDI child and the
// login form, then the event loop; showing the main window logs the user in.
//   pelmar [/USU=<login> /SEN=<password>] [/EMP=<company> /REV=<dealer>] [/MEN=<menu code> [/PRO=<process>]]
//   pelmar <login> <password>
// Exit code: 0 normal end (or an update started), 1 the start-up, the login or a scheduled process failed,
// 128 + the signal's number when SIGTERM, SIGINT or SIGHUP ended it (143 for SIGTERM), whatever the work
// had done by then; a scheduled process that had said it was done ends 0 all the same.
#include <QApplication>
#include <memory>

#include "connection/fim_sessao.h"
#include "mail/frm_correio.h"
#include "platform/os/termination_signals.h"
#include "platform/ui/application.h"
#include "shell/dialogos_programa.h"
#include "shell/frm_login.h"
#include "shell/frm_tela.h"

namespace {
// How long the close that a signal starts may take before the program ends its session and itself, and the
// last resort when even that cannot run (the user-interface thread held in a long call), with the time its
// clean-up of the session may take.
constexpr int kPrazoEncerramentoMs = 8000;
constexpr int kPrazoUltimoRecursoMs = 20000;
constexpr int kPrazoLimpezaUltimoRecursoMs = 5000;

// The end of the program: the log says when a signal ended it, the database engine shuts down.
int Termina(const QStringList& parametros, int saida) {
    RelataEncerramentoPorSinal(parametros);
    os::ShutdownDatabaseEngine(os::TerminationSignals::Received());
    return os::TerminationSignals::Received() ? os::TerminationSignals::ExitStatus() : saida;
}
} // namespace

int main(int argc, char** argv) {
    // Before anything else, before any thread exists: a signal from here on is noted, never the end of a program
    // half started, and no thread but the program's own takes it.
    os::TerminationSignals::Install();
    QStringList parametros;
    for (int i = 1; i < argc; ++i)
        parametros << QString::fromLocal8Bit(argv[i]);
    const auto fimSessao = std::make_shared<cnx::TFimSessao>();
    os::TerminationSignals::ExitUnlessDoneWithin(
        kPrazoUltimoRecursoMs,
        [fimSessao, parametros] {
            RelataEncerramentoPorSinal(parametros);
            fimSessao->Executa();
        },
        kPrazoLimpezaUltimoRecursoMs);

    // An unattended run on a machine without a display still needs a window system for its windows.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ui::LoadPlatformTranslations();
    ui::InstallWheelGuard();
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Tarnek ZOV Brisar (Pelmar)"));
    TDialogosDoPrograma dialogos(parametros);
    os::TerminationSignals sinais;

    auto* tela = new TfrmTela;
    tela->CriaCorreio = [] { return new TfrmCorreio; };
    tela->FimSessao = fimSessao;
    // From the start-up on: a signal while a start-up dialog waits closes it, and the start-up stops there.
    QObject::connect(&sinais, &os::TerminationSignals::Requested, tela,
                     [tela] { tela->EncerraPorSinal(kPrazoEncerramentoMs); });
    // A signal during the start-up ends the program before any login.
    if (!tela->FormCreate() || os::TerminationSignals::Received()) {
        delete tela;
        return Termina(parametros, 1);
    }
    tela->MostraConversor();
    auto* login = new TfrmLogin(tela);
    tela->show();
    const int codigo = app.exec();
    const int saida = tela->Encerrado ? tela->CodigoSaida : qMax(codigo, tela->CodigoSaida);
    delete login;
    delete tela;
    return Termina(parametros, saida);
}
