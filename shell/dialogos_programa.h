#pragma once

#include <QStringList>
#include <memory>

namespace ui {
class ScopedDialogs;
}
class QObject;
class QString;

// Appends a line to a log file of the program (GravaLog); when even that fails, the standard error keeps it.
void EscreveLog(const QString& arquivo, const QString& linha);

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
