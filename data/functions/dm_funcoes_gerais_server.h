#pragma once

// The server half of the general-functions module pair. It follows the server-module frame under its own
// policy row (parameter values written into every text on SQL Server, dealer 1 before each open, the
// general-functions module library started and ended with the module): the frame gives creation, the
// before-open rewrite, CriadmServer, FechaSds and the end of the library. This module adds its data sets,
// the DML runner, the version report and the services of its sections (one source file each).

#include <QString>
#include <memory>

#include "data/functions/zq_funcoes_gerais01_api.h"
#include "data/general/module_libraries.h"
#include "data/general/server_module_frame.h"
#include "platform/smtp/mensagem_email.h"

// The general-functions module library with the functions this module calls. Its life-cycle functions are
// bound when it is loaded (the program does not start without them); the others at their first call.
struct TZqFuncoesGerais01 {
    std::shared_ptr<const TModuleLibrary> Biblioteca;
    os::LazyFunction<zqfuncoesgerais01::VerificaVersaoFn> VerificaVersao;
    os::LazyFunction<zqfuncoesgerais01::BuscaFrequenciaSMSFn> BuscaFrequenciaSMS;
    os::LazyFunction<zqfuncoesgerais01::EnviaSMSFn> EnviaSMS;
    os::LazyFunction<zqfuncoesgerais01::EnviaSMSProvidenciaFn> EnviaSMSProvidencia;
    os::LazyFunction<zqfuncoesgerais01::AtualizaVMotorsFn> AtualizaVMotors;
};
// Loads the library (os::ELibraryError naming the file or a missing life-cycle function).
TZqFuncoesGerais01 ZqFuncoesGerais01();

class TdmGeralServer;
class TcxCustomGridView;
class QListWidget;
namespace os {
class DynamicLibrary;
}
class TSqlPeriodicos;

class TdmFuncoesGeraisServer : public TServerModule {
    Q_OBJECT
public:
    // Loads the module library and runs the frame's creation steps over the module's data sets.
    TdmFuncoesGeraisServer(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmFuncoesGeraisServer() override;

    // The SQL data sets of the module (providers "dsp" + the rest of the name where they have one).
    static const QList<TServerDataSet>& DataSets();

    dal::TSQLDataSet* sdsAux = nullptr;
    dal::TSQLDataSet* sdsExecutaDML = nullptr;
    dal::TClientDataSet* cdsFordFacil = nullptr; // inside the module, on dspFordFacil

    // --- frame services of this module ---
    // Runs one statement exactly as given on the connection; false with the message in sPvMensagemErro.
    bool ExecutaDML(dal::TSQLConnection* tConexao, const QString& sPfComando);
    // Hands the session and the connection to the library, then reports the program and its build stamp.
    // A failure of the library reaches the caller.
    void VerificaVersao(const QString& pPrograma, const QString& pVersao);
    // Keeps whether the session's dealer prices parts with four decimals (GER_REVENDA.USAR_4DECIMAIS_PECAS "S").
    void PovoaUsa4CasasDecimais();

    // --- working-day calendar (dm_funcoes_gerais_server_calendario.cpp) ---
    // The day Q working (or calendar) days after the reference date, as a date text. The reference date is
    // read with the default settings (EConvertError otherwise); a calendar without enough days after it
    // raises rtl::Exception naming the company, the dealer and the date.
    QString ProximoDiaUtil(int iLcEmpresa, int iLcRevenda, int iLcQtdDias, const QString& pParamDataReferencia,
                           bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcDiasCorridos);
    // Whether the date is a half working day ("1" or "2") of the session's company and dealer.
    bool DiaMeioExpediente(const QString& dLcParamDataReferencia);

    // --- user scope and attribute look-ups (dm_funcoes_gerais_server_escopo.cpp) ---
    // The user's group (GER_USUARIO.GRUPO), 0 without a row.
    int BuscaGrupo(int PUsuario);
    // The part of a list that the user's released menu rows allow: mode "ER" items "company.dealer", "E"
    // companies, "R" dealers of the session's company. A user of group 0 (or user 0) gets the list unchanged;
    // items that are not numbers are left out.
    QString VerificaEmpresaRevenda(const QString& sPfCampo, const QString& sPfEmpresaRevenda, int iPfMenu,
                                   int iPfUsuario);
    // Whether the menu function is released to the user in the session's company and dealer.
    bool BuscaMenuLiberado(int PMenu, int PUsuario);
    // The function's description, or "FUNÇÃO NÃO ENCONTRADA".
    QString BuscaDescricaoFuncao(int pfFuncao);
    // A column of the transaction type (of the supplier source) as text; empty without a row, and empty after an
    // error (an attribute that is no column of the table included), told through the callback when asked.
    QString BuscaAtributoTransacao(const QString& Transacao, const QString& Atributo, TDBXCallback* cbPfMensagem,
                                   bool ExibirMsgErro);
    QString BuscaAtributoFonteFornecedora(int Fonte, const QString& Atributo, TDBXCallback* cbPfMensagem,
                                          bool ExibirMsgErro);
    // The condition over a "company.dealer" list (items ended by Separador): Opcao 0 one term per pair joined
    // by " or ", 1 "<company field> in (<companies>)", other values the companies joined by ",". Items whose
    // pieces are not whole numbers are left out. The client's copy is this one.
    static QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                     const QString& PCampoRevenda, int Opcao, const QString& Separador);

