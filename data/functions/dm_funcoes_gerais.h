#pragma once

// The client half of the general-functions module pair: it creates its server module in the same process,
// binds its client data sets to the server's providers (the first "cds", or "sds" for a DML data set,
// becomes "dsp", in exact case), starts the general-functions module library and forwards the server's
// methods (dates cross as text). It also holds the work done on the client side (the change log of
// maintained tables, the period calculation, the filters of scheduled reports, the SQL texts of the user's
// scope and the key lists, ...), one source file per section.

#include <QHash>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "connection/dm_conexao.h"
#include "data/functions/dm_funcoes_gerais_server.h"
#include "data/general/dm_geral.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"

class QListWidget;
class QWidget;
class TDataSource;
class TcxCustomGridView;
namespace nfe {
enum class TTipoIntegracaoNFe;
}
class TcxDBGridZubo;
class TdxGridReportLink;
class TcxGridDBChartView;
class TcxGridDBTableView;
class TcxGridLevel;
struct TcxCanvas;
struct TcxGridTableDataCellViewInfo;

namespace cnx {
class TSQLDataSetTarnek;
}

class TdmFuncoesGerais : public dal::TDataModule {
    Q_OBJECT
public:
    // Runs the creation steps: the server module, the pairing, the library's start (a refused database
    // version shows its message and ends the application), the initial values. The first module created
    // becomes the program's (dmFuncoesGerais) and installs the generic change-log handlers as the standard
    // handlers' change-log steps until it ends. The general module (the program's dmGeral when null) gives
    // the numbering and the clock of the change log. A missing module library raises os::ELibraryError.
    TdmFuncoesGerais(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral);
    ~TdmFuncoesGerais() override;

    TdmFuncoesGeraisServer* dmFuncoesGeraisServer = nullptr;

    // --- components ---
    dal::TClientDataSet *cdsAux = nullptr, *cdsAux2 = nullptr, *cdsRateio = nullptr, *cdsFordFacil = nullptr,
                        *cdsEnviaSMS = nullptr, *cdsEmailSMS = nullptr;
    cnx::TSQLDataSetTarnek *sdsAux = nullptr, *sdsAux2 = nullptr, *sdsFordAux = nullptr;
    // In-memory data sets (no provider).
    dal::TClientDataSet *cdsCamposArquivo = nullptr, *cdsPlanilhaExcel = nullptr, *cdsParametrosRel = nullptr,
                        *cdsRelCheckListInspecao = nullptr;

    // Set when the module library refused the database version: the application is ending (the start-up
    // must not enter its event loop; a loop already running has been told to end).
    bool bPbEncerraAplicacao = false;

    // --- frame ---
    // Reports the running program (its file name in capitals) and the login's build stamp to the library.
    void VerificaVersao(const QString& pVersao);
    // Called at the end of the login: the dealer's four-decimal parts-price flag, kept in the server module.
    void PovoaUsa4CasasDecimais() { dmFuncoesGeraisServer->PovoaUsa4CasasDecimais(); }

