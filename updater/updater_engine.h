#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "platform/rtl/date_time.h"
#include "updater/connection_catalogue.h"
#include "updater/database_kind.h"
#include "updater/run_log.h"
#include "updater/script_assembly.h"
#include "updater/updater_texts.h"

namespace dal {
class TSQLConnection;
}

namespace updater {

// What a run shows on the window.
class UpdaterView {
public:
    virtual ~UpdaterView() = default;
    virtual void MostraComando(const QString& sql) = 0; // the memo shows only this command
    virtual void LimpaComando() = 0;
    virtual int Progresso() const = 0;
    virtual void SetProgresso(int position) = 0; // 0..100
};

// How a run ended; the program's exit code in an unattended run.
enum class RunResult {
    NotRun,         // no run yet, or a click while a run was going on
    Completed,      // every command ran (0)
    CommandsFailed, // some commands failed; they are in the log (1)
    Stopped,        // no connection, stopped by a directive or an answer, or an error ended it (2)
    LogFailed,      // the script ran, but its log could not be written whole (3)
};
int ExitCodeOf(RunResult result);

// The state and the work of the updater window: set-up files, connection, the run and its log. The window
// (TFrmPrincipal) shows it; everything here runs without one.
class UpdaterEngine {
public:
    explicit UpdaterEngine(int idioma = IdiomaPadrao);
    ~UpdaterEngine();
    UpdaterEngine(const UpdaterEngine&) = delete;
    UpdaterEngine& operator=(const UpdaterEngine&) = delete;

    // --- set-up (FormShow) ---
    // Reads the command line, then conexao.dat in its folder and the password file of the update folder.
    void LeConfiguracao(const QStringList& arguments);
    QString ModoExecucao() const { return modo_; } // the "/EXE=" value

    // Connects with the preferred driver, else the fallback one, and reads the database version; false (after
    // the error message) when both fail.
    bool Conecta();
    // Closes the connection, sets it up for the kind and `DriverBanco` and opens it, with one retry of its own;
    // raises the failure of the retry.
    void ConfiguraConexao();
    // The server's date on SQL Server and Oracle, else the local date.
    rtl::TDateTime DataBanco();

    // --- the run (btnExecutarClick) ---
    // Reconnects, asks the version questions, runs the script and logs its failures. A call made while a run is
    // going on (the window handles its events during a run) starts nothing and returns NotRun; one made after a
    // signal asked the program to end starts nothing either, says so on the standard error and returns Stopped.
    RunResult Executa(UpdaterView& view);
    bool Executando() const { return running_; }
    RunResult LastResult = RunResult::NotRun;

    // A line from a dialog of an unattended run: into the run log when one is open, else kept for it (and
    // echoed to standard error).
    void EscreveLogDialogo(const QString& line);
    // A signal ended the program before a run began: the standard error says so (there is no run log).
    void RelataInterrupcaoAntesDaExecucao() const;

    // --- state, as the window keeps it ---
    int iPvIdioma;
    UpdaterTexts Textos;
    int BancoDados = kInterbase;
    QString BaseDados;
    QString DriverBanco;
    QString sPvUsuarioOracle = QStringLiteral("Zubo");
    bool UsuarioPadraoFirebird = true; // read from the set-up file; no built-in password depends on it now
    QString SenhadoBanco;
    int ContaIndicesDB2 = 0;
    bool bPvBrisarIndices = false;
    bool MostraErro = true;
    QString sPvNomeLog;
    QString sPvMsgFinalizado;
    QString VersaoBancoAtual;
    bool ExecucaoAutomatica = false;
    std::unique_ptr<dal::TSQLConnection> SQLConnection;

    // The script's lines (the compiled-in script unless replaced), where the log goes, the editor that
    // opens it under language 2.
    std::function<QStringList()> FonteScript;
    QString PastaAtual;    // empty: the current directory
    QString PastaPrograma; // the program's folder
    QString EditorLog = QStringLiteral("xdg-open");
    QString CaminhoLog() const { return log_.Path(); }

private:
    enum class Step { Continue, Stop };

    RunResult ExecutaScript(UpdaterView& view);
    Step ExecutaComando(const AssembledCommand& command, UpdaterView& view);
    void ExecutaUm(const QString& texto, UpdaterView& view);
    void ExecutaSeguimento(const QString& sql, UpdaterView& view, bool nullFlagForm);
    RunResult FimExecucao(UpdaterView& view);
    bool ConfirmaVersoes();
    bool ConfirmaVersaoTeste();
    void LogFalha(const QString& comando, const QString& erro, bool nullFlagForm);
    void Registra(const QString& line);
    RunResult Interrompe(const QString& comando);
    void Reconecta();
    QString ParaExecucao(const QString& sql) const;
    void IniciaPendentes();
    void ConfirmaPendentes();
    QString ArquivoSenha() const;
    QString DescreveFalha(const QString& erro) const;
    static QString ArquivoParaMensagem(const QString& arquivo);

    QString pastaConexao_, modo_, pastaAtualizacao_;
    QDateTime inicio_;
    bool senhaLida_ = false;
    QString erroSenha_;
    QString erroConexao_; // what is wrong with the connection file, told at the connection attempt
    QString avisoTipo_;   // the database kind the file gave is none: told when the connection fails
    RunLog log_;
    QStringList pendentes_;
    ConnectionCatalogue catalogue_;
    bool running_ = false;
    int executados_ = 0;
    int falhas_ = 0;
};

// The run's outcome is known: the status an end by signal gives from now on, and the mark the last resort
// waits for.
void DeclaraDesfecho(RunResult result);

// The last resort of an end by signal, on a thread of its own while the run is held (in a statement that waits,
// or on its way out): waits at most `esperaMs` for the run's outcome, then fixes the status the program ends
// with. A run whose outcome is known by then ends with it and nothing more is said; otherwise the program ends
// as stopped (2), and the standard error and the run log open now, if any, say that the run stopped by the
// signal; what the run had not committed is undone by the database when the process is gone.
void RelataEncerramentoForcado(const UpdaterTexts& textos, int esperaMs);

} // namespace updater
