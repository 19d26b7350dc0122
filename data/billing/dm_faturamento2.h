#pragma once

// The client half of the billing-parameters module pair: it creates its server module in the same process,
// binds its client data sets to the server's providers by name ("cds" -> "dsp", exact case) with the standard
// handlers each one takes, builds its in-memory data sets, and holds the maintenance rules of the billing
// reference tables: the change log of each maintained data set (a row of one table), the defaults set before
// a post, the rows of a fiscal printer's Z reduction and the check of an expense process.

#include <QPointer>
#include <QString>
#include <memory>

#include "components/data_source.h"
#include "connection/dm_conexao.h"
#include "data/billing/dm_faturamento2_server.h"
#include "data/billing/manutencao_cadastros.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"

class TdmFuncoesGerais;

// The client data sets bound to a provider, in component order (the server's catalogue order), each with the
// standard handlers it takes: P after post, C after cancel, D after delete, R reconcile (_ none).
#define PELMAR_FATURAMENTO2_CDS(X)                                                                                     \
    X(cdsDadoAdicional, PCR)                                                                                           \
    X(cdsDadoAdicionalEmbalagem, PCR) X(cdsObservacaoNota, PR) X(cdsObservacaoNota2, PR) X(cdsFormaPagto, PCDR) X(     \
        cdsFormaPagtoOS, PCDR) X(cdsVendedores, R) X(cdsConVendedores, _) X(cdsVendedorNota, R)                        \
        X(cdsVenRegTipoFrota, PCDR) X(cdsTipoFrotaDisp, R) X(cdsTipoFrota, R) X(cdsRefPoliticaCond, PCDR) X(           \
            cdsSerieNota, _) X(cdsConCodFiscalOper, _) X(cdsCodFiscalOperacao2, PCR) X(cdsConTipoTransacao, PCDR)      \
            X(cdsRefCSTPisCofins, PCR) X(cdsInfReg, PCR) X(cdsRefNCMCodTribCFOP, PCR) X(cdsImpostoNcmNbs, PCR) X(      \
                cdsInscrEstadST, PCR) X(cdsModeloNFUsoFiscal, PCR) X(cdsCodigoContabil, PCR)                           \
                X(cdsSintegraGNRE, PCDR) X(cdsConSintegraGNRE, PCDR) X(cdsInutilizaNroNFe, PCDR) X(                    \
                    cdsMovtoNotaVeiculo, PCDR) X(cdsVeiculo, PCDR)                                                     \
                    X(cdsParametro, CDR) X(cdsCamposObr, PCDR) X(cdsCamposObrPF, PCDR) X(cdsCamposObrPJ, PCDR) X(      \
                        cdsImpressoraFiscal, PCR) X(cdsImpFiscalAliq, PCR)                                             \
                        X(cdsRefCruzadaAliq, PCR) X(cdsReducaoZ, PCR) X(cdsReducaoBase, PCR) X(cdsReducaoST, PCR) X(   \
                            cdsImpFiscal,                                                                              \
                            PCDR) X(cdsImpImpFiscal, PCDR)                                                             \
                            X(cdsFormulaComissao, PCR) X(cdsOutraFormula, R) X(cdsLinhaFormula, PCR) X(                \
                                cdsCalcComisVendas,                                                                    \
                                R) X(cdsBuscaValoresV,                                                                 \
                                     R) X(cdsBuscaValoresP, R)                                                         \
                                X(cdsBuscaValoresL, R) X(cdsBuscaValoresM, R) X(cdsBuscaValoresHonda, R) X(            \
                                    cdsComissaoVariavel,                                                               \
                                    PCR) X(cdsConComissaoVariavel,                                                     \
                                           _) X(cdsComissaoSequencia, PCR)                                             \
                                    X(cdsRefCruzVendas, PCDR) X(cdsMntRefCruzVendas, PCR) X(cdsRefCruzMecanico, PCDR)  \
                                        X(cdsMntRefCruzMecanico,                                                       \
                                          PCR) X(cdsRefCruzChefia,                                                     \
                                                 PCDR) X(cdsMntRefCruzChefia,                                          \
                                                         PCR) X(cdsProcessoDespesa, PCDR)                              \
                                            X(cdsConProcessoDespesa, PCDR) X(cdsRateioDespesa, PCDR) X(                \
                                                cdsNotaFiscal,                                                         \
                                                R) X(cdsTitulo,                                                        \
                                                     R) X(cdsLancamentoContabil, R)                                    \
                                                X(cdsDadosCliente, _) X(cdsOfiAtendimento, _) X(                       \
                                                    cdsEmiteDuplicata,                                                 \
                                                    P) X(cdsReimprimeNota,                                             \
                                                         _) X(cdsNotasIntegradas, _)                                   \
                                                    X(cdsConNotaFiscal,                                                \
                                                      _) X(cdsBuscaFormulario,                                         \
                                                           _) X(cdsEmiteFatura, _)                                     \
                                                        X(cdsRemessaBanco, PCDR) X(cdsImportaTitulo, PCDR) X(          \
                                                            cdsSintegraCapa, _) X(cdsSintegraAux1, _)                  \
                                                            X(cdsSintegraAux2, _) X(cdsSintegraAux75P, _) X(           \
                                                                cdsSintegraAux75V,                                     \
                                                                _) X(cdsConNotasDia,                                   \
                                                                     PCDR) X(cdsNotasFrete,                            \
                                                                             PCDR) X(cdsPagamentosTitulo,              \
                                                                                     _) X(cdsComissao, R)              \
                                                                X(cdsLctoContabil, R) X(cdsTitulos, R) X(              \
                                                                    cdsConsulta,                                       \
                                                                    PCDR) X(cdsMovtoNotaCapa, PCDR)                    \
                                                                    X(cdsCAux, R) X(cdsAprovacoes, _) X(cdsAuxNFe, R)  \
                                                                        X(cdsAuxSped, R) X(cdsClientesNFCupom, _) X(   \
                                                                            cdsClientesNota,                           \
                                                                            _) X(cdsConta411, _)                       \
                                                                            X(cdsTipoPagamento, _) X(cdsAuxCFOP, _) X( \
                                                                                cdsRateioDespesaCon,                   \
                                                                                R) X(cdsDesvVendedor1,                 \
                                                                                     _) X(cdsDesvVendedor2, _)         \
                                                                                X(cdsRelCIAP, R) X(cdsRelCIAP2, R)     \
                                                                                    X(cdsAuxCIAP, R) X(cdsRegG125, R)  \
                                                                                        X(cdsAuxiliar,                 \
                                                                                          _) X(cdsAuxiliar1,           \
                                                                                               _) X(cdsAuxiliar2, _)   \
                                                                                            X(cdsCategoria, _) X(      \
                                                                                                cdsCategoriaFiltro, _)