    // --- working-day calendar ---
    rtl::TDateTime ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, rtl::TDateTime pParamDataReferencia,
                                  bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente,
                                  bool bLcDiasCorridos);
    bool DiaMeioExpediente(rtl::TDateTime dLcParamDataReferencia);
    // From two date-times to a period code ("H", "D", "M") and a whole quantity (when BAlteraPeriodicidade),
    // then from the code and quantity to the end date. A quantity text that is not an integer raises
    // rtl::EConvertError.
    static void CalculaTempo(rtl::TDateTime PDtaInclusao, rtl::TDateTime PDtaExclusao, bool BAlteraPeriodicidade,
                             QString& SPeriodicidade, QString& SQtdPeriodicidade, rtl::TDateTime& PDtaExclusaoAlt);

    // --- workshop periodic services and revision counts (forwarders, dm_funcoes_gerais_veiculos.cpp) ---
    void CalculaPeriodicos(dal::TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual, bool pGeral,
                           const QString& pMarca, const QString& pFamilia, const QString& pModelo,
                           const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                           bool pAtualizarDataRealizados);
    // The reading per month since the sale (30-day months, at least one; one without a sale date) up to the
    // session's processing date, halves to even; 0 for a reading that is not positive.
    static int CalculaKmMedia(rtl::TDateTime DtaVenda, int KmAtual);
    void AtualizaTipoRevisaoContatos(dal::TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico);
    int BuscaNroRevisoes(dal::TSQLConnection* Conexao, const QString& Chassi, int Empresa,
                         rtl::TDateTime DataProcessamento, int& TotalRevisoes);
    bool KmValida(dal::TSQLConnection* Conexao, const QString& pChassi, int pKM, int pNroVirada);

    // --- vehicle, chassis and inspection checks (dm_funcoes_gerais_veiculos.cpp) ---
    // 0 valid (or not checked: brand kinds "Q" and "T"), 2 not 17 characters long, 3 a forbidden character.
    static int ChassiValido(const QString& chassi);
    // The DTC grid: TIPO_DTC, DES_TIPO_DTC, DTC1 to DTC6, one row per group. Recreated with its seven groups when
    // asked, then filled from the source's rows (COD_DTC_1 to COD_DTC_6) from its current row on.
    static void CarregaGridDTC(dal::TClientDataSet* dPfCdsGrid, dal::TDataSet* dPfCdsFonte, bool bPfCriarLinhas);
    // Whether a group of the engine (1, 2, 3) or of communication (6) has a code.
    static bool VerificaDTC(dal::TClientDataSet* dPfCdsGrid);
    // Brings the stored rows (one per group) in line with the grid: a group without codes is deleted, one with
    // codes edited or inserted (LINHA and SEQUENCIA 1 when a line is given, not -1). Nothing is applied.
    static void AtualizaDTC(dal::TClientDataSet* dPfCdsGrid, dal::TDataSet* dPfCdsDestino, int iPfNroOS,
                            int iPfNroLinha);
    // Fills cdsRelCheckListInspecao with the check lists of the work order's kits; false when none (or the
    // query failed, its text then in the connection module's last error).
    bool GravaCheckListInspecao(int pNrOS, const QString& Impressao_Externa, const QString& Impressao_Interna,
                                const QString& Impressao_Garantia, const QString& Impressao_Revisao);
    // The latest bought of the older vehicles in stock of the same specification, not in another live proposal.
    bool ExisteVeiculosMaisAntigos(int pfEmpresa, int pfRevenda, int pfProposta, const QString& pfVeiculo,
                                   QString& pfVeiculoMaisAntigo);
    QString RetornaContratosManutencao(const QString& PChassi) {
        return dmFuncoesGeraisServer->RetornaContratosManutencao(PChassi);
    }
    QString BuscaTipoFamilia(const QString& sPfChassi) { return dmFuncoesGeraisServer->BuscaTipoFamilia(sPfChassi); }
    QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo,
                                                   rtl::TDateTime DataLimite, int& pCliente, QString& pFisJur);
    void AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString& pJSon) {
        dmFuncoesGeraisServer->AtualizaVMotors(pAvaliacao, pIDVMotors, pJSon);
    }

    // --- SMS contacts and sending (dm_funcoes_gerais_sms.cpp; forwarders with the program's message sink) ---
    bool UsaSMS(int iPfEmpresa, int iPfRevenda) { return dmFuncoesGeraisServer->UsaSMS(iPfEmpresa, iPfRevenda); }
    bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS, const QString& sPfTipoOS) {
        return dmFuncoesGeraisServer->SMSConfigurado(iPfEmpresa, iPfRevenda, sPfTipoSMS, sPfTipoOS);
    }
    bool SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular) {
        return dmFuncoesGeraisServer->SMSCliente(iPfCliente, iPfCodPais, iPfDDD, iPfCelular);
    }
    bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                        const QString& sPfTextoTAG, bool bPfPerguntar, const QString& sPfTipoOS, int iPfNroOS,
                        int iPfNroContato, int iPfEmpresaProposta, int iPfRevendaProposta, int iPfPropostaProposta);
    // The date-time crosses as text.
    bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais,
                             int iPfDDD, int iPfCelular, int iPfFormaContato, rtl::TDateTime tPfDtaProvidencia,
                             const QString& sPfTexto, const QString& sPfTipoSMS);
    QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor);
    QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                const QString& sPfProvedor);
    int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda) {
        return dmFuncoesGeraisServer->BuscaFrequenciaSMS(iPfEmpresa, iPfRevenda);
    }
    // Has the server switch the queue's text, then gives cdsEnviaSMS the integer parameters EMPRESA, REVENDA,
    // EMPRESA, REVENDA (one value per name, wherever the text names it).
    void SetSQLsdsEnviaSMS();

    // --- customer visits, classification and Ford leads (dm_funcoes_gerais_sms.cpp; forwarders) ---
    bool AjustaVisitas(rtl::TDateTime dLcParamDataReferencia, int iLcParamUsuarioVisita, bool bLcParamConsiderarSabado,
                       bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia, int iLcParamTamanhoSalto,
                       int iLcParamContadorSalto);
    bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica) {
        return dmFuncoesGeraisServer->VerificaContatos(PMes, PAno, PUsuario, PSistematica);
    }
    int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                  int iLcParamPropensaoCompra, const QString& sPfRegiao) {
        return dmFuncoesGeraisServer->ObtemQtdDiasProximaVisita(iLcParamEmpresa, iLcParamRevenda, iLcParamTamanhoFrota,
                                                                iLcParamPropensaoCompra, sPfRegiao);
    }
    int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota) {
        return dmFuncoesGeraisServer->ObtemTamanhoFrota(iLcParamEmpresa, iLcParamRevenda, iLcParamContato, iLcFrota);
    }
    int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato) {
        return dmFuncoesGeraisServer->ObtemPropensaoCompra(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
    }
    bool ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato) {
        return dmFuncoesGeraisServer->ExisteInteresse(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
    }
    bool ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato) {
        return dmFuncoesGeraisServer->ExisteProvidencia(iLcParamEmpresa, iLcParamRevenda, iLcParamContato);
    }
    int ClassificaCliente(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, const QString& BancoDados,
                          rtl::TDateTime DataProcessamento, int Opcao);
    bool TestaParametroClassificacao(dal::TSQLConnection* Conexao, int Empresa, int Cliente, int NroVeiculos,
                                     int Aquisicao, int Condicao, const QString& Marca, const QString& Modelo,
                                     const QString& Local, const QString& NovoUsado, const QString& BancoDados,
                                     rtl::TDateTime DataProcessamento);
    void AtualizaClienteBolsao(int pCliente, const QString& pValor);
    void PesquisaContatosFordFacil() { dmFuncoesGeraisServer->PesquisaContatosFordFacil(); }
    int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda) {
        return dmFuncoesGeraisServer->BuscaFrequenciaFordFacil(pEmpresa, pRevenda);
    }
    int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda) {
        return dmFuncoesGeraisServer->BuscaFrequenciaAgendaFord(pEmpresa, pRevenda);
    }
    int BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda) {
        return dmFuncoesGeraisServer->BuscaFrequenciaPartnet(iPfTipo, iPfEmpresa, iPfRevenda);
    }

    // --- change log (dm_funcoes_gerais_log.cpp) ---
    // Writes the change log of one post ("I", "A") or delete ("E") of a maintained table: one header in
    // GER_LOG_CADASTROS and one item per changed data field in GER_LOG_CADASTROS_ITENS (an insert logs only its
    // first field with a value; OFI_ATENDIMENTO only its DEPARTAMENTO). Nothing is written, and no number
    // taken, when no field changed. A value longer than its column is cut and ends in "...". False after a
    // warning dialog when a statement failed or no number could be had; numbering errors propagate.
    // A password column (its name holds SENHA, PASSWORD, PASSWD or PWD) is logged as "***" when it holds a value.
    bool GravaLogAlteracao(dal::TDataSet* DataSet, const QString& sPfTabela, const QString& sPfChave,
                           const QString& sPfTipo);
    // The widths of the log's text columns, and a text cut to fit one (CabeNaColuna) as a quoted SQL literal.
    static constexpr int kLarguraNomeLog = 60, kLarguraValorLog = 400, kLarguraChaveLog = 200;
    static QString LiteralLog(const QString& texto, int largura);
    // The generic handlers: the table is the name of the data set's first aggregate and the key the fields
    // named after "CHAVE:" in its aggregates ("CHAVE:EMPRESA;CLIENTE"), values joined with "-". Before a post
    // (kind "I" or "A" by the state); a delete is read before it happens and logged ("E") after it.
    void GravaLogAlteracaoBeforePost(dal::TDataSet* DataSet);
    void GravaLogAlteracaoBeforeDelete(dal::TDataSet* DataSet);
    void GravaLogAlteracaoAfterDelete(dal::TDataSet* DataSet);

    // --- scheduled report filters (dm_funcoes_gerais_agenda.cpp) ---
    // Saves the values of the panel's controls into the GER_AGENDAMENTO row of Menu and Contador (PGravar), or
    // deletes the row.
    void GravaAgenda(QWidget* PForm, QWidget* PPai, bool PGravar, int Contador, int Menu, const QString& Botao);
    // Puts the saved values back into the panel's controls and the row's process into the session.
    void RestauraAgenda(QWidget* PForm, QWidget* PPai, int Contador, int Menu);
    // Moves the panel's dates on from the last run (DataAnt) to today by the period code.
    void AtualizaDatas(QWidget* PForm, QWidget* PPai, const QString& Tipo, rtl::TDateTime DataAnt);

    // --- user scope, key lists and record selection (dm_funcoes_gerais_escopo.cpp) ---
    // Lets the user tick rows of the query in the search form (titled TituloJanela; ListaTitulos "title|width"
    // per column, ";"-separated). Rows whose key is in SeleStList come ticked; on OK SeleStList becomes the keys
    // of the ticked rows (the CampoChave fields, ";"-separated, values joined by "<|>") in key order, and the
    // result is true. SeleStList is sorted in every case and otherwise kept. A width that is not a number
    // raises rtl::EConvertError; a failing query its database error. With fewer than two key fields a row is
    // found ticked by its column at SeleIndex.
    bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                            const QString& ListaTitulos, int SeleIndex, QStringList& SeleStList);
    bool SelecionaRegistros(const QString& SqlString, const QString& CampoChave, const QString& TituloJanela,
                            const QString& ListaTitulos, QStringList& SeleStList);
    int BuscaGrupo(int PUsuario);
    QString VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu,
                                   int iPfUsuario);
    bool BuscaMenuLiberado(int PMenu, int PUsuario);
    QString BuscaDescricaoFuncao(int pfFuncao);
    QString BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo, bool ExibirMsgErro);
    // The source arrives as a decimal number and goes to the server as its whole part.
    QString BuscaAtributoFonteFornecedora(double Fonte, const QString& Atributo, bool ExibirMsgErro);
    // The SQL select texts of the companies, dealers and brands the user may work on for the menu function: a
    // user that is not 0 and whose group is not 0 gets only the released ones.
    QString BuscaEmpresaUsuario(int PMenu, int PUsuario);
    QString BuscaRevendaUsuario(int PMenu, int PUsuario);
    QString BuscaMarcaUsuario(int PMenu, int PUsuario);
    QString BuscaEmpresaRevendaUsuario(int PMenu, int PUsuario);
    QString BuscaEmpresaRevendaUsuarioVendedorPadrao(int PMenu, int PUsuario);
    // PSelecao "N": the dealers of the brands of the list PMarca; else those of the one brand PMarca.
    QString BuscaRevendaMarcaUsuario(int PMenu, int PUsuario, const QString& PMarca, const QString& PSelecao);
    static QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                     const QString& PCampoRevenda, int Opcao, const QString& Separador);
    static QString SQLChaveComposta(const QString& PLista, const QString& PCampos, const QString& SeparadorCampos,
                                    const QString& SeparadorRegistros, const QString& PFormato);
    // A list of compound keys as records whose fields are joined by "<|>" (aspasSimples: each key quoted).
    static QStringList SeparaCamposChave(const QString& XStr, const QString& SeparadorRegistros, bool aspasSimples,
                                         const QString& SeparadorCampos);
    // The records joined by the record separator, "<|>" turned into the field separator (entreAspas: each
    // record quoted).
    static QString AgrupaCamposChave(const QStringList& XStrs, const QString& separadorRegistros, bool entreAspas,
                                     const QString& separadorCampos);
    // Field number Campo (from 1) of a delimited line, without its "." characters; empty past the last field.
    static QString BuscaValorCampo(const QString& LinhaArq, const QString& Separador, int Campo);
    // Warns and answers true when the text holds the forbidden characters.
    static bool ProcuraStringEmString(const QString& pCampo, const QString& pCaracter);

    // --- dealer look-ups and environment checks (dm_funcoes_gerais_revenda.cpp) ---
    bool UtilizaWebVeiculos(int pEmpresa, int pRevenda);
    bool UtilizaWebVeiculos(); // the session's company and dealer
    bool UsaPrecoMarkUp(int pEmpresa, int pRevenda);
    bool AutopartLiberado(int PEmpresa, int PRevenda, bool ExibirMensagem);
    QString RetornaUFCliente(int Empresa, int Revenda, int Cliente);
    bool RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque, QString& pConta);
    void VerificaTablespaces();
    // False, with the lines that explain it in sPfMensErro, when the transaction type has linked types and the
    // vehicle's last invoice is of none of them. A failing query raises rtl::EDatabaseError.
    bool VerificaTransacoesVinculadas(int iPfEmpresa, const QString& sPfVeiculo, const QString& sPfTransacao,
                                      QString& sPfMensErro);
    // The session dealer's transaction types that do not move stock, each quoted, joined by "," ('V01','V02').
    QString ObtemTransacoesNaoConsiderar();
    // The same, kept in sPvTransacoes_Fora and read again only when the company or dealer differs from the last
    // call's (EmpresaA, RevendaA).
    const QString& TransacoesFora(int pEmpresa, const QString& pRevenda);
    // True when no incoming invoice of the operation still waits for the tax authority; false when the query fails.
    bool NotasOrigemValidadasSefaz(int pfEmpresa, int pfRevenda, int pfOperacao);
    // On Oracle: every NLS_LANG of the Oracle keys of the registry that is not AMERICAN_AMERICA is shown and
    // rewritten (os::ERegistryException when it cannot be written).
    void VerificaNLSLang();

    // --- rental documents and outside credit check (dm_funcoes_gerais_locacao.cpp) ---
    int BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato);
    int BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato);
    void ConsisteMovimentosLocacoes();
    // The server's credit check with the waiting window shown (and the busy cursor) while it polls.
    bool VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                            int& pCodClienteFaturamento);
    // The waiting window of the credit check ("frmAguardeSAP"): borderless, centred on the screen, a lowered
    // panel of 330 x 80 ("pnlAguarde") with the text in teal, size 12.
    static std::unique_ptr<QWidget> JanelaAguardeSAP();

    // --- NF-e services (dm_funcoes_gerais_nfe.cpp) ---
    // Both outputs are emptied, then the server decides.
    bool VerificaServidoNFeZubo(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                                bool pEmissaoNfe, const QString& pTipoNota);
    // The event operations work out the local time-zone offset (and the event's receiving body) first. Their
    // reason and XML texts are 8-bit texts in the windows-1252 code page.
    bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                   const QString& pWebService, const QByteArray& MotivoEvento, double PNrRequisicao,
                   QString& pDescrStatus, QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento,
                   QByteArray& pXmlEnvioEvento);
    bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso,
                          const QByteArray& MotivoCC, double PNrRequisicao, QString& pDescrStatus,
                          QString& pProtocoloEvento, int& pStatus, QByteArray& pXmlEvento, QByteArray& pXmlEnvioEvento);
    bool CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                    const QString& pJustificativa, const QString& pWebService, const QString& pVersao,
                    double PNrRequisicao, QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                    QByteArray& pXmlCancel);
    bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                      double pNroFinal, QString& pStatus, QString& pMotivo, QString& pProtocolo) {
        return dmFuncoesGeraisServer->InutilizaNFE(pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal,
                                                   pStatus, pMotivo, pProtocolo);
    }
    bool InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                            double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente, const QString& pWsNfeInutilizacao,
                            const QString& pNfeTipoUtilizacao, const QString& pWsIntegracaoNfe, const QString& pCNPJ,
                            const QString& pNfeCertificado, const QString& pPathCertificado,
                            const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo,
                            QString& pProtocolo) {
        return dmFuncoesGeraisServer->InutilizaNFEServer(
            pAno, pModelo, pSerie, pJustificativa, pNroInicial, pNroFinal, pNfeCodigoUf, pNfeAmbiente,
            pWsNfeInutilizacao, pNfeTipoUtilizacao, pWsIntegracaoNfe, pCNPJ, pNfeCertificado, pPathCertificado,
            pPasswordCertificado, pStatus, pMotivo, pProtocolo);
    }
    // The processing date-time crosses as text and comes back as a date-time.
    void ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                     rtl::TDateTime& pDtHrProcessamento, int pRequisicao);
    bool DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, QString& pStatus, QString& pMotivo);

    // --- invoice item taxes (dm_funcoes_gerais_tributos.cpp) ---
    double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao,
                           double PValLiquidoItem_I, int pEmpresa, int pRevenda);
    // Computed here, as on the server.
    static void CalculaValorICMSRetido(const QString& PPara_ICMS_Retido, double Quantidade, double Valor_IPI,
                                       double Pct_Margem_Lucro, double Base_ICMS_Retido, double Valor_Total_Item,
                                       double Aliquota_ICMS, double Aliq_ICMS_Retido, double ICMS_Interestadual,
                                       double& BaseF_ICMS_Retido, double& Valor_ICMS_Retido,
                                       double& Valor_ICMS_Operacao_Propria, const QString& PSuframa,
                                       double ValorTotalItemICMSNormal, double PPctCargaTribMedia,
                                       bool PUtilizaSuframaNordeste, const QString& PSomaIPIICMSCalcST,
                                       double PctBaseICMSRetido);
    static void CalculaValorICMSRetidoOP(double quantidade, double Base_ICMS_Operacao_Propria, double Valor_Total_Item,
                                         double Pct_Margem_Lucro, double Aliquota_ICMS_Ret, double& Basef_ICMS_Retido,
                                         double& Valor_ICMS_Retido, double& Valor_ICMS_Operacao_Propria);
    bool EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao, int pCodigo_tribut,
                          int pCodCliente);
    QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerieNota,
                        const QString& PTipoTransacao);
    QString RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                          const QString& PCFOP, const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI,
                          const QString& PPosicaoFiscal, const QString& PComSemBaseIPI);
    QString RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                                const QString& PCFOP, const QString& PPessoaFisicaJurica,
                                const QString& PComSemValorPisCofins, const QString& PPosicaoFiscal,
                                QString& sPfNatOperacaoCred, const QString& PComSemBasePisCofins);
    double BuscaAliquotaIR(int PCliente, const QString& PTipo);
    // Sends the header's packet.
    void TotalizaNF(dal::TClientDataSet* cdsCapa);
    // Shares the invoice's freight, insurance, packing and charges (FAT_DADO_ADICIONAL of the contact and
    // origin) over the lines of the data source by weight ("L": line total, else quantity by unit price, less
    // the discount), then puts what the rounding left on a line, so the lines add up to the invoice's values.
    // "QL" takes the base from the lines and scales the values to it when it is below PTotalPecas. Company and
    // dealer must read as whole numbers and the lines must have every column used (nothing changes otherwise).
    void RateioDadosAdicionais(TDataSource* dtsTabelaRateio, int PContato, const QString& POrigem,
                               const QString& PEmpresa, const QString& PRevenda, double PTotalPecas,
                               const QString& QuantidadeQTde);

    // --- prices, margins and sellers (forwarders, dm_funcoes_gerais_tributos.cpp) ---
    double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                const QString& pTipoTransacao, const QString& pUF, const QString& PNCM);
    double RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem);
    bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, bool bPfAgenda);
    double DescontoLoteEconomico(int cod_item, int num_lote);
    bool ExisteVendedorTipo(int Empresa, int Revenda, int NotaFiscal, const QString& Serie,
                            const QString& TipoTransacao, int Contador, const QString& TipoVendedor, int Vendedor);
    bool ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                                const QString& Serie, const QString& TipoTransacao, int Contador, int Vendedor,
                                const QString& TipoVendedor, int NovoVendedor);

    // --- picked parts turned into document lines (forwarders, dm_funcoes_gerais_tributos.cpp) ---
    void InsereSelecao(dal::TDataPacket& pcdsSelecao, const dal::TDataPacket& pcdsSelecionado,
                       const QString& Para_ICMS_Retido, const QString& TipoTransacao, bool pEnquadradoSimples,
                       int CEmpresa, int CRevenda, const QString& pValorizacao, const QString& SubTipoTransacao,
                       const QString& pIpiVendaTransacao, const QString& Categoria_Pecas_ST,
                       const QString& CalculaICMRetVendaDE, const QString& pUFCliente, const QString& pFisjur,
                       const QString& pSuframa, const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp,
                       bool pCalculaIPIValorizacao, double ICMS_InterEstadual, double pPctCargaTribMedia,
                       const QString& pCampoOrdem, const QString& pCampoCodigo, const QString& pCampoQuantidade,
                       const QString& pCampoPreco, const QString& pCampoDesconto, const QString& pCampoPreco4Casas,
                       const QString& pCampoPerDesconto);
    void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto,
                      double pctdesconto, dal::TDataPacket& pcdsSelecao, const QString& Para_ICMS_Retido,
                      const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda,
                      const QString& pValorizacao, const QString& SubTipoTransacao, const QString& pIpiVendaTransacao,
                      const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE,
                      const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa,
                      const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao,
                      double ICMS_InterEstadual, double pPctCargaTribMedia, const QString& pOrdemCompraCliente,
                      const QString& pCodItemPedidoCompra);

    // --- report SQL builders (dm_funcoes_gerais_relatorios_veiculos.cpp, ..._pecas.cpp) ---
    // They return statement texts for the caller to run; the values, lists and SQL pieces go in as given. The
    // vehicle builders leave their fragments in the sPv... fields below (MontaSQLQtdVeicTerceiros reuses them).
    QString MontaSQL(int iPfEmpresa, int iPfRevenda, int iPfSelecao, int iPfTipoVeiculo, bool bPfSituacaoPagar,
                     bool bPfIdentificacao, bool bPfDatasPassadas, rtl::TDateTime tPfDataInventario,
                     const QString& sPfTipoTransacao, const QString& sPfSituacoes, const QString& sPfCategoriaVeiculo,
                     const QString& sPfModelos, bool bPfOrdenar, bool bPfSituacaoPagarReferencia,
                     bool bPfConsideraDespesas);
    QString MontaSQLQtdVeicTerceiros(int PEmpresa, const QString& PRevenda, const QString& PTransaPoderTerceiros,
                                     const QString& PDataInvVeiculo, const QString& PDataIniTerc,
                                     const QString& PDataFimTerc, const QString& PSQLValCustoContabil,
                                     const QString& PIndicaPropriedade);
    // Value expressions over the caller's sale-proposal and vehicle aliases.
    static QString MontaSQLValorCustoHistorico(const QString& vcr_proposta, const QString& vcr_veiculo);
    static QString MontaSQLValorCustoPresente(const QString& vcr_proposta, const QString& vcr_veiculo);
    static QString MontaSQLValorLucroBruto(const QString& vcr_proposta, const QString& vcr_veiculo);
    static QString MontaSQLValorLucroGerencial(const QString& vcr_proposta, const QString& vcr_veiculo);
    static QString MontaSQLValorPresenteVenda(const QString& vcr_proposta, const QString& vcr_veiculo);
    // The only database access: the stock-neutral transactions, through TransacoesFora.
    QString MontaSQLQtdPecasTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque,
                                      const QString& pDataInicial, const QString& pDataFinal, const QString& PGrupos,
                                      const QString& PMarcas, const QString& PTabela, const QString& PAnoeMesTabela,
                                      int PAno, int PMes);
    static QString MontaSQLQtdPecasPertenceTerceiros(int pEmpresa, const QString& pRevenda, int pItemEstoque,
                                                     const QString& pDataInicial, const QString& pDataFinal,
                                                     const QString& pMostrarPT, const QString& PGrupos,
                                                     const QString& PMarcas);

    // --- report export tools (dm_funcoes_gerais_exportacao.cpp) ---
    // Recreates cdsCamposArquivo empty and open (ORDEM, the primary unique index, and CAMPO).
    void CriaDatasetCamposArquivo();
    // Lets the user tick the fields of the data set to export (a field whose ConstraintErrorMessage is
    // "NAO MOSTRA" or whose name begins with "QUEBRA" is never offered; the previous choice comes ticked) and
    // keeps the choice, 'A','B', in CamposTabelaMaster or CamposTabelaDetalhe: empty when nothing was ticked,
    // "Cancelou" unless OK. cdsCamposArquivo is left closed, so each choice needs CriaDatasetCamposArquivo first.
    void SelecionaCamposArquivo(dal::TDataSet* dtsTabela, bool TabelaMaster, const QString& NomeTabela);
    // The ";" text file of the chosen fields of a report data set (windows-1252, CR LF, every value followed by
    // ";", the ";" and line breaks inside a value dropped): a header line, then one line per row. The file is
    // named as the standard (export folder, processing date without "/", user, ".txt"), asked for when the
    // export folder is empty; an empty name warns and writes nothing.
    // With a detail: a second header line and, after each master row, the detail rows the loader leaves.
    void GeraTextoRelatorios(dal::TDataSet* dtsTabelaMaster, bool TabelaDetalhe, dal::TDataSet* dtsTabelaDetalhe,
                             std::function<void()> FuncaoCarregaTabelaDetalhe);
    // The file CaminhoeNomeArquivo when it is set; a file that cannot be written shows [Erro 2633] and aborts
    // silently (rtl::EAbort).
    void GeraTextoRelatorios(dal::TDataSet* dtsTabelaMaster, bool TabelaDetalhe);
    // PedeNomeArquivo always asks for the file.
    void GeraTextoRelatorios(dal::TDataSet* dtsTabelaMaster, bool TabelaDetalhe, bool PedeNomeArquivo);
    // Recreates cdsPlanilhaExcel empty and open, ordered by its unique index "CHAVE" (worksheet and cell).
    void CriaDatasetPlanilhaExcel();
    // One cell; a second one for the same worksheet and cell raises the key violation and is not added.
    void GravaDatasetPlanilhaExcel(const QString& PWorkSheet, const QString& PCelula, const QString& PValor,
                                   const QString& PAlinhamento, int PCor, bool PNegrito, const QString& PNomeFonte,
                                   int PTamanhoFonte, int PCorFonte, bool PBorda, bool PMerge,
                                   const QString& PVersaoPlanilha);
    // Recreates cdsParametrosRel with a row (caption, value) per labelled control of the container (the
    // caption is the control's "HelpKeyword" property), containers walked in place; each row goes before
    // the one added before it.
    void ExportaFiltro(QWidget* PForm, QWidget* PPai);

    // --- grid spreadsheet and printing (dm_funcoes_gerais_impressao.cpp) ---
    // The grid's active view as a workbook (pArquivo with the extension ".xlsx"), opened with the desktop's
    // program when it was written, pAbreAuto is set and the session user holds function 269.
    void ExportaGridExcel(const QString& pArquivo, TcxDBGridZubo* pView, bool pAbreAuto);
    // The standard page of a printed report: top margin 25000 (28000 with a fourth filter line, 31000 with a
    // fifth), company, dealer and filter lines on the left, the title centred on the third line from the
    // bottom, the page and the date on the right, the user in the footer.
    static void PadraoRelatorio(TdxGridReportLink* pLink, const QString& pTitulo, const QString& pUsuario,
                                const QString& pEmpresa, const QString& pRevenda, const QString& pFiltro1,
                                const QString& pFiltro2, const QString& pFiltro3, const QString& pFiltro4,
                                const QString& pFiltro5);
    // The standard page, the preview (a chart level printed at its size), then fit to page.
    static void ImprimeGridGrafico(TdxGridReportLink* pLink, TcxGridLevel* pLevelChart, const QString& pTitulo,
                                   const QString& pUsuario, const QString& pEmpresa, const QString& pRevenda,
                                   const QString& pFiltro1, const QString& pFiltro2, const QString& pFiltro3,
                                   const QString& pFiltro4, const QString& pFiltro5);

    // --- grid layouts and grid appearance (dm_funcoes_gerais_grades.cpp) ---
    void GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxCustomGridView* pView, int iLcPContador,
                         const QString& sLcPDesConfiguracao) {
        dmFuncoesGeraisServer->GravaPadraoGrid(pUsuario, pUnit, pView, iLcPContador, sLcPDesConfiguracao);
    }
    void RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxCustomGridView* pView, int pContador) {
        dmFuncoesGeraisServer->RestauraPadraoGrid(pUsuario, pUnit, pView, pContador);
    }
    bool PlublicaConsultaCxGrid(QListWidget* LstUsuarios, const QString& pFormulario, int PConsultaSalvar) {
        return dmFuncoesGeraisServer->PlublicaConsultaCxGrid(LstUsuarios, pFormulario, PConsultaSalvar);
    }
    // The field of the last column in column order that is sorted, with "A" or "D" and IndiceDefault set;
    // nothing is assigned (and the result is empty) when no column is sorted.
    static QString RetornarIndiceCxGridZubo(QString& AscDesc, bool& IndiceDefault, TcxGridDBTableView* Grade);
    // "spdExpande" expands every row of the view, "spdAgrupa" collapses them; other buttons do nothing.
    static void AgrupaExpandeGrid(QObject* pBotao, TcxGridDBTableView* pView);
    // The font colour of a days-in-stock cell, by the value of column pColuna of its record.
    static void CorDiasEstoque(int pColuna, const TcxGridTableDataCellViewInfo& pAViewInfo, TcxCanvas& pACanvas);
    // Shows the chart's level and its series of a kind: 0 value, 1 quantity, 2 percentage, 3 every series.
    static void ConfiguraGrafico(TcxGridLevel* pLevel, int pItem);
    // Series pContador is shown when its name holds pTipo, hidden otherwise.
    static void TipoGrafico(const QString& pTipo, int pContador, TcxGridDBChartView* pView);
    // Shows the panel in a modal dialog of its own, centred on the screen, and gives it back afterwards.
    static void AbreFormLegenda(const QString& pCaption, QWidget* pPanel);
    // Lists the menu functions (numbers joined by commas; anything else raises rtl::EConvertError naming it)
    // in a modal dialog.
    void MostraGrigFuncoes(const QString& pfFuncoes, const QString& pfCaption);
    // Writes the unchecked value into the field of every grayed data-aware check box of the form whose data
    // set is being edited or inserted.
    static void AjustaCampoIndeterminado(QWidget* PForm);

    // --- viewers (dm_funcoes_gerais_visualizadores.cpp) ---
    // Reads the session dealer's picture folders, separator and extensions into the fields below (kept as they
    // were when the dealer has no row); false after a notice when any of the four is empty.
    bool BuscaParametrosImagem();
    // Opens every picture of the customer's document and sequence that exists, one per extension (the first
    // 12); true when one was opened, and true also when the picture parameters are incomplete.
    bool VisualizaImagemCliente(int PCliente, int PSequencia);
    // Opens the vehicle's folder under the attachments root of VEI_PARAMETRO, offering to create it. A chassis
    // holding a path separator or ".." is refused with a message; nothing is created or opened.
    void AbrePastaAnexos(int pfEmpresa, int pfRevenda, const QString& pfChassi);
    // Starts the browser with the link as its one argument and waits for it (at most an hour); true when it
    // started.
    static bool VisualizaLink(const QString& PNavegador, const QString& PLink);

    // --- fiscal printer control (dm_funcoes_gerais_ecf.cpp) ---
    // Forwarders of the server's fiscal printer services (the date of the last reduction read back).
    bool ImpressoraFiscalOK(const QString& PCaixa);
    void AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF, double PGrandeTotal);
    void RetornaDadosUltimaRedZBrisar(const QString& Pimpressora, rtl::TDateTime& PDataReducao,
                                      QString& PUltimaContadorReducaoZ, QString& PUltimaContadorCOO,
                                      QString& PUltimaContadorCRO, QString& PUltimaVendaBruta);
    bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                  const QString& PConteudo, const QString& PSerieOuValor, const QString& PImpressora);
    // The MD5 code registered for the session dealer's state (GER_DADOS_PAF_ECF), empty without one.
    QString RetornaCodigoMD5();

    // --- DANFE files and invoice pictures (dm_funcoes_gerais_danfe.cpp) ---
    // The dealer's DANFE settings from the server; the road is tiBrisar (0) or tiSivorn (1), any other answer
    // leaves it as it was.
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe,
                          nfe::TTipoIntegracaoNFe& pTipoIntegracaoNFe, QString& pLogotipo, QString& pMarcaDagua,
                          bool PUtiliza4DecimaisPecas);
    // Copies the DANFE file into the invoice-image folder as <customer><sep><invoice><sep><series><sep>Danfe
    // <extension> (sPbNomeArquivo), replacing an older file only once the copy is whole. False when the folder
    // is not set (after the notice), the source is missing, the copy fails, or the invoice or series hold a
    // path separator or "..".
    bool GravaArquivoDanfe(const QString& PArquivoOrigem, int PCliente, const QString& Pnota, const QString& PSerie);
    // Opens a file of the invoice-image folder; true at once for an empty name, false when it is missing or the
    // name holds a path separator or "..".
    bool VisualizaArquivoDanfe(const QString& PNomeArquivo);
    // Opens every picture of the invoice, one per configured extension (the first 12); true when one was
    // opened, and true also when the picture parameters are incomplete.
    bool VisualizaNota(int PCliente, const QString& Pnota, const QString& PSerie);

    // --- automatic e-mails (dm_funcoes_gerais_emails.cpp): forwarders, dates sent as text ---
    void EnviaEmails(const QString& Anexo, const QString& Padrao);
    void EnviaEmailsNFSe(const QStringList& pMensagem);
    void EnviaEmailsLocacao(const QString& Anexo, int Recibo, rtl::TDateTime DataEmissao, QString& Retorno,
                            const QString& NumeroNota, const QString& SerieNota, const QString& NomeCliente);
    void EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa, const QString& prevenda,
                         const QString& PNrotitulo, const QString& pnroduplicata, double pvalor,
                         rtl::TDateTime pdatapagto);
    bool EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                                   const QString& pDestinatarios);
    void PreparaEmailTitulosReceber(const dal::TDataPacket& pcdsPvAux);

    int EmpresaA = -1;
    QString RevendaA = QStringLiteral("-1");
    QString sPvTransacoes_Fora;
    QString Config; // the control-values text of a scheduled report
    QString dir_imagem_cliente, dir_imagem_nota_fiscal, separador, terminacao, Cliente, sPbNomeArquivo;
    QString sPvOrdem, sPvDtaEntr, sPvDtaEntrSai, sPvTipo, sPvTipo1, sPvDados, sPvSQLValCustoContabilGoupBy,
        sPbSQLValCustoContabil;
    QString CamposTabelaMaster, CamposTabelaDetalhe, CaminhoeNomeArquivo;
    std::function<void()> vGetFuncaoCarregaTabelaDetalhe;

    cnx::TdmConexao* Conexao() const { return conexao_; }

