#pragma once

// The client half of the billing module pair: it creates its server module in the same process, binds its
// client data sets to the server's providers by name ("cds" -> "dsp", or "sds" -> "dsp" for the four DML data
// sets, exact case), starts the billing module library, and holds the editing rules of the billing master data
// and the invoice movement: defaults on insert, display masks, the rules checked before a post, the change log
// of each maintained data set and the logged quick insertion of a customer. Each rule, default, mask and
// change-log member is a row of a table, installed by one routine per table.

#include <QHash>
#include <QPointer>
#include <QString>
#include <memory>

#include "connection/dm_conexao.h"
#include "data/billing/manutencao_cadastros.h"
#include "connection/sql_dataset_tarnek.h"
#include "data/billing/dm_faturamento_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/rtl/date_time.h"

class TdmGeral;
class TdmFuncoesGerais;

// The client data sets bound to a provider, in component order (the server's catalogue order).
#define PELMAR_FATURAMENTO_CDS(X)                                                                                      \
    X(cdsVendedor) X(cdsVendedorA) X(cdsCadVendedor) X(cdsObjetivoVendedor) X(cdsRegiaoVendedor) X(cdsRegiao)          \
    X(cdsTimeVenda) X(cdsConTimeVendas) X(cdsCondicaoPagto) X(cdsRefCondicaoPagto) X(cdsBuscaCondicao)                 \
    X(cdsCondicaoPgto) X(cdsConCondicaoPagto) X(cdsConPagFinanciamento) X(cdsCondicaoUmPagto) X(cdsCondicaoDias)       \
    X(cdsConNroPagamentos) X(cdsSomaQtdeDias) X(cdsBancosCondPag) X(cdsOperCondicoes) X(cdsOperCondicao)               \
    X(cdsPagamentos) X(cdsDadosCliente) X(cdsIncluiCliente) X(cdsPessoaFisica) X(cdsPessoaJuridica)                    \
    X(cdsClienteSocio) X(cdsClienteReferencia) X(cdsClienteBens) X(cdsClienteHistorico) X(cdsClienteBanco)             \
    X(cdsClienteVendedor) X(cdsFinanceira) X(cdsConCliente) X(cdsConCliente2) X(cdsConClienteLivro) X(cdsConVeiculo)   \
    X(cdsCategoriaCliente) X(cdsGrupoCliente) X(cdsOrigemCadastro) X(cdsProfissao) X(cdsSegmento)                      \
    X(cdsFonteFornecedora) X(cdsCEP) X(cdsCEPCad) X(cdsConUmCEP) X(cdsConCEP) X(cdsCodMunic) X(cdsCodFiscalOperacao)   \
    X(cdsCFOPorUF) X(cdsTipoTransacao) X(cdsTipoTransacaoE) X(cdsTipoTransacaoA) X(cdsTipoSaida) X(cdsViaTransporte)   \
    X(cdsRefCodigoFiscal) X(cdsRefTributacao) X(cdsCodEnquadramentoIPI) X(cdsRefCSTIPI) X(cdsRefCFPS)                  \
    X(cdsReferenciaCruzada) X(cdsRefCruzadaPagto) X(cdsReferenciaInterna) X(cdsRefTransacaoOrigem)                     \
    X(cdsMapaTransferencia) X(cdsCodigoContabil) X(cdsOperacao) X(cdsOperacaoa) X(cdsOperacaoEV) X(cdsOperacaoEVa)     \
    X(cdsSituacao) X(cdsCategoriaOS) X(cdsBanco) X(cdsCaixa) X(cdsTolerancia) X(cdsNroLivros) X(cdsCamposNF)           \
    X(cdsMovtoNotaCapa) X(cdsMovtoNotaItem) X(cdsMovtoNotaServico) X(cdsMovtoNotaDLivre) X(cdsMovtoNotaVeiculo)        \
    X(cdsMovtoCapa) X(cdsMovtoCapaaux) X(cdsMovtoNotaCapaRel) X(cdsMovFiscal) X(cdsItemNotaFiscal)                     \
    X(cdsServicoNotaFiscal) X(cdsVeiculoNotaFiscal) X(cdsItemEstoque) X(cdsQtdeTerceiros) X(cdsQtdePertenceTerc)       \
    X(cdsCentralTelefonica) X(cdsDuplicata) X(cdsContatosFC) X(cdsContatosFCX) X(cdsFrenteCaixa) X(cdsLivroAux)        \
    X(cdsCon) X(cdsConSolicitacoes) X(cdsConPecaOS) X(cdsConServicoOS) X(cdsTipoConvenio) X(cdsConvenio)               \
    X(cdsConveniados) X(cdsAlcadas) X(cdsPolAlcada1) X(cdsPolAlcada2) X(cdsPolAlcada3) X(cdsDespesaRateio)             \
    X(cdsProcessoDespesaPagto) X(cdsRateioDespesa) X(cdsRateioDespesaGerencial) X(cdsPAFECF)                           \
    X(cdsAutorizaDownloadNfe) X(cdsMotivoCanNFSe) X(cdsAuxB) X(cdsAuxC)