class TdmFaturamento2 : public dal::TDataModule {
    Q_OBJECT
public:
    // Creates the server module, pairs the data sets, builds the in-memory ones and installs the rules. The
    // first module created becomes the program's (dmFaturamento2). The general-functions module (the program's
    // when null) writes the change log.
    TdmFaturamento2(QObject* owner, cnx::TdmConexao* conexao, TdmFuncoesGerais* funcoes = nullptr);
    ~TdmFaturamento2() override;

    TdmFaturamento2Server* dmFaturamento2Server = nullptr;

    // --- components ---
#define PELMAR_DECLARA_CDS(n, e) dal::TClientDataSet* n = nullptr;
    PELMAR_FATURAMENTO2_CDS(PELMAR_DECLARA_CDS)
#undef PELMAR_DECLARA_CDS
    // In memory, no provider.
    dal::TClientDataSet* cdsTituloAux = nullptr;
    dal::TClientDataSet* cdsCamposObr2 = nullptr;
    dal::TClientDataSet* cdsToboaoSerra = nullptr;
    TDataSource* dtsReducaoZ = nullptr;
    TDataSource* dtsCamposObr2 = nullptr;
    TDataSource* dtsToboaoSerra = nullptr;

    // The copy of the data set taken before the last logged delete (replaced, and the earlier one freed, by
    // each delete).
    dal::TClientDataSet* cdsLcDelete = nullptr;
    // The ceiling of a selected value of cdsTituloAux.
    double Vlr_Maximo_Adto = 0;

    // --- forwarders to the server module ---
    void AtualizaNFE(const QString& pNumeroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                     const QString& pContador, const QString& pXMLNFE);
    void AtualizaNossoNumero(int pEmpresa, int pRevenda, int PTitulo, int PCliente, const QString& PDuplicata,
                             const QString& PNossoNumero, const QString& PDigNossoNumero,
                             dal::TSQLConnection* PConexao);

    double CalculoDaComissao(int PFormula, double PComissao, int POperacao, int POrdem, const QString& PTipoItem,
                             int PEmpresa, int PRevenda);
    double CalculoDaComissaoMec(int PFormula, double PComissao, double PValServico, double PValDesconto,
                                double PHoraFaturada, double PHoraTrabalhada, double PValorFranquia,
                                const QString& PFormaComissao);
    double CalculoDaComissaoHonda(int PFormula, double PComissao, int PNroOS, int PEmpresa, int PRevenda);
    void GravaNFChrysler(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                         int pContador);
    void GravaNFFiat(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                     int pContador);
    // Passes the utilities' message callback.
    void GravaNFSugar(int pEmpresa, int pRevenda, int pNroNF, const QString& pSerieNF, const QString& pTipoTransacao,
                      int pContador);
    bool VerificaTipoClienteObr(const QString& pTipoCliente);