    // --- dealer look-ups and environment checks (dm_funcoes_gerais_server_revenda.cpp) ---
    bool UtilizaWebVeiculos(int pEmpresa, int pRevenda);
    bool UsaPrecoMarkUp(int pEmpresa, int pRevenda);
    // -1 stands for the session's company or dealer; false (and the warning, when asked) without "S".
    bool AutopartLiberado(TDBXCallback* cbPfMensagem, int PEmpresa, int PRevenda, bool ExibirMensagem);
    // The customer's state by its mailing address, else the dealer's; empty when either has no row.
    QString RetornaUFCliente(int Empresa, int Revenda, int Cliente);
    // Bank, agency, cheque number and account read from a cheque's CMC-7 line by position; false (outputs 0 and
    // empty) for a line too short or with a piece that is not a number.
    bool RetornaCMC7Dividido(const QString& pCMC7, int& pBanco, int& pAgencia, int& pNroCheque, QString& pConta);
    // Warns through the callback when a tablespace or the whole database runs short of free space.
    void VerificaTablespaces(TDBXCallback* cbPfMensagem);
    // The shortened address from the ZqCompacta library (loaded at the first call; os::ELibraryError naming
    // the file when it is missing).
    QString EncurtarUrl(const QString& Url);

    // --- rental documents and outside credit check (dm_funcoes_gerais_server_locacao.cpp) ---
    // The dealer's form model of a rental invoice (of its bank slip); 0 when none, and on any error.
    int BuscaFormularioNotaLocacao(const QString& PTransacao, int PContato);
    int BuscaFormularioBloquetoLocacao(const QString& PTransacao, int PContato);
    // Leaves the report of rental invoices whose billed movements do not sum to their total as an internal
    // message to user 0, replacing the earlier one all or nothing. Query errors reach the caller.
    void ConsisteMovimentosLocacoes(TDBXCallback* cbPfMensagem);
    // The customer's credit from the outside ERP: queues the command (committed before the first poll), polls
    // every 500 ms for up to the dealer's waiting time and reads the answer. False with the limit at -1 when
    // the ERP did not answer.
    bool VerificaClienteSAP(int pCliente, double& pVlrLimite, double& pVlrUtilizado, double& pVlrDisponivel,
                            int& pCodClienteFaturamento);

    // --- invoice item taxes (dm_funcoes_gerais_server_tributos.cpp) ---
    // The ICMS of a part line (plus PIS and COFINS where the dealer has the SUFRAMA north-east benefit); 0 when
    // the tax code or the fiscal operation does not tax it, and 0 with warning 2081 when no fiscal operation
    // applies. A company or dealer of -1 is the session's.
    double CalculaICMSItem(int PCodigoItem, int PCodigoCliente, const QString& PCodigoTransacao,
                           double PValLiquidoItem_I, TDBXCallback* cbPfMensagem, int pEmpresa, int pRevenda);
    // The retained ICMS of a line (the dealer's state from the session) and its own-operation variant: computed
    // where they are called, on either side of the pair.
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
    // Whether the tax code has an IPI classification for the customer (a row for customer 0 or less: any).
    bool EnquadramentoIPI(int pEmpresa, int pRevenda, const QString& pTipoTransacao, int pCodigo_tribut,
                          int pCodCliente);
    // The invoice's origin letter: "A" linked from the brand's repurchase or parts-order table, "L" with free
    // description lines, else the contact's origin ("O", "P", "V"; "E" resolved by the lines), "P" otherwise.
    QString BuscaOrigem(int PEmpresa, int PRevenda, int PNumeroNota, int PContador, const QString& PSerieNota,
                        const QString& PTipoTransacao);
    // The IPI (PIS/COFINS) tax situation of the situation, two characters; empty without a row. Company,
    // dealer, CFOP and fiscal position must read as whole numbers (rtl::EConvertError naming the value).
    QString RetornaCSTIPI(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                          const QString& PCFOP, const QString& PPessoaFisicaJurica, const QString& PComSemValorIPI,
                          const QString& PPosicaoFiscal, const QString& PComSemBaseIPI);
    QString RetornaCSTPisCofins(const QString& PEmpresa, const QString& PRevenda, const QString& PTipoTransacao,
                                const QString& PCFOP, const QString& PPessoaFisicaJurica,
                                const QString& PComSemValorPisCofins, const QString& PPosicaoFiscal,
                                QString& sPfNatOperacaoCred, const QString& PComSemBasePisCofins);
    // The IR withholding percentage of the customer for the kind of goods (first letter of PTipo).
    double BuscaAliquotaIR(int PCliente, const QString& PTipo);
    // Writes the header's tax totals from its lines (counter 0 only).
    void TotalizaNF(const dal::TDataPacket& cdsPCapa);

