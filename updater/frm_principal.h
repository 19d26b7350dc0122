#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

#include "platform/ui/dialog_service.h"
#include "updater/updater_engine.h"

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace updater {

// The updater's one window: database name and version, progress of the run, the command being executed,
// "Executar" and "Fechar". With "/EXE=AUTO" it runs the script 100 ms after it is shown and closes; its
// dialogs then go to the run log and take their default answers.
class TFrmPrincipal : public QDialog, public UpdaterView {
    Q_OBJECT
public:
    // `arguments` as given after the program name.
    explicit TFrmPrincipal(const QStringList& arguments, int idioma = IdiomaPadrao, QWidget* parent = nullptr);
    ~TFrmPrincipal() override;

    UpdaterEngine& Engine() { return engine_; }
    // The program's exit code: that of the last run (0 when nothing ran). A run that a signal stopped has undone
    // its command under way (2); one that had committed when the signal came ends as it ran. An unattended run
    // that a signal stopped before it began did not do its work (2).
    int CodigoSaida() const;
    // A signal asked the program to end: the dialogs close and so does the window, once the run (which stops
    // at its current command) has ended.
    void EncerraPorSinal();

    QLabel* labDescr = nullptr;
    QLabel* lblBanco = nullptr;
    QLabel* lblVersao = nullptr;
    QProgressBar* pbProgressao = nullptr;
    QPlainTextEdit* mmoComando = nullptr;
    QPushButton* btnExecutar = nullptr;
    QPushButton* btnFechar = nullptr;
    QTimer* tmrExecutaAutomatico = nullptr;

    // UpdaterView
    void MostraComando(const QString& sql) override;
    void LimpaComando() override;
    int Progresso() const override;
    void SetProgresso(int position) override;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void btnExecutarClick();
    void btnFecharClick();
    void tmrExecutaAutomaticoTimer();

    UpdaterEngine engine_;
    QStringList arguments_;
    bool shown_ = false;
    bool closePending_ = false;
    std::unique_ptr<ui::ScopedDialogs> logDialogs_;
};

} // namespace updater