private:
    bool UsuarioRestrito(int PUsuario);
    // The rows of a query through the connection module (its error text raised as EDatabaseError).
    std::unique_ptr<dal::TClientDataSet> Consulta(const QString& sql);

    struct TCampoLog {
        QString Campo, Anterior, Atual;
    };
    // A delete read before it happens, logged after it.
    struct TExclusaoPendente {
        QPointer<dal::TDataSet> Origem;
        QString Tabela, Chave;
        QList<TCampoLog> Campos;
    };
    void DataModuleCreate();
    // The text export behind the three variants.
    enum class TVarianteTexto { MestreDetalhe, ArquivoChamador, PedeArquivo };
    void EscreveTextoRelatorio(TVarianteTexto variante, dal::TDataSet* mestre, bool comDetalhe, dal::TDataSet* detalhe,
                               bool pedeNome);
    void AdicionaParametroRel(const QString& nome, const QString& valor);
    void ExportaFiltroDe(QWidget* PPai);
    // The fields to log of the current record (or of a deleted record's values, when given).
    static QList<TCampoLog> CamposAlterados(dal::TDataSet* DataSet, const QString& tabela, const QString& tipo,
                                            const QVariantList* excluido = nullptr);
    bool EscreveLog(const QList<TCampoLog>& campos, const QString& tabela, const QString& chave, const QString& tipo);
    // The table and key a data set declares (key values from the current record, or from a deleted record's
    // values); false when it declares no table. A key field the data set lacks raises EDatabaseError.
    static bool TabelaEChave(dal::TDataSet* DataSet, QString& tabela, QString& chave,
                             const QVariantList* excluido = nullptr);
    // The local time-zone offset of the session's dealer: its FUSO_HORARIO, else the system's bias.
    int FusoLocal();
    // The system time zone's bias in minutes west of UTC.
    static void LeFusoHorarioRegistro(int& Fuso);
    // The first row of the query on sdsAux2, by column (empty without a row).
    QHash<QString, QString> LinhaSdsAux2(const QString& sql);
    // The event receiving body of the session's state.
    QString OrgaoRecepcaoEstado();
    // The customer's 14-digit identification (CPF or CNPJ) into Cliente; left as it was without the customer.
    void LeIdentificacaoCliente(int PCliente);
    // The session dealer's invoice-image folder and separator; false after the notice when there is no folder.
    bool LePastaNotas();
    // Opens every existing file of the name with each configured extension (the first 12); true when one was.
    bool AbreImagens(const QString& nomeSemExtensao);
    // The notice of incomplete picture parameters (information, OK).
    static void AvisaParametrosImagem();
    // Opens cdsAux on the GER_AGENDAMENTO row of the menu and counter with the given columns.
    void AbreAgenda(const QString& colunas, int Menu, int Contador);
    void FechaAgenda();

    QPointer<cnx::TdmConexao> conexao_;
    QPointer<TdmGeral> geral_;
    QHash<const dal::TDataSet*, TExclusaoPendente> exclusoes_;
};

// The one general-functions client module of the program (null until the main window creates it).
extern TdmFuncoesGerais* dmFuncoesGerais;