    // --- prices, margins and sellers (dm_funcoes_gerais_server_precos.cpp) ---
    // The profit margin of the retained ICMS: the CFOP cross-reference of the customer's state and category,
    // replaced by a positive margin of the NCM cross-reference (or, without a row there, of the NCM table).
    // An NCM that is not a whole number raises rtl::EConvertError naming it. 0 when none.
    double BuscaPercMargemLucro(int pEmpresa, int pRevenda, int pCliente, int PCodTributacao,
                                const QString& pTipoTransacao, const QString& pUF, const QString& PNCM);
    // The item's price by valuation ("G" warranty, "M"/"R" cost, else public or mark-up); 0 without the item.
    double RetornaPrecoPublico(const QString& pValorizacao, bool pUsaPrecoMarkUp, int CodItem);
    // Keeps the item's public price of the processing date (one row per date). False on failure, told
    // through the callback unless bPfAgenda.
    bool GravaPrecoHistorico(int pEmpresa, int pItemEstoque, double pPreco, TDBXCallback* cbPfMensagem,
                             bool bPfAgenda);
    // The discount step (1 to 5) of the item's economic batch; 0 for any other step or without a batch.
    double DescontoLoteEconomico(int cod_item, int num_lote);
    // Whether the invoice has a seller of the kind ("A" aggregated, "N" normal or none), the given one or any (-1).
    bool ExisteVendedorTipo(int Empresa, int Revenda, double NotaFiscal, const QString& Serie,
                            const QString& TipoTransacao, int Contador, const QString& TipoVendedor, int Vendedor);
    // Inserts, replaces or deletes a seller of the invoice ("INSERT", "UPDATE", "DELETE", any case): the first
    // seller is normal, later ones aggregated; every failure (messages 2353, 2354 included) answers false.
    bool ManutencaoVendedorNota(const QString& TipoOperacao, int Empresa, int Revenda, double NotaFiscal,
                                const QString& Serie, const QString& TipoTransacao, int Contador, int Vendedor,
                                const QString& TipoVendedor, TDBXCallback* cbPfMensagem, int NovoVendedor);

    // --- picked parts turned into document lines (dm_funcoes_gerais_server_selecao.cpp) ---
    // One complete line (description, location, available quantity, price, discount, IPI, retained ICMS) per
    // picked row, appended to the document packet, which is replaced only when every row went in: a missing
    // column, an unknown item, a discount on quantity 0 or a database error raises and leaves it as it was.
    // The column-name parameters name the picked rows' order, code, quantity, price, discount (of the whole
    // row), 4-decimal price and discount percentage; from the discount on they may be left empty.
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
    // The same for one part given by its values (desconto per unit); the purchase order and its item are
    // written when given.
    void InsereUmItem(int Ordem, int itemestoque, double quantidade, double valor, double desconto,
                      double pctdesconto, dal::TDataPacket& pcdsSelecao, const QString& Para_ICMS_Retido,
                      const QString& TipoTransacao, bool pEnquadradoSimples, int CEmpresa, int CRevenda,
                      const QString& pValorizacao, const QString& SubTipoTransacao, const QString& pIpiVendaTransacao,
                      const QString& Categoria_Pecas_ST, const QString& CalculaICMRetVendaDE,
                      const QString& pUFCliente, const QString& pFisjur, const QString& pSuframa,
                      const QString& pSomaIPIICMSCalcST, bool pUsaPrecoMarkUp, bool pCalculaIPIValorizacao,
                      double ICMS_InterEstadual, double pPctCargaTribMedia, const QString& pOrdemCompraCliente,
                      const QString& pCodItemPedidoCompra);
    struct TSelecao;      // the tax and pricing parameters of one insert call and what it has read once
    struct TLinhaSelecao; // one picked part: order, item, quantity, unit price and discount, percentage

    // The general server module (numbering, its work data set); set by the client module.
    TdmGeralServer* dmGeralServer = nullptr;