// The DML data sets, bound to "dsp" + the rest of their names.
#define PELMAR_FATURAMENTO_SDS(X) X(sdsAux) X(sdsBux) X(sdsAuxB) X(sdsCon)

class TdmFaturamento : public dal::TDataModule {
    Q_OBJECT
public:
    // Creates the server module, pairs the data sets, starts the billing module library (a missing
    // libZqFaturamento01.so raises os::ELibraryError naming it), installs the rules and sets the initial values.
    // The first module created becomes the program's (dmFaturamento). The general module and the
    // general-functions module (the program's when null) give the permissions, the numbering, the clock and
    // the change log.
    TdmFaturamento(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral = nullptr,
                   TdmFuncoesGerais* funcoes = nullptr);
    ~TdmFaturamento() override;

    TdmFaturamentoServer* dmFaturamentoServer = nullptr;

    // --- components ---
#define PELMAR_DECLARA_CDS(n) dal::TClientDataSet* n = nullptr;
    PELMAR_FATURAMENTO_CDS(PELMAR_DECLARA_CDS)
#undef PELMAR_DECLARA_CDS
#define PELMAR_DECLARA_SDS(n) cnx::TSQLDataSetTarnek* n = nullptr;
    PELMAR_FATURAMENTO_SDS(PELMAR_DECLARA_SDS)
#undef PELMAR_DECLARA_SDS
    // The expense allocation being calculated: in memory, no provider.
    dal::TClientDataSet* cdsDespesaRateioCalc = nullptr;

    // --- state set by the screens and read by the rules ---
    rtl::TDateTime DataEntradaSaida = 0;  // the header's entry/exit date when its edit began
    double ValorNota = 0;                 // the invoice value an expense allocation may not exceed
    double dPbValLancamento = 0, dPbPerLancamento = 0;
    QString sPbSenhaRamal;                // a seller's new extension password, in clear, until the post
    bool bPbSenhaAlterada = false;
    dal::TClientDataSet* cdsLcDelete = nullptr;  // the copy taken before the last copying delete

    // Builds the persistent fields of cdsAutorizaDownloadNfe from GER_NFE_AUTXML and adds the calculated
    // customer name NOME (40). Called once, before that data set is first opened.
    void PreparaCampos();
    void cdsAutorizaDownloadNfeCalcFields(dal::TDataSet* DataSet);

    // The change-log handlers of a maintained data set (cadastro::THandlersLog).
    using THandlersLog = cadastro::THandlersLog;
    THandlersLog HandlersLog(const QString& dataSet);

    cnx::TdmConexao* Conexao() const { return conexao_; }

    // --- expense approval levels, forwarded to the server module (dm_faturamento_alcadas.cpp) ---
    QString BuscaUsuarioPorAlcada(int PEmpresa, int pRevenda, int pCentro_Custo, double pValor, bool pValidaUsuario);
    // Sends the data packet of the allocation data set.
    QString EnviaMensagemPoliticaAlcada(int pEmpresa, int pRevenda, dal::TClientDataSet* pDataset, int pDepartamento,
                                        int pNroProcesso, int pOrigem, double pValorOc, bool pUsaAprovacaoCompleta);
    void GravaAprovadores(int PEmpresa, int PRevenda, int PNroProcesso, int PCentroCusto, int PSequencia,
                          int PUsuarioAprov, int PRevendaCC, const QString& PSituacao);
    bool TodosUsuariosAprovaram(int PEmpresa, int PRevendaCC, int PCentroCusto, int PNroProcesso,
                                double PValLancamento);

    // --- invoice checks and look-ups (dm_faturamento_notas.cpp); the first four forwarded to the server ---
    bool ValidarChaveNFe(const QString& pChaveNFe, const QString& pUFCliente, const QString& pAnoMes,
                         const QString& pModeloNFe, const QString& pSerieNota, const QString& pNumeroNota,
                         int pCliente, QString& pMensagem);
    int ValidarAlteracaoNotaFiscal(int pEmpresa, int pRevenda, int pNumeroNotaFiscal, int pContador,
                                   const QString& pSerie, const QString& pTipoTransacao, dal::TSQLConnection* Conexao,
                                   QVariant& pMensagem);
    bool BuscaDadosNotaOrigem(const QString& pChaveNFe, QString& pRevenda, QString& pOrigem, QString& pDepto);
    QString BuscaConvenio(int pEmpresa, int pRevenda, int pCliente, const QString& pTipo);
    // Whether another customer already has the CPF ("F") or CNPJ, with a warning naming that customer. A CPF
    // that is not a whole number raises rtl::EConvertError naming it, before any statement runs.
    bool ExisteCPFCNPJ(const QString& sPfCodigo, const QString& sPfTipoPessoa, int iPfCliente);
    // The service fiscal code of the transaction for the customer's delivery place (the dealer's when empty).
    QString BuscaCFPS(int PCliente, double PTotalServicos, double PTotalMercadorias, const QString& PTipoTransacao);
    // Loads the customer into cdsDadosCliente; True when it exists.
    bool BuscaCliente(int PCliente);

