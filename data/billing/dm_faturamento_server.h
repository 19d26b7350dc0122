#pragma once

// The server half of the billing module pair: the SQL data sets and providers of the billing master data, the
// invoice movement, the expense processes, the fiscal-programme data and the customers authorised to download
// NF-e XML. It follows the server-module frame under its own policy row (command store, parameter values
// always written on SQL Server, the session's dealer before each open, parameterised texts translated at
// creation); its own CriadmServer starts the billing module library with the connection, and the frame's end
// finalises it (a failure there is swallowed).

#include <QList>
#include <QString>
#include <QStringList>

#include "data/billing/zq_faturamento01_api.h"
#include "data/general/module_libraries.h"
#include "data/general/server_module_frame.h"

// The billing module library with the functions this module calls, bound at their first call.
struct TZqFaturamento01 {
    std::shared_ptr<const TModuleLibrary> Biblioteca;
    os::LazyFunction<zqfaturamento01::InicializaFaturamento01Fn> Inicializa;
    os::LazyFunction<zqfaturamento01::ValidarAlteracaoNotaFiscalFn> ValidarAlteracaoNotaFiscal;
};
// Loads the library (os::ELibraryError naming the file when it is missing).
TZqFaturamento01 ZqFaturamento01();

class TdmFaturamentoServer : public TServerModule {
    Q_OBJECT
public:
    TdmFaturamentoServer(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmFaturamentoServer() override;

    // The SQL data sets of the module, with their providers ("dsp" + the rest of the name) where they have one.
    static const QList<TServerDataSet>& DataSets();
    // The update keys marked after each open, by data set.
    static const QList<TChaveDataSets>& Chaves();

    // Takes the session id of the calling thread and starts the module library with the connection, the
    // session's database version and that id; the library's answer is not used. A missing library raises
    // os::ELibraryError naming it.
    bool CriadmServer(QString& pVersaoDll) override;
    void CriadmServer() {
        QString naoUsada;
        CriadmServer(naoUsada);
    }

    // --- expense approval levels (dm_faturamento_server_alcadas.cpp) ---
    // The users (joined by ";") whose positions the dealer's policy names for the amount on the cost centre:
    // from the level covering the amount up to level 3 with pValidaUsuario, else that level only.
    QString BuscaUsuarioPorAlcada(int PEmpresa, int pRevenda, int pCentro_Custo, double pValor, bool pValidaUsuario);
    // Sends the approval requests of a process by internal mail, all or nothing (inside the caller's
    // transaction when one is open); returns the warnings joined by CR LF.
    QString EnviaMensagemPoliticaAlcada(int pEmpresa, int pRevenda, const dal::TDataPacket& pDataset,
                                        int pDepartamento, int pNroProcesso, int pOrigem, double pValorOc,
                                        bool pUsaAprovacaoCompleta);
    // Records one approver's state for one allocation line.
    void GravaAprovadores(int PEmpresa, int PRevenda, int PNroProcesso, int PCentroCusto, int PSequencia,
                          int PUsuarioAprov, int PRevendaCC, const QString& PSituacao);
    // True when every approver required for the value has approved (and when none is required).
    bool TodosUsuariosAprovaram(int PEmpresa, int PRevendaCC, int PCentroCusto, int PNroProcesso,
                                double PValLancamento);

    // --- invoice checks and look-ups (dm_faturamento_server_notas.cpp) ---
    // Checks an NF-e access key against the customer's state and document and the typed year-month, model,
    // series and number; the labels of the parts that differ go to pMensagem. A series or number that is not
    // a whole number raises rtl::EConvertError; a key whose series or number part is not one gives False with
    // pMensagem untouched.
    bool ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente, const QString& pAnoMes,
                         const QString& pModeloNFe, const QString& pSerieNota, const QString& pNumeroNota,
                         int pCliente, QString& pMensagem);
    // The billing module library's code (0 = the invoice may be changed), asked on the caller's connection.
    int ValidarAlteracaoNotaFiscal(int pEmpresa, int pRevenda, int pNumeroNotaFiscal, int pContador,
                                   const QString& pSerie, const QString& pTipoTransacao, dal::TSQLConnection* Conexao,
                                   QVariant& pMensagem);
    // Dealer, financial origin and department of the invoice with the access key (the outputs keep what they
    // held when there is none); any error gives False.
    bool BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem, QString& pDepto);
    // The customer's agreements valid on the processing date, each label followed by ";" (type "C" only).
    QString BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo);

    // --- expense budget control (dm_faturamento_server_orcamento.cpp) ---
    // The month's spent amount of the other processes (never pProcesso), the budget and the balance for the
    // origin, on one cost centre or, with pCentroCusto -1, on the department's cost centres.
    void RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto,
                           int pProcesso, double& pValLanc, double& pValOrc, double& pValSaldo);
    // "L" within limits, "A" above the origin's alert percentage of the budget (the alert user is mailed; a
    // failing mail is ignored), "B" blocked.
    QString VerificaPercentual(int pEmpresa, int pRevenda, int pOrigem, int pNroProcesso, double pValor,
                               double pValOrc);

    dal::TSQLDataSet* sdsConsultaLoc = nullptr;  // work data set of the server methods (no provider)

private:
    // Runs a DML statement through sdsAux.
    void ExecutaAux(const QString& sql);
    // An unread internal mail from the session's user, stamped with the database server's time.
    void InsereMensagem(int usuarioDestino, const QString& assunto, const QString& mensagem);
    void EnviaSolicitacao(int usuario, int nroProcesso, const QString& descricao, double valor);
};

// The one server module of the pair (null until the client module creates it).
extern TdmFaturamentoServer* dmFaturamentoServer;