    // --- grid layouts and published queries (dm_funcoes_gerais_server_grades.cpp) ---
    // Replaces the user's layout of the view (unit and view name in upper case, the counter) with the view's
    // stored layout, all or nothing; a blank description is stored as "CONFIGURAÇÃO PADRÃO", in upper case.
    // Database errors reach the caller.
    void GravaPadraoGrid(int pUsuario, const QString& pUnit, TcxCustomGridView* pView, int iLcPContador,
                         const QString& sLcPDesConfiguracao);
    // Restores the view from that stored layout; without one the view is left as it is.
    void RestauraPadraoGrid(int pUsuario, const QString& pUnit, TcxCustomGridView* pView, int pContador);
    // Copies the session user's saved query PConsultaSalvar of the form to every checked login of the list,
    // each as the target's next configuration, in one transaction; false (everything rolled back, nothing
    // shown) on any error. A login not in GER_USUARIO gives user 0.
    bool PlublicaConsultaCxGrid(QListWidget* LstUsuarios, const QString& pFormulario, int PConsultaSalvar);

    // --- NF-e service status and settings (dm_funcoes_gerais_server_nfe.cpp) ---
    // Copies the dealer's NF-e settings and its state's service addresses (production or homologation) into
    // the session, then tells whether an NF-e can be sent now: the NFC-e middleware (pTipoNota "NFCe"), the
    // internet, and with pEmissaoNfe the normal authority, the virtual contingency authority or a DPEC address.
    // The outputs are written only where an answer is decided. A database error, or a stored certificate
    // password that is not a valid ciphertext, raises before anything is sent.
    bool VerificaServidoNFeZubo(int pEmpresa, int pRevenda, QString& PDescrStatusNFE, QString& PStatusNFE,
                                bool pEmissaoNfe, const QString& pTipoNota);
    // The authority's state of one invoice; the outputs are filled whatever the module answered (the date-time
    // as text). pRequisicao and the callback are accepted and not used.
    void ConsultaNfe(const QString& pChaveNFe, QString& pStatus, QString& pMotivo, QString& pProtoco,
                     QString& pDtHrProcessamento, TDBXCallback* cbPfMensagem, int pRequisicao);

