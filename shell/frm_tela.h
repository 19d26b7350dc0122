#pragma once

// The main window: an MDI parent whose client area hosts the segment wizard, with the monthly-closing
// converter as an MDI child. Its creation runs the start-up (set-up files, connection, modules, connection
// check); showing it reads the command line, runs the update check and the login, and then the menu function
// or the scheduled process the command line names. Any failure of the start-up ends the program.

#include <QMainWindow>
#include <QPointer>
#include <functional>
#include <memory>

#include "connection/dm_conexao.h"
#include "platform/rtl/date_time.h"
#include "shell/linha_comando.h"
#include "utilities/zubo_lists.h"

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QMenuBar;
class QStatusBar;
class QTimer;
class TAplicacao;
class TDataSource;
class TForm1;
class TfrmSegmentos;
namespace cnx {
class ISessaoConexao;
class TdmConexao;
class TFimSessao;
} // namespace cnx
namespace ui {
class ScopedDialogs;
}

class TfrmTela : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmTela(QWidget* parent = nullptr);
    ~TfrmTela() override;

    // --- start-up ---
    // The creation steps, in order; false when one failed (it told the user why) and the program must end.
    bool FormCreate();
    // The show steps: command line, login driver, caption, menu function or scheduled process.
    void FormShow();
    // The login driver: update check, login, status bar, converter form. False when the program ends.
    bool EfetuaLogin(const QString& Usuario, const QString& Senha, const QString& Empresa, const QString& Revenda);
    // True when a newer program was found in the update folder and the updater started (the program ends).
    bool VerificaAtualizacao();
    // Runs the scheduled process of the menu code and "/PRO", then closes the main window.
    void ExecutaProcessoAgendado(const QString& Menu);
    // Runs the fixed command of a menu code as if its entry had been clicked, when the user holds its right.
    void ChamaMenu(int Codigo);
    void FechaJanelas();
    // "Lado a Lado": the windows that are shown and not minimised share the client area in a grid, row by row;
    // the main window keeps its size.
    void LadoALado();
    bool JaExiste(const QWidget* PForm) const;
    void CriaDMGeral();
    void ExibeCorreio();
    // A window of the application by its name: a top-level window or an MDI child (null when none).
    QWidget* ComponenteDaAplicacao(const QString& nome) const;
    // The converter form brought to the front, or created again when it no longer exists.
    void MostraConversor();
    // The report tools over the session dealer's parts stock (pop-up entry "Abre tela programa"); nothing
    // before a login.
    void AbreTelaPrograma();
    // The close steps: SQL monitor off, the session ended (EncerraSessao).
    void FormClose();
    // The session of the last login ends: the user's workstation address is cleared and the session row
    // deleted. Every way the program ends after a login runs it; errors are ignored.
    void EncerraSessao();
    // Closes every window of the session as its own close would (a window with unsaved rows asks); false
    // when one stayed open.
    bool FechaJanelasDaSessao();
    // The background picture for a screen width, in the program's folder.
    static QString ArquivoFundo(int larguraTela);

    // --- menu (frm_tela_menu.cpp) ---
    // Fills one level of the menu from GER_MENU: the menu bar's first level for a null entry.
    void MontaMenu(QAction* E);
    // Adds the entry's first child; false when it has none.
    bool IncluiPrimeiroFilho(QAction* E);
    void MenuPrincipalHighlighted(QAction* E);
    void mniItemVariavelClick(int Codigo);
    void mniItemFixoClick(int Codigo);
    // Whether the user may run the fixed command from the command line or a scheduled process: the right the
    // menu gives him (every command for group 0; the mailbox for everybody; a code that is no fixed command
    // gets the dispatch's own message). A refusal is reported and answers false.
    bool ComandoPermitido(int Codigo);
    void TrocaAmbiente();
    void DisplayHint(const QString& Hint);
    // Runs a handler as the application's default error handler would: an error is shown, never thrown on.
    // False when it failed.
    static bool Protege(const std::function<void()>& f);
    // The menu built again from its first level (after a login or an environment change).
    void RecriaMenu();
    // The menu entry of a code (null when it was not created).
    QAction* EntradaMenu(int Codigo) const;

    // --- form defaults (frm_tela_default.cpp) ---
    // The values of the controls under PPai (PForm's, containers walked depth first) kept in GER_DEFAULT for the
    // session's company, dealer and user and the form's name: saved (PGravar) or the row deleted.
    void GravaDefault(QWidget* PForm, QWidget* PPai, bool PGravar);
    // Puts the saved values back when the row exists; a control without an entry (or with a value that does
    // not convert) keeps its value.
    void RestauraDefault(QWidget* PForm, QWidget* PPai);
    // Appends the entries of the controls under PPai to Config, and applies Config to them.
    void ObjetoToDefault(QWidget* PForm, QWidget* PPai);
    void DefaultToObjeto(QWidget* PForm, QWidget* PPai);
    // Makes the data controls inside Compo editable or read-only (input blocked where Qt has no read-only
    // state); the data-aware value combo boxes and date pickers, navigators and every tool button but
    // "btnFechar" are enabled or disabled.
    void HabilitaDesabilitaCampos(QWidget* Compo, bool Habilita);

    // --- components ---
    QMdiArea* mdiArea;
    QStatusBar* barAmbiente;
    QLabel* Panels[4];
    TfrmSegmentos* JvWizard1 = nullptr;
    QMenuBar* mnuPrincipal;
    QMenu* popMenu;
    QTimer* tmrMonitorando;
    TDataSource *dtsMensagemRec, *dtsVerSolicitacoes;
    QPointer<TForm1> Form1;

    // --- fields ---
    TIntList lstMenus, lstPossuiTodosFilhos;
    QString ProcessoLoginAutomatico;
    QString Config;
    int iPbUltimoTagMenu = 0;

    // The command line (without the program), the running program's file and its folder.
    QStringList Parametros;
    QString ArquivoPrograma;
    QString PastaPrograma() const;

    // Forms of the fixed commands that live outside this window; a command whose form is missing reports
    // an invalid function. The environment form returns whether it was confirmed and the new values.
    std::function<QWidget*()> CriaCorreio, CriaSobre;
    std::function<bool(rtl::TDateTime& NovaData, int& NovaEmpresa, int& NovaRevenda)> MostraAmbiente;

    // How the program ends: 0 normally, 1 when start-up or login failed (a signal's end: see main).
    int CodigoSaida = 0;
    bool Encerrado = false;

    // The statements that end the session of the last login, kept ready for the last resort of an end by
    // signal (prepared after each login, forgotten when the session ends).
    std::shared_ptr<cnx::TFimSessao> FimSessao;

    // A signal asked the program to end. From now on no dialog waits for an answer (its text goes to the log
    // with the answer a close gives). Work under way reaches its next safe point first (it pumps messages or
    // holds a transaction: it looks for the signal, undoes its transaction and returns); then the open
    // dialogs and windows close, this window closes as its close box would (the session ends) and the event
    // loop ends with the signal's exit status. A window that refuses to close holds rows not saved: the
    // program ends at once without them, the log naming the windows; so it does when the close has not
    // happened within prazoMs. A later call changes nothing. Also during the start-up (FormCreate), where a
    // dialog that waits is closed and the start-up stops.
    void EncerraPorSinal(int prazoMs);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Ends the program with the code (the event loop, when running, ends once control returns to it); after
    // a login the session ends first.
    void Encerra(int codigo);
    // The close of a signal's end, once no work is under way.
    void ContinuaEncerramentoPorSinal();
    // The end of a signal's close that a window refused or that did not finish in time: the open transaction
    // is undone, the session ends and the process ends.
    [[noreturn]] void EncerraForcado();
    // The session of the last login is ready for the last resort.
    void PreparaFimSessao();
    void PreencheBarraStatus();
    void AjustaFundo();
    QString BancoDados() const;
    // Shows a form of the fixed commands as an MDI child, bringing it forward when it is one already.
    void MostraFilho(QPointer<QWidget>& form, const std::function<QWidget*()>& cria, int codigo);
    QAction* CriaEntrada(QWidget* pai, int codigo, const QString& descricao, const QString& tipo,
                         const QString& programa);
    QString ConsultaMenu(const QString& condicao, bool primeiroFilho) const;

    // The modules this window created (owned by the application), ended before the session object.
    template <class T> T* Modulo(T* modulo) {
        modulos_.append(modulo);
        return modulo;
    }
    QList<QPointer<QObject>> modulos_;
    std::unique_ptr<TAplicacao> aplicacao_;
    std::unique_ptr<cnx::ISessaoConexao> sessaoConexao_;
    QPointer<QWidget> frmCorreio_, frmSobre_;
    QList<QPointer<QObject>> entradasMenu_; // the entries of the menu bar's first level
    bool mostrado_ = false;
    bool fechado_ = false;
    bool sessaoEncerrada_ = false;
    bool encerrandoPorSinal_ = false;
    std::unique_ptr<ui::ScopedDialogs> dialogosFim_;
};

// The program's main window (null until created); the connection module is dmConexao of connection/.
extern TfrmTela* frmTela;