    // --- expense budget control and allocations (dm_faturamento_orcamento.cpp); the first two forwarded ---
    void RetornaValDespesa(int pEmpresa, int pRevenda, int pDepartamento, int pOrigem, int pCentroCusto,
                           int pProcesso, double& pValLanc, double& pValOrc, double& pValSaldo);
    QString VerificaPercentual(int pEmpresa, int pRevenda, int pOrigem, int pNroProcesso, double pValor,
                               double pValOrc);
    // Rebuilds cdsDespesaRateioCalc from the allocation lines with each line's spent amount, budget and balance
    // (these only when the session's dealer checks expense budgets); the lines stay on their process.
    void CalculaSaldoRateio(dal::TClientDataSet* pDataSet);
    void cdsDespesaRateioAfterOpen(dal::TDataSet* DataSet);
    void cdsDespesaRateioAfterPost(dal::TDataSet* DataSet);
    void cdsDespesaRateioAfterDelete(dal::TDataSet* DataSet);
    void cdsDespesaRateioBeforePost(dal::TDataSet* DataSet);
    void cdsProcessoDespesaPagtoAfterOpen(dal::TDataSet* DataSet);
    void cdsProcessoDespesaPagtoBeforePost(dal::TDataSet* DataSet);
    // Checks the posted line's payment cross reference and advance title, then applies it; a refused line
    // leaves the pending changes and goes back into edit with the user's values.
    void cdsProcessoDespesaPagtoAfterPost(dal::TDataSet* DataSet);
    void cdsRateioDespesaAfterOpen(dal::TDataSet* DataSet);
    void cdsRateioDespesaAfterInsert(dal::TDataSet* DataSet);
    void cdsRateioDespesaBeforePost(dal::TDataSet* DataSet);
    void cdsRateioDespesaGerencialAfterOpen(dal::TDataSet* DataSet);
    void cdsRateioDespesaGerencialAfterInsert(dal::TDataSet* DataSet);
    void cdsRateioDespesaGerencialBeforePost(dal::TDataSet* DataSet);

    struct TMembroLog;  // a row of the change-log table

private:
    void DataModuleCreate();
    // --- installing routines, one per table (dm_faturamento_regras.cpp, dm_faturamento_log.cpp,
    // dm_faturamento_movimento.cpp) ---
    void InstalaLog();
    void InstalaPadroes();
    void InstalaMascaras();
    void InstalaRegras();
    void InstalaMovimento();
    void InstalaOrcamento();
    // Adds a step before whatever the data set already runs before a post.
    static void AntesDoPost(dal::TDataSet* DataSet, dal::TDataSetNotifyEvent regra);

    // --- change log ---
    void LogPost(dal::TDataSet* DataSet, const TMembroLog& m);
    void LeAntesDeExcluir(dal::TDataSet* DataSet, const TMembroLog& m);
    void AplicaELogaExclusao(dal::TDataSet* DataSet, const TMembroLog& m);

    // --- rules ---
    void RegraCondicaoPagto(dal::TDataSet* DataSet, bool cartao);
    void ExcluiDiasDaCondicao(dal::TDataSet* DataSet);
    void AbreDiasDaCondicao();
    void RegraCodigoContabil(dal::TDataSet* DataSet);
    QString NivelConta(const QString& conta);
    void RegraVendedor(dal::TDataSet* DataSet);
    void cdsMovtoCapaAfterEdit(dal::TDataSet* DataSet);
    void cdsMovtoCapaBeforePost(dal::TDataSet* DataSet);
    void cdsIncluiClienteAfterInsert(dal::TDataSet* DataSet);
    void cdsIncluiClienteBeforePost(dal::TDataSet* DataSet);

    TdmGeral& Geral() const;
    TdmFuncoesGerais& Funcoes() const;

    QPointer<cnx::TdmConexao> conexao_;
    QPointer<TdmGeral> geral_;
    QPointer<TdmFuncoesGerais> funcoes_;
    // A delete read before it happens: the copy of the data set on the deleted record and its key text.
    struct TExclusaoLida {
        std::shared_ptr<dal::TClientDataSet> Copia;
        QString Chave;
    };
    bool abrindoDias_ = false;  // the instalment days' before-open is opening the conditions
    std::shared_ptr<dal::TClientDataSet> copiaExclusao_;  // what cdsLcDelete points at
    QHash<const dal::TDataSet*, TExclusaoLida> exclusoes_;
};

// The one billing client module of the program (null until created).
extern TdmFaturamento* dmFaturamento;

// The program's billing client module: created at the first call on the general module's connection, owned by
// the application, and given its PreparaCampos once. Raises rtl::Exception when the general module does not
// exist yet, and what the creation raises (a missing module library).
TdmFaturamento* Faturamento();