    // --- NF-e events and number voiding (dm_funcoes_gerais_server_nfe_eventos.cpp) ---
    // Each answers what the bridge's Executa answered (false only for a module failure, status "9..."); pStatus
    // is the answer's status as a number (99 when it is not one). A registered event ("135") leaves the
    // authority's answer in PathNfeEmitida, named after the access key. pWebService and pVersao are not used.
    bool EventoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pTipoEvento, const QString& pChaveAcesso,
                   const QString& pWebService, const QString& MotivoEvento, double PNrRequisicao, QString& pDescrStatus,
                   QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                   int pFusoLocal, const QString& POrgao);
    bool CartaCorrecaoNFe(int pEmpresa, int pRevenda, int pSequencia, const QString& pChaveAcesso,
                          const QString& MotivoCC, double PNrRequisicao, QString& pDescrStatus,
                          QString& pProtocoloEvento, int& pStatus, QString& pXmlEvento, QString& pXmlEnvioEvento,
                          int pFusoLocal, const QString& POrgao);
    // A body code that is not a number raises rtl::EConvertError, after the session's event and cancellation
    // addresses are put back.
    bool CancelaNFe(int pEmpresa, int pRevenda, const QString& pChaveAcesso, const QString& pProtocoloEmissao,
                    const QString& pJustificativa, const QString& pWebService, const QString& pVersao,
                    double PNrRequisicao, QString& pDescrStatusNFE, QString& pProtocoloCancel, int& pStatus,
                    QString& pXmlCancel, int pFusoLocal);
    bool InutilizaNFE(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                      double pNroFinal, QString& pStatus, QString& pMotivo, QString& pProtocolo);
    bool InutilizaNFEServer(int pAno, int pModelo, int pSerie, const QString& pJustificativa, double pNroInicial,
                            double pNroFinal, int pNfeCodigoUf, int pNfeAmbiente, const QString& pWsNfeInutilizacao,
                            const QString& pNfeTipoUtilizacao, const QString& pWsIntegracaoNfe, const QString& pCNPJ,
                            const QString& pNfeCertificado, const QString& pPathCertificado,
                            const QString& pPasswordCertificado, QString& pStatus, QString& pMotivo,
                            QString& pProtocolo);

    // --- NF-e document download (dm_funcoes_gerais_server_nfe_download.cpp) ---
    // One batch of the documents addressed to the company after the dealer's last NSU (or after pNSU when not
    // 0), stored with the NSU in one transaction: the NSU row is locked first, so two callers never store a
    // batch twice, and a failure stores nothing of the batch. False after a module failure; any other answer
    // is true (only "138" stores). An answer or document that cannot be read raises, with pStatus and pMotivo
    // set. The callback is accepted for the numbering service, which runs in the batch's transaction here.
    bool DistribuicaoDFe(int pEmpresa, int pRevenda, int pNSU, TDBXCallback* cbPfMensagem, QString& pStatus,
                         QString& pMotivo);
    // --- workshop periodic services and revision counts (dm_funcoes_gerais_server_periodicos.cpp) ---
    // Rebuilds the revision schedule of the chassis, or of the vehicles of the filters when it is empty (the
    // filters are ignored with a chassis; pGeral changes nothing), all or nothing on Conexao (in the caller's
    // transaction when it holds one). A table number that is not a whole number raises rtl::EConvertError before
    // any statement; a failure of a set statement reaches the caller and undoes the run; a failed insert of the
    // missing rows is told through the callback and ends the run silently (rtl::EAbort); a failed correction of
    // one row is told and the run goes on.
    void CalculaPeriodicos(dal::TSQLConnection* Conexao, const QString& pChassi, int pKM_Atual,
                           TDBXCallback* cbPfMensagem, bool pGeral, const QString& pMarca, const QString& pFamilia,
                           const QString& pModelo, const QString& pCodigoTabelaPeriodico, bool pRecalcularRealizados,
                           bool pAtualizarDataRealizados);
    // The same rebuild with statements already built (CalculaPeriodicos builds them for the session's kind).
    void ExecutaPeriodicos(dal::TSQLConnection* Conexao, const TSqlPeriodicos& sql, int pKM_Atual,
                           TDBXCallback* cbPfMensagem, bool pRecalcularRealizados, bool pAtualizarDataRealizados);
    // Links the contacts whose work orders carried the labour code of an item of the periodic table (required,
    // a whole number) to the item's revision type, all or nothing; a failed update is told and the loop goes on.
    void AtualizaTipoRevisaoContatos(dal::TSQLConnection* Conexao, const QString& pCodigoTabelaPeriodico,
                                     TDBXCallback* cbPfMensagem);
    // The revisions realised by the chassis; TotalRevisoes those due by the session's processing date. Empresa is
    // not used; DataProcessamento must read as a date (rtl::EConvertError) and is not used either.
    int BuscaNroRevisoes(dal::TSQLConnection* Conexao, const QString& Chassi, int Empresa,
                         const QString& DataProcessamento, int& TotalRevisoes);
    // Whether the reading (with its turn-over count, -1 for none) is valid against the chassis's last work order;
    // a warning through the callback when it is not.
    bool KmValida(dal::TSQLConnection* Conexao, const QString& pChassi, int pKM, TDBXCallback* cbPfMensagem,
                  int pNroVirada);
    // Runs one statement with its values bound to its "?" marks (prepared once in the cache, when given); false
    // with the message in sPvMensagemErro.
    bool ExecutaDML(dal::TSQLConnection* tConexao, const QString& sPfComando, const QVariantList& valores,
                    dal::TSQLConnection::TStatementCache* preparados);

    // --- vehicle checks (dm_funcoes_gerais_server_veiculos.cpp) ---
    // The maintenance contracts of the chassis valid on the processing date, joined by ", ".
    QString RetornaContratosManutencao(const QString& PChassi);
    // The family type of the chassis's model, empty without one.
    QString BuscaTipoFamilia(const QString& sPfChassi);
    // "1" when the vehicle's last closed invoice up to the limit date (a date text; rtl::EConvertError) was a sale,
    // "2" an entry, "0" otherwise; its customer and person kind (0 and empty without one).
    QString RetornaCodPropriedadeVeiculoInventario(int pEmpresa, int pRevenda, const QString& Veiculo,
                                                   const QString& DataLimite, int& pCliente, QString& pFisJur);
    // Hands a vehicle evaluation to the module library (which passes it to the evaluation platform).
    void AtualizaVMotors(int pAvaliacao, int pIDVMotors, const QString& pJSon);

    // --- SMS contacts and sending (dm_funcoes_gerais_server_sms.cpp) ---
    // Whether the dealer sends SMS (CAC_PARAMETRO.ENVIAR_MENSAGEM_SMS "S").
    bool UsaSMS(int iPfEmpresa, int iPfRevenda);
    // Whether the event letter is enabled (and, for the work-order events "A", "I", "C", the work-order type:
    // of the letters I, E, G, R found in sPfTipoOS, looked at in that order, the last one decides).
    bool SMSConfigurado(int iPfEmpresa, int iPfRevenda, const QString& sPfTipoSMS, const QString& sPfTipoOS);
    // The customer's mobile in three parts when the customer accepts SMS; otherwise false, outputs untouched.
    bool SMSCliente(int iPfCliente, int& iPfCodPais, int& iPfDDD, int& iPfCelular);
    // Composes the event's SMS from the dealer's letter template, asks when told to, and records it as a contact
    // due now (for "T" the next day at the delivery hour), with the "G" reminder before the appointment, both
    // or neither. False after a warning (no parameters or template), a refusal, a second conclusion SMS of a
    // work order, or a failed insert (told through the callback). A "G" appointment text that does not read as
    // a date-time raises rtl::EConvertError before anything is recorded.
    bool GeraContatoSMS(int iPfCliente, int iPfCodPais, int iPfDDD, int iPfCelular, const QString& sPfTipoSMS,
                        const QString& sPfTextoTAG, bool bPfPerguntar, TDBXCallback* cbPfMensagem,
                        const QString& sPfTipoOS, int iPfNroOS, int iPfNroContato, int iPfEmpresaProposta,
                        int iPfRevendaProposta, int iPfPropostaProposta);
    // Records the SMS as the contact's next follow-up action; false with the error told through the callback.
    bool GravaProvidenciaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfCliente, int iPfCodPais,
                             int iPfDDD, int iPfCelular, int iPfFormaContato, const QString& tPfDtaProvidencia,
                             const QString& sPfTexto, const QString& sPfTipoSMS, TDBXCallback* cbPfMensagem);
    // The module library's sending of a queued contact (or follow-up) and its frequency, answered unchanged.
    QString EnviaSMS(int iPfEmpresa, int iPfRevenda, int iPfContato, const QString& sPfProvedor,
                     TDBXCallback* cbPfMensagem);
    QString EnviaSMSProvidencia(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfProvidencia,
                                const QString& sPfProvedor, TDBXCallback* cbPfMensagem);
    int BuscaFrequenciaSMS(int iPfEmpresa, int iPfRevenda);
    // Closes the SMS queue and gives it the text whose phone parts are cast to text, with the column GRAVA.
    void SetSQLsdsEnviaSMS();
    // The SMS queue's two texts: as designed, and with the phone parts cast.
    static const QString& TextoFilaSMS();
    static const QString& TextoFilaSMSConvertido();
    // After the standard marking: EMPRESA, REVENDA, CONTATO the key, NOME not written back, GRAVA (when
    // selected) neither written back nor required.
    static void sdsEnviaSMSAfterOpen(dal::TDataSet* DataSet);

    // --- customer visits and look-ups (dm_funcoes_gerais_server_visitas.cpp) ---
    // Keeps the user's visits of each day within the user's daily capacity (halved on a half day), moving the
    // visit of lowest purchase propensity to the next working day, day after day, all moves or none. False with
    // [Erro 2441] (no capacity) or [Erro 2442] (any failure, a move that changes no row included). The last
    // three arguments are accepted and change nothing.
    bool AjustaVisitas(const QString& dLcParamDataReferencia, int iLcParamUsuarioVisita, TDBXCallback* cbPfMensagem,
                       bool bLcParamConsiderarSabado, bool bLcParamConsiderarMeioExpediente, bool bLcParamNovoDia,
                       int iLcParamTamanhoSalto, int iLcParamContadorSalto);
    // Whether the user still has open contacts of the routine with propensity 1 or 2 in the month's period
    // (contacts of any company and dealer); true while the period has not ended.
    bool VerificaContatos(int PMes, int PAno, int PUsuario, const QString& PSistematica);
    // Days to the next visit by fleet size (-1: none), propensity and region (sPfRegiao: the caller's SQL
    // comparison, operator included, written after REGIAO); 0 when none is set.
    int ObtemQtdDiasProximaVisita(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamTamanhoFrota,
                                  int iLcParamPropensaoCompra, const QString& sPfRegiao);
    int ObtemTamanhoFrota(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato, int iLcFrota);
    int ObtemPropensaoCompra(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteInteresse(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);
    bool ExisteProvidencia(int iLcParamEmpresa, int iLcParamRevenda, int iLcParamContato);

    // --- special customers, pool mark and Ford leads (dm_funcoes_gerais_server_classificacao.cpp) ---
    // The customer's special grade (1 to 3) by the dealer's criteria, written to FAT_CLIENTE (grade or "N");
    // 0 and nothing written when classification is off or the credit check refuses the customer. A brand or
    // model list that is not numbers or quoted texts separated by commas raises rtl::Exception naming its
    // column, before anything is written. Opcao has no effect.
    int ClassificaCliente(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente,
                          const QString& BancoDados, const QString& DataProcessamento, int Opcao);
    // Whether the customer's current vehicles under the filters meet the count (test A) and, every one of
    // them, their revisions due (test B): Condicao 1 both, 2 the count.
    bool TestaParametroClassificacao(dal::TSQLConnection* Conexao, int Empresa, int Cliente, int NroVeiculos,
                                     int Aquisicao, int Condicao, const QString& Marca, const QString& Modelo,
                                     const QString& Local, const QString& NovoUsado, const QString& BancoDados,
                                     const QString& DataProcessamento);
    // Sets the customer's pool mark in a transaction of its own; nothing for an empty value; [Erro 2479].
    void AtualizaClienteBolsao(int pCliente, const QString& pValor, TDBXCallback* cbPfMensagem);
    // Records the session dealer's vehicle-department contacts since yesterday as Ford leads, once per contact
    // and follow-up number.
    void PesquisaContatosFordFacil();
    int BuscaFrequenciaFordFacil(int pEmpresa, int pRevenda);
    int BuscaFrequenciaAgendaFord(int pEmpresa, int pRevenda);
    int BuscaFrequenciaPartnet(int iPfTipo, int iPfEmpresa, int iPfRevenda);

    // --- fiscal printer control (dm_funcoes_gerais_server_ecf.cpp) ---
    // Whether the cash box may print: its printer registered complete, its control file present with the
    // printer's serial, grand total and (with UsaPAFECF) the fiscal programme's MD5, and no Z reduction on the
    // processing date. A file that only the printer's counters contradict is rewritten and the answer is true.
    // Each refusal is told once through the callback ("mtWarning") and answered false. PCaixa must read as a
    // whole number (rtl::EConvertError); a control file that cannot be read or written raises naming it.
    bool ImpressoraFiscalOK(const QString& PCaixa, TDBXCallback* cbPfMensagem);
    // Rewrites the control file in the folder (line 1 only when empty, the grand total, the session's MD5):
    // the new file is written whole and then replaces the old one.
    void AtualizaVendaBrutaEcf(const QString& PPastaArqCriptECF, const QString& PSerieECF, double PGrandeTotal);
    // The printer's last Z reduction: its date as a date-time text and its counters as texts ("0" and the
    // text of date 0 without one).
    void RetornaDadosUltimaRedZBrisar(const QString& Pimpressora, QString& PDataReducao,
                                      QString& PUltimaContadorReducaoZ, QString& PUltimaContadorCOO,
                                      QString& PUltimaContadorCRO, QString& PUltimaVendaBruta);
    // Whether the control file may be rewritten: a restart since the last reduction for a value ("V"), else
    // an empty stored content with the printer's counters and gross sales equal to the last reduction's.
    bool PodeRecomporArquivoEcfSC(int PContadorReducaoZ, int PContadorCRO, double PVendaBruta,
                                  const QString& PConteudo, const QString& PSerieOuValor, const QString& PImpressora);

    // --- DANFE print settings (dm_funcoes_gerais_server_danfe.cpp) ---
    // The dealer's DANFE settings: the printing road (always 0), the logo (LOGOMARCA, empty when null) and the
    // watermark (empty). PUtiliza4DecimaisPecas is accepted and not used.
    void CriaImprimeDanfe(int pEmpresa, int pRevenda, const QString& pChaveNFe, int& pTipoIntegracaoNFe,
                          QString& pLogotipo, QString& pMarcaDagua, bool PUtiliza4DecimaisPecas);

    // --- automatic e-mails (dm_funcoes_gerais_server_emails.cpp) ---
    // A message the sender did not deliver is a failure like any other. The scheduled report (subject: the
    // attachment's file name when Padrao is set, else "E-mail Automático") and the NFS-e notice go to the
    // session's scheduled recipients from the general account; a failure, the missing automatic-login menu or
    // process included, becomes an internal message to the dealer's USUARIO_RETORNO (nothing when it is null).
    void EnviaEmails(const QString& Anexo, const QString& Padrao);
    void EnviaEmailsNFSe(const QStringList& pMensagem);
    // The rental receipt from the NF-e account with its template filled; a failure's text in Retorno (empty
    // when sent). Recibo and SerieNota are not used.
    void EnviaEmailsLocacao(const QString& Anexo, int Recibo, const QString& DataEmissao, QString& Retorno,
                            const QString& NumeroNota, const QString& SerieNota, const QString& NomeCliente);
    // The payment notice to the supplier's addresses flagged for it (none: nothing is sent); a failure goes to
    // the program's log. PDestinatario must read as a whole number (rtl::EConvertError).
    void EnviaEmailPagar(const QString& PDestinatario, const QString& pempresa, const QString& prevenda,
                         const QString& PNrotitulo, const QString& pnroduplicata, double pvalor,
                         const QString& pdatapagto);
    // One HTML notice from the general account; false after a failure (told to USUARIO_RETORNO when set).
    bool EnviaEmailsTitulosReceber(const QString& pAssunto, const QString& pConteudo, const QString& pEmailUsuario,
                                   const QString& pDestinatarios);
    // The notice of open titles to each customer of the packet (in customer order; a customer met again after
    // another is notified again, with all its titles each time); the customer's titles are marked as notified
    // in one transaction once its message was accepted. A failed mark undoes that customer's marks and reaches
    // the caller.
    void PreparaEmailTitulosReceber(const dal::TDataPacket& pcdsPvAux);
    // The module's message component, filled and cleared within one scheduled or rental e-mail.
    TMensagemEmail IdMsg;

    const TZqFuncoesGerais01& FuncoesGerais01();

    QString sPvMensagemErro;
    bool bPvUtiliza4DecimaisPecas = false;

private:
    // The work data set of that name, and a query opened on a data set with its values bound.
    dal::TSQLDataSet* Sds(const char* nome);
    static dal::TSQLDataSet* Abre(dal::TSQLDataSet* ds, const QString& sql, dal::TNamedValues valores = {});
    // Runs a statement on a data set with the values it names bound (others are left out).
    static void Executa(dal::TSQLDataSet* ds, const QString& sql, dal::TNamedValues valores);
    bool Flag(const QString& sql);
    QString AtributoDe(const QString& tabela, const QString& atributo, const QString& condicao);
    int FormularioLocacao(const QString& coluna, const QString& PTransacao, int PContato);
    QString RelatorioLocacoes();
    // The IPI or PIS/COFINS tax situation (natureza: the credit-base nature, PIS/COFINS only).
    QString CSTPorSituacao(bool pisCofins, const QString& PEmpresa, const QString& PRevenda,
                           const QString& PTipoTransacao, const QString& PCFOP, const QString& PPessoaFisicaJurica,
                           const QString& PComSemValor, const QString& PPosicaoFiscal, const QString& PComSemBase,
                           QString* natureza);

    // --- selection insert ---
    void InsereItemSelecao(dal::TClientDataSet& cds, TSelecao& selecao, const TLinhaSelecao& linha);
    // Reads the items (with their dealer rows, categories and tax codes) into the call's state, a few hundred
    // a statement.
    void LeItensSelecao(TSelecao& selecao, const QList<int>& itens);
    // The price column of a part by valuation, as RetornaPrecoPublico reads it (prefixo: the table's alias).
    static QString ColunaPreco(const QString& pValorizacao, bool pUsaPrecoMarkUp, const QString& prefixo);

    // --- NF-e helpers ---
    // Status of the NFC-e middleware for a fixed probe key; Motivo gets its reason.
    QString ConsultaStatusNFCe(QString& Motivo);
    // "90" when the dealer's normal state is served by a virtual authority ("SV"), else empty.
    void BuscaOrgaoTipoAutorizado(int pEmpresa, int pRevenda, QString& Orgao);
    // The contingency state's cancellation and event addresses into the session (empty without a row).
    void CarregaEnderecosContingencia(int pEmpresa, int pRevenda);
    // The answer of a registered event as <folder>/<key><complement>-<suffix>.xml; only a 44-digit key names a
    // file. The file is written whole, in the encoding its declaration names; a failure goes to the log.
    void GravaXmlEvento(const QString& pasta, const QString& chave, const QString& complemento, const QString& sufixo,
                        const QString& xml);
    // Base64, then gzip, read as UTF-8; rtl::Exception when the text is neither.
    static QString DecodificaDocZip(const QString& texto);
    // Stores one distribution answer; returns the last NSU it carries.
    qint64 ProcessaDistribuicao(int pEmpresa, int pRevenda, const QString& xmlRetorno, bool raizPropria);
    class TConsultaNaConexao;
    // The average kilometres per month of a reading since the sale, up to the session's processing date.
    int CalculaKmMedia(rtl::TDateTime DtaVenda, int KmAtual);
    // The database's date-time with the dealer's time zone, from the general server module.
    rtl::TDateTime DataHoraServidor();

    rtl::TDateTime DiasCorridos(int empresa, int revenda, int qtdDias, rtl::TDateTime referencia, bool sabado,
                                bool meioExpediente);
    rtl::TDateTime DiasUteis(int empresa, int revenda, int qtdDias, rtl::TDateTime referencia, bool sabado,
                             bool meioExpediente);
    // A statement run on the data set with its values bound (":NAME"); the rows it changed.
    static int ExecutaComValores(dal::TSQLDataSet* ds, const QString& sql, dal::TNamedValues valores = {});
    // One SMS contact inserted on the module's connection (errors travel on).
    struct TContatoSMS;
    void InsereContatoSMS(const TContatoSMS& c);
    // The first value of a parameter column of the session's dealer in FOR_PARAMETRO or CUM_PARAMETRO, 0 without.
    int ParametroDaRevenda(const QString& tabela, const QString& coluna);
    TZqFuncoesGerais01 biblioteca_;
    std::shared_ptr<os::DynamicLibrary> compacta_;
};

// The one server module of the pair (null until the client module creates it).
extern TdmFuncoesGeraisServer* dmFuncoesGeraisServer;

// Raises rtl::Exception telling that the dealer's calendar has not enough days after the date: what every
// working-day search says when it runs out of days.
[[noreturn]] void CalendarioSemDias(int empresa, int revenda, rtl::TDateTime data);