    // --- mandatory customer fields (dm_faturamento2_obrigatorios.cpp) ---
    // Fills cdsCamposObr2 (recreated empty) with the mandatory fields of the table, as FAT_CAMPOS_OBRIGATORIOS
    // lists them.
    void VerificaCamposObr(const QString& PTabela);
    // The descriptions of the customer's empty mandatory fields (of FAT_CLIENTE, then of the person table by
    // FISJUR, and "Responsável" for a legal person without one), joined by ", " and a line break; empty when
    // none or when the customer does not exist. A listed field the table lacks raises the field-not-found error.
    QString CamposObrNaoPreenchidosCli(int pCliente);
    // The billing parameters are the session's dealer's.
    void cdsParametroBeforePost(dal::TDataSet* DataSet);
    // Copies the seven category flags of the posted row to every company and dealer (in a transaction of its
    // own; a failure is rolled back and shown in the error dialog), then applies the posted row.
    void cdsParametroAfterPost(dal::TDataSet* DataSet);

    // --- commission formulas (dm_faturamento2_obrigatorios.cpp) ---
    // The lines shown are the current formula's; the ranges, the current commission code's.
    void cdsFormulaComissaoAfterScroll(dal::TDataSet* DataSet);
    void cdsLinhaFormulaAfterInsert(dal::TDataSet* DataSet);
    void cdsComissaoVariavelAfterScroll(dal::TDataSet* DataSet);
    void cdsComissaoSequenciaAfterInsert(dal::TDataSet* DataSet);

    // Recreates cdsToboaoSerra empty in memory with TRANSACAO (5) and COD_ATIVIDADE (10); callers fill it.
    void AbreCdsToboao();
    // Caps VALOR_SELECIONADO by VALOR, then by Vlr_Maximo_Adto.
    void cdsTituloAuxBeforePost(dal::TDataSet* DataSet);
    // Attached to no data set: the Z reduction follows its tax bases' cancel and post.
    void cdsReducaoBaseAfterCancel(dal::TDataSet* DataSet);
    void cdsReducaoBaseAfterPost(dal::TDataSet* DataSet);
    // Steps of the change log of the Z reduction's rows: a tax-substitution line takes the current Z reduction's
    // key and fiscal operation before it is logged; a Z reduction's lines are looked for before its copy.
    void CompletaLinhaST(dal::TDataSet* DataSet);
    void LeLinhasSTDaReducaoZ(dal::TDataSet* DataSet);

    // The change-log handlers of a maintained data set (cadastro::THandlersLog).
    using THandlersLog = cadastro::THandlersLog;
    THandlersLog HandlersLog(const QString& dataSet);

    cnx::TdmConexao* Conexao() const {
        return conexao_;
    }

    struct TMembroLog; // a row of the change-log table

private:
    void DataModuleCreate();
    void CriaDataSetsEmMemoria();
    // The text fields of an in-memory data set, and its recreation empty without index.
    struct TCampoTexto {
        const char* Nome;
        int Tamanho;
    };
    static const QList<TCampoTexto> kCamposObr2, kToboaoSerra;
    static void DefineTextos(dal::TClientDataSet* cds, const QList<TCampoTexto>& campos);
    static void RecriaVazio(dal::TClientDataSet* cds, const QList<TCampoTexto>& campos);
    // --- installing routines, one per table (dm_faturamento2.cpp, dm_faturamento2_manutencao.cpp) ---
    void InstalaMascaras();
    void InstalaChavesCliente();
    void InstalaLog();
    void InstalaReducaoZ();
    void InstalaFormulasEParametros();

    // --- change log ---
    void LogPost(dal::TDataSet* DataSet, const TMembroLog& m);
    void CopiaAntesDeExcluir(dal::TDataSet* DataSet, const TMembroLog& m);
    void AplicaELogaExclusao(dal::TDataSet* DataSet, const TMembroLog& m);
    void AplicaExclusaoDaReducaoZ(dal::TClientDataSet* cds, const TMembroLog& m, const QString& excluiLinhasST);

    // --- Z reductions and expense processes ---
    void CopiaChaveDaReducaoZ(dal::TDataSet* DataSet);
    void cdsProcessoDespesaBeforePost(dal::TDataSet* DataSet);

    TdmFuncoesGerais& Funcoes() const;
    cnx::TdmConexao& ConexaoOuErro() const;

    QPointer<cnx::TdmConexao> conexao_;
    QPointer<TdmFuncoesGerais> funcoes_;
    std::shared_ptr<dal::TClientDataSet> copiaExclusao_; // what cdsLcDelete points at
    QString excluiLinhasST_; // the tax-substitution lines' delete the Z reduction's before-delete found due
};

// The one billing-parameters client module of the program (null until created).
extern TdmFaturamento2* dmFaturamento2;

// The program's billing-parameters client module: created at the first call on the general module's
// connection and owned by the application. Raises rtl::Exception when the general module does not exist yet.
TdmFaturamento2* Faturamento2();
