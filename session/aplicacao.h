#pragma once

// The session object: for the whole run, the set-up read from the files of the server folder and the state of
// the logged-in session (user, company and dealer, processing date, NF-e and point-of-sale settings), each as a
// named property with a read accessor Name() and a write accessor SetName(value). One instance exists,
// reached through the global Aplicacao.

#include <QString>

#include "platform/data/component.h"
#include "platform/rtl/date_time.h"
#include "session/aplicacao_propriedades.h"
#include "utilities/zubo_lists.h"

class QTimer;
namespace cnx {
class TdmConexao;
}
namespace dal {
class TClientDataSet;
}

class TAplicacao : public dal::TComponent {
    Q_OBJECT

public:
    using TDateTime = rtl::TDateTime;

    // Create: sets the starting values and puts the components' Portuguese texts in place.
    explicit TAplicacao(QObject* AOwner = nullptr);
    ~TAplicacao() override;

#define TAPLICACAO_ACESSORES(Tipo, Nome)                                                                       \
    Tipo Nome() const { return F##Nome; }                                                                      \
    void Set##Nome(const Tipo& Value) { F##Nome = Value; }
    TAPLICACAO_PROPRIEDADES(TAPLICACAO_ACESSORES)
#undef TAPLICACAO_ACESSORES

    // Cascade position for opening forms: stored, but every read yields 20.
    int PosicaoForm() const;
    void SetPosicaoForm(int Value);
    int PosicaoFormGravada() const { return FPosicaoForm; } // the value last written
    // True for a VW dealer of type "A"; with the brand presentation on, writing it swaps the application icon
    // and restarts the icon timer.
    bool BrisarVW() const { return FBrisarVW; }
    void SetBrisarVW(bool Value);

    bool JaLogou = false;             // set by the login
    cnx::TdmConexao* dmConexao = nullptr;  // the connection module, set by the main window once created
    TIntList LstMenuSempreVisivel;    // menu codes always shown, sorted
    TStringLista LstProdutos;

    // --- set-up files (aplicacao_arquivos.cpp) ---
    // Reads "brisar.ini" of the program's folder into LocalServidor; on the first run asks for the server
    // folder and writes the file. False (after telling why) when it is missing and the prompt is cancelled.
    bool AbriArqIni();
    // Reads "conexao.dat" of the server folder, then "senhabd.dat" and "memoria.txt" of the update folder.
    // False (after telling why) when the connection file is missing or unreadable, or a value cannot be used.
    // A password or cipher key file that the group or others may read gets a warning in "logeis.txt" (once per
    // run) and is used all the same.
    bool AbriArqDat();
    // Whether the connection file gave a database kind this program knows ("[BANCODADOS]") and a database
    // ("[DATABASE]"); False after telling which file and key when not. Start-up ends then.
    bool ConfereConexao();
    // The password file of the update folder ("senhabd.dat"); empty without an update folder.
    QString ArquivoSenhas() const;
    // What the user is told, after "[Erro 2004]", when the database cannot be opened: the database (its server
    // and path) and, from the database's own error text, why in the program's words (a refused password names
    // the password file).
    QString DescreveFalhaConexao(const QString& Causa) const;

    // --- versions (aplicacao_versao.cpp) ---
    bool VersaoOk();        // always True
    // GER_DBVERSAO.VERSAO (read through dmConexao) against VersaoBD; tells the user when they differ or the
    // database cannot be read.
    bool VersaoBDValida();

    // --- services (aplicacao_servicos.cpp); their queries run on the general module (DadosGeraisSessao) ---
    // The general module's DataHoraBD, unchanged.
    TDateTime DataHora(bool DataBanco, bool FusoHorario);
    void VerificaPolitica();            // price-policy properties
    void VerificaParametrosVeiculos();  // Usa_Preco_Pacote, Usa_Preco_Edicao
    void VerificaDataEncerramento();    // DataEncerramento
    // The periodic password-change check with its dialogs: True when one was shown (UsuarioSenhaExpirada,
    // UsuarioTrocaSenha).
    bool VerificaTrocaSenha();
    void AtualizaMemoriaUsada(bool compheap);  // StrMensagem, NomeArquivoLog, PctMemoriaUsada
    void AtualizaAplicacaoServer() {}
    // The brand-icon timer's tick.
    void fTimerTimer();

    // --- dealer data (aplicacao_revenda.cpp); refusals are shown (or logged when OcultoEIS) with bLcExibeMsg ---
    // The user's company and dealer: the command-line values when both are given, else the link marked "S",
    // else the first one.
    bool BuscaRevendaPadraoUsuario(const QString& EmpresaAutomatico, const QString& RevendaAutomatico,
                                   bool bLcExibeMsg);
    // Checks company, dealer and processing date and copies the dealer's settings into the session; drops the
    // cached rights first.
    bool BuscaDadosRevenda(bool bLcExibeMsg);
    // The processing month is neither the month after the closing month (and not after the database month)
    // nor the closing month equal to the database month.
    bool DataProcessamentoInvalida();

    // The company root of a CNPJ: the trimmed text without its last six characters (empty when that is all).
    QString BuscaCnpjBase(const QString& PCNPJ);

    // The folder of "brisar.ini": the program's folder unless set otherwise (tests, tools).
    QString PastaPrograma() const;
    void SetPastaPrograma(const QString& Value) { FPastaPrograma = Value; }

private:
    // Tells the user: a dialog, or a line of "logeis.txt" in the silent mode (OcultoEIS).
    void Reporta(const QString& Texto, bool Aviso = false);
    bool LeArquivoConexao(const QString& Arquivo, const QStringList& Linhas);
    void AplicaChave(int ChaveLida, const QString& Valor);
    bool LeArquivosAtualizacao();
    void AvisaChaveExposta();
    void AplicaMemoria(const QString& Valor);
    // The line that follows a connection file that cannot be opened when its folder came from "brisar.ini" and
    // is no folder: the file and, cut, what it held. Empty otherwise.
    QString OrigemPastaServidor() const;
    // Runs a query on a data set of the general module and leaves it open on its first row.
    static dal::TClientDataSet* AbreAuxiliar(const QString& nome, const QString& sql);

#define TAPLICACAO_CAMPOS(Tipo, Nome) Tipo F##Nome{};
    TAPLICACAO_PROPRIEDADES(TAPLICACAO_CAMPOS)
#undef TAPLICACAO_CAMPOS
    int FPosicaoForm = 0;
    bool FBrisarVW = false;
    bool FSenhaLida = false; // the password came from the password file
    QString FPastaPrograma;
    // What "brisar.ini" gave: its path (empty when it was not read), its first line and whether it held nothing.
    QString FIniLido;
    QString FIniPrimeiraLinha;
    bool FIniVazio = false;

    // The brand-icon timer: exists only when the brand presentation is on at creation.
    QTimer* fTimer = nullptr;
    int fContIcone = 0;
};

// The one session object of the program (null until the main window creates it).
extern TAplicacao* Aplicacao;

// A file of a folder named in the set-up files: on this system "/" joins them, and any "\" the folder holds
// counts as "/"; a folder ending in a separator takes the name directly.
QString CaminhoArquivo(const QString& Pasta, const QString& Nome);

// A value read from a set-up file as a message or a log line shows it: cut to 100 characters ("..." after a
// longer one), its control characters shown as "?" (SemControle), so that a junk line can neither flood nor
// break a log or a label.
QString ValorParaMensagem(const QString& Valor);
