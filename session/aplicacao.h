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
    bool AbriArqDat();

    // --- versions (aplicacao_versao.cpp) ---
    bool VersaoOk();        // always True
    // GER_DBVERSAO.VERSAO (read through dmConexao) against VersaoBD; tells the user when they differ or the
    // database cannot be read.
    bool VersaoBDValida();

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
    void AplicaMemoria(const QString& Valor);

#define TAPLICACAO_CAMPOS(Tipo, Nome) Tipo F##Nome{};
    TAPLICACAO_PROPRIEDADES(TAPLICACAO_CAMPOS)
#undef TAPLICACAO_CAMPOS
    int FPosicaoForm = 0;
    bool FBrisarVW = false;
    QString FPastaPrograma;

    // The brand-icon timer: exists only when the brand presentation is on at creation.
    QTimer* fTimer = nullptr;
    int fContIcone = 0;
};

// The one session object of the program (null until the main window creates it).
extern TAplicacao* Aplicacao;

// A file of a folder named in the set-up files: on this system "/" joins them, and any "\" the folder holds
// counts as "/"; a folder ending in a separator takes the name directly.
QString CaminhoArquivo(const QString& Pasta, const QString& Nome);
