#pragma once

#include <QStringList>
#include <memory>

namespace ui {
class ScopedDialogs;
}
class QObject;
class QString;

// The line "logbrisar.txt" gets when a signal ends the program: for an unattended run whose process has not said
// how it ended (it had not begun, or the program was held), "Processo agendado interrompido pelo sinal N. Menu [m]
// Contador [c]." with the command line's values, else "Encerramento pelo sinal N.". Once per run, from any thread
// (the last resort writes it while the user-interface thread is held); nothing when no signal came.
void RelataEncerramentoPorSinal(const QStringList& parametros);
// The unattended run's process has said how it ended: an end by signal adds no line for it.
void MarcaDesfechoAgendado();

// Where the program's messages go for the whole run. An unattended run of a scheduled process ("/MEN" with
// "/PRO") writes every message to "logbrisar.txt" of the current folder and takes its default answer, and a
// modal window that opens all the same (a set-up prompt, an error report) is closed at once, so the run never
// waits on anybody. Otherwise the environment variable PELMAR_DIALOGOS_LOG, used by the program's tests,
// names a file for the same log; without it the dialogs are shown.
class TDialogosDoPrograma {
public:
    explicit TDialogosDoPrograma(const QStringList& parametros);
    ~TDialogosDoPrograma();
    TDialogosDoPrograma(const TDialogosDoPrograma&) = delete;
    TDialogosDoPrograma& operator=(const TDialogosDoPrograma&) = delete;

private:
    std::unique_ptr<ui::ScopedDialogs> dialogos_;
    std::unique_ptr<QObject> guarda_;
};
