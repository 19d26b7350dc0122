// Quindle: brings a database up to date with the script compiled into it.
//   quindle [/DIR=<folder of conexao.dat>] [/EXE=AUTO]
// Exit code of an unattended run: 0 every command ran, 1 some commands failed (see the run log),
// 2 no connection, or the run stopped early (also by SIGTERM, SIGINT or SIGHUP, said on the error output),
// 3 the script ran but its run log could not be written whole (said on the error output). A signal after the
// run leaves its code as it was; so does the last resort, unless the run's outcome was still unknown when it
// ended the program (2, and the run log says so).
#include <QApplication>
#include <memory>

#include "platform/os/termination_signals.h"
#include "platform/ui/application.h"
#include "updater/connection_files.h"
#include "updater/frm_principal.h"

namespace {
// The last resort: how long after a signal the program may still be running (the run held in a statement that
// waits for a lock, or the engine held on the way out) before it ends all the same, and the time the clean-up
// that says so may take.
constexpr int kPrazoUltimoRecursoMs = 20000;
constexpr int kPrazoLimpezaUltimoRecursoMs = 2000;
// Within the clean-up's time, how long it waits for the run's outcome before it decides that the run was cut.
constexpr int kEsperaDesfechoMs = 1500;
} // namespace

int main(int argc, char** argv) {
    // Before anything else, before any thread exists: a signal from here to the process's end is noted by the
    // program alone, never the end of the program by the signal's default action (at its start, or while it
    // exits after the run's outcome is known).
    os::TerminationSignals::Install();
    // An end by signal that the run does not see is a run stopped early (2), until a run's outcome is known.
    os::TerminationSignals::SetExitStatus(updater::ExitCodeOf(updater::RunResult::Stopped));
    const updater::UpdaterTexts textos = updater::TextosDoIdioma(updater::IdiomaPadrao);
    os::TerminationSignals::ExitUnlessDoneWithin(
        kPrazoUltimoRecursoMs, [textos] { updater::RelataEncerramentoForcado(textos, kEsperaDesfechoMs); },
        kPrazoLimpezaUltimoRecursoMs);
    // An unattended run on a machine without a display still needs a window system for its window. The
    // command line is read as the updater reads it, so both agree on what an unattended run is.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const bool automatic = updater::ParseCommandLine(arguments).mode == QLatin1String("AUTO");
    if (automatic && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ui::LoadPlatformTranslations();
    QApplication::setApplicationName(QStringLiteral("Quindles"));
    QApplication::setApplicationDisplayName(QStringLiteral("Quindles"));
    os::TerminationSignals sinais;
    auto form = std::make_unique<updater::TFrmPrincipal>(QApplication::arguments().mid(1));
    // A signal stops a run at its current command (the run looks for it); the window then closes.
    QObject::connect(&sinais, &os::TerminationSignals::Requested, form.get(), [&form] { form->EncerraPorSinal(); });
    form->show();
    app.exec();
    // How the run went, also when a signal came: 2 only when it stopped the run (its work undone). Fixed now, so
    // that a last resort while the program exits says nothing else.
    const int codigo = os::TerminationSignals::Conclude(form->CodigoSaida());
    form.reset();
    os::ShutdownDatabaseEngine(os::TerminationSignals::Received());
    return codigo;
}
