#pragma once

// The server half of the general module pair: general tables, users and rights, numbering, messages. It
// follows the server-module frame in its full form (command store, key marking, module libraries).

#include <QString>
#include <QStringList>

#include "data/general/campos_dinamicos.h"
#include "data/general/server_module_frame.h"
#include "data/general/zq_geral01_api.h"

// The run-time field builders and EncontrouCampo come from TConstrutorCampos.
class TdmGeralServer : public TServerModule, public TConstrutorCampos {
    Q_OBJECT
public:
    TdmGeralServer(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmGeralServer() override;

    // --- components (those the client module reads are found by name) ---
    dal::TClientDataSet *cdsDefault = nullptr, *cdsPermissaoMenuA = nullptr, *cdsPermissaoFuncao = nullptr;
    // An invoice's header and lines (applied at each post and delete) and the value of its lines by NCM.
    dal::TClientDataSet *cdsNota = nullptr, *cdsItens = nullptr, *cdsValorPorNCM = nullptr;

    // --- frame methods ---
    void FinalizaGeral01() {}  // the libraries are finalised when the module is destroyed
    // True removes the key set-up of sdsMenu, false puts it back.
    void SetsdsMenuAfterOpen(bool pbNulo);

    // --- state accessors ---
    bool GetbPbFormularioEhNFe() const { return bPbFormularioEhNFe; }
    void SetbPbFormularioEhNFe(bool v) { bPbFormularioEhNFe = v; }
    QString GetsPbSerieNFe() const { return sPbSerieNFe; }
    void SetsPbSerieNFe(const QString& v) { sPbSerieNFe = v; }
    QString GetsPbSerieNFeContingencia() const { return sPbSerieNFeContingencia; }
    void SetsPbSerieNFeContingencia(const QString& v) { sPbSerieNFeContingencia = v; }
    QString GetsPbDepartamentoPromocao() const { return sPbDepartamentoPromocao; }
    void SetsPbDepartamentoPromocao(const QString& v) { sPbDepartamentoPromocao = v; }
    bool UtilizaNovaRefCTCFOP() const { return true; }

    // --- services of the general module library ---
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo,
                           TDBXCallback* cbPfMensagem, int PIncremento);
    int BuscaProximoNumeroTran(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                               const QString& PCampo, int PIncremento);
    QString DataHoraBD(bool DataBanco, bool FusoHorario);  // date-time text in the default format
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem);

    // --- users, rights and login variables (geral_usuarios.cpp); user 0 holds every function ---
    dal::TDataPacket PermissaoMenuA(int pUsuario);
    dal::TDataPacket PermissaoFuncaoA(int PUsuario);  // remembers the user in iPvUsuarioFuncao
    bool PermissaoFuncao(int PUsuario, int PFuncao);        // a query each time
    bool PermissaoFuncaoServer(int PUsuario, int PFuncao);  // from the cached list
    // Drops the cached rights, so the next question reads them again.
    void DescartaPermissoes();
    bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha);
    // Writes the workstation address of the session's user (a failure raises rtl::EDatabaseError), then reads
    // the login variables into the session; a failure there ends the reading silently, outputs untouched.
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                          QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                          int& pMecanicoUsuario);
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento);
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    int BuscaGerenteUsuario(int PUsuario);
    // 0 no request, 1 pending, 2 refused or cancelled, 3 approved; Condicao below 0 takes any condition.
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao);
    bool AchouDirNFe(QString& pPasta);
    int ImpressoraRomaneio(int Item_Estoque);
    int CriterioSegurancaSenha();  // the installation's password policy (0 without a row)

    // --- numbering, database date and invoice series (geral_numeracao.cpp) ---
    QString DataBD();  // the database server's date, as text
    int BuscaNumeroNF(int PCodFormulario, const QString& PScan);
    QString BuscaSerieNota(int CodFormulario, TDBXCallback* cbPfMensagem);
    int BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem, TDBXCallback* cbPfMensagem);
    // Typed number and supplier must be whole numbers (rtl::EConvertError otherwise).
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                               const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                               QString& pSerieExistente, QString& pCodFornecNotaExistente);

    // --- working days and calendar (geral_calendario.cpp); dates arrive as text in the default format, and a
    // text that does not read as one raises rtl::EConvertError ---
    // Working days of a month of the session's dealer; a month without calendar is reported to the sink and is 0.
    double DiasUteisA(int Mes, int Ano, TDBXCallback* cbPfMensagem);
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano, TDBXCallback* cbPfMensagem);
    // Working days from the first date to the last, both included; 0 when a month on the way has no calendar.
    double DiasUteisB(const QString& pDataIni, const QString& pDataFim);
    double DiasUteisC(const QString& DataRef);  // the working value of one date
    int NroFeriados(const QString& DataIni, const QString& DataFim);  // minutes of holidays in the period
    // The base date-time plus NroDias days, moved past the holidays ("F") that follow.
    QString CalculaDataValidade(int Empresa, int Revenda, int NroDias, const QString& DataBase);
    // The workshop's scheduling dates, counted in working days after the processing date, into the session.
    void AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado,
                            int& iDiasToleranciaPre, int& iDiasToleranciaLem, bool& pBuscarDados,
                            QString& pDataLembrar, QString& pDataPreAgendado, QString& pDataToleranciaPre,
                            QString& pDataToleranciaLem, TDBXCallback* cbPfMensagem);
    // The alert state (1, 2, 3) of a lead in state 1 or 2 by its age in working hours; other states unchanged.
    int BuscaStatusLeads(int Status, const QString& DtaContato);

    // --- prices, discounts and costs (geral_precos.cpp, geral_custo_fidelidade.cpp) ---
    // 0 accepted, 1 above the item's maximum, 2 above the user's maximum, 3 below the unit cost, 4 invalid item
    // or an increase not otherwise judged, 5 the item takes neither discount nor increase, 6 only discounts and
    // the price rises, 7 only increases and the price falls, 8 above the customer's discount, 9 above the
    // customer segment's discount (counter sales). Judged for the session's company and dealer.
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                            int Nro_cliente, int Politica, const QString& OrigemContato);
    // Sets bpvUsaPrecoMarkUp for the session's user working in Departamento. A department list item that is
    // not a whole number raises rtl::EConvertError naming it.
    void DefinirUtilizaPrecoMarkup(int Departamento);
    // The dealer's unit cost of the item (rounded by the database), with the transaction type's cost increase
    // where it applies; 0 when the dealer holds no accounting quantity.
    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao, int pCliente);
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString& PTipoTransacao,
                                 double PValor);
    double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno);
    // The loyalty cost of a "FORD" item, -1 for any other; with pGeral from the caches, loaded once per company
    // and dealer.
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral);
    // Rewrites the loyalty-cost columns of every row of the packet (see geral_custo_fidelidade.cpp).
    void CalculaCustoFidelidadeDataset(dal::TDataPacket& pCds);
    // The number of the first valid promotion holding the item (its price in PrecoPromocao), 0 when none
    // (PrecoPromocao untouched). A date text that does not convert raises rtl::EConvertError.
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao, const QString& PData);

    // --- tax helpers (geral_tributos.cpp) ---
    int RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                   int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio, const QString& NCM,
                   int PIndicadorPresenca);
    int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                             int pCodCliente, const QString& NCM, int PIndicadorPresenca);
    int PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                              double& PBaseCofins);
    // The fourteen results travel in Resultado, as the library fills them.
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString& PEntradaSaida, const QString& PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
                                zqgeral01::TImpostosAjuste& Resultado);
    // An NCM that is used and is not all digits raises rtl::EConvertError naming it.
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                                int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                                const QString& NCM, double& PctPISRefNCM, double& PctCOFINSRefNCM);
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int& PIndPres, QString& PConsFinal,
                                  const QString& PUFRevenda);
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
    // The ICMS of freight, charges and insurance: one rule, three entries (freight may be cut rather than
    // rounded with PArredonda "N").
    double CalculaICMSFrete(const QString& PArredonda, double PValorFrete, int PCodtrib_frete, double& PValIsento,
                            double& PValOutros, double& PValBase, double& PAliq_ICMS, double& PICMS_Reduzido,
                            const QString& PBCReduz, const QString& PBcRedIsenOut, const QString& PTipoTransacao,
                            bool& PIcmsRetido);
    double CalculaICMSEncargos(double PValorEncargos, int PCodtrib_Encargos, double& PValIsento, double& PValOutros,
                               double& PValBase, double& PAliq_ICMS, double& PICMS_Reduzido, const QString& PBCReduz,
                               const QString& PBcRedIsenOut, const QString& PTipoTransacao, bool& PIcmsRetido);
    double CalculaICMSSeguro(double PValorSeguro, int PCodtrib_Seguro, double& PValIsento, double& PValOutros,
                             double& PValBase, double& PAliq_ICMS, double& PICMS_Reduzido, const QString& PBCReduz,
                             const QString& PBcRedIsenOut, const QString& PTipoTransacao, bool& PIcmsRetido);
    bool ItemTributaIPI(int PEmpresa, int CodigoInterno);
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);  // -1: the session's company or dealer
    // Writes an invoice's tax totals. Every value must be an SQL number ("1234.56"): anything else raises
    // rtl::EConvertError naming it, before anything is written.
    void AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                             const QString& PSerie, const QString& PBaseICMS, const QString& PValorICMS,
                             const QString& PIsento, const QString& POutros, const QString& PBaseICMSRet,
                             const QString& PValorICMSRet, const QString& PBaseICMS_Outros,
                             const QString& PValorICMS_Outros, const QString& PBasePis, const QString& PValorPis,
                             const QString& PBaseCofins, const QString& PValorCofins, const QString& PCustoComICMSRet,
                             const QString& PCustoSemICMSRet);

    // --- parts movements and redeeming user (geral_pecas.cpp) ---
    // What the parts library answers: the field's new quantity, -1 when the move fails.
    double MovimentaItem(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                         const QString& PCampo, const QString& Opcao, double Quantidade, bool UsaTransacao);
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& pDataInicialMovimento,
                               bool pEncerramento);
    // Turns a part requested in a workshop quote into a pending part of the order and reserves it; False when
    // the requested part does not exist (nothing written) or the stock move fails (the order's row stays).
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento,
                             int Nro_OS, TDBXCallback* cbPfMensagem);
    int ItemSubstituido(int codempresa, int coditem);
    int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario);

    // --- customer credit check and receivables (geral_credito.cpp, geral_credito_b.cpp, geral_receber.cpp) ---
    // 0 passes; 1, 2 credit situation; 3 over the limit; 4 overdue; 8 returned cheque; 9 no recent visit;
    // 10 to 13 credit block "2" to "5"; 14 (B only) open on term over the limit. Instalments are lines of
    // "days||value"; a day (or, in A, a value) part or a processing date that does not convert raises
    // rtl::EConvertError. A reads on sdsAux, B on sdsBAux with the session's date and kind.
    int VerificaCreditoClienteA(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                int Status, const QString& Tipo_Servico_OS, const QString& DataProcessamento,
                                const QString& BancoDados, const QString& pParcelas);
    int VerificaCreditoClienteB(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente,
                                int Status, const QString& Tipo_Servico_OS, const QString& DataProcessamento,
                                const QString& BancoDados, double& dPfTotPrazo, double& dPfTotVencido,
                                const QString& pParcelas);
    // 0 same customer or no cash payment; else the approval state of function 368 plus 1 (1 to 4).
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                 const QString& Tipo_Servico_os);
    // Month rows MES, VALOR, SALDO of the open receivable account (pGrupo above 0: the group's); True when a row
    // was written. Any failure answers False with no packet.
    bool ValorTitulosAbertoMensal(dal::TDataPacket& pDatset, int pCliente, int pGrupo);
    // Unbilled counter sales, workshop orders and quotes of the customer (pGrupo not 0: of the group), as the
    // session's financial parameters ask.
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo);

    // --- customer contacts, campaigns and telephony (geral_contatos.cpp, geral_distribuicao.cpp) ---
    // Opens one customer contact for the seller and returns its number. The date text (empty: the processing
    // date), a questionnaire item, and the like that do not convert raise rtl::EConvertError naming the value;
    // a recent answer to a listed questionnaire, or a revision contact whose seller's user has no seller in
    // Empresa/Revenda (told to the sink), end it with rtl::EAbort; database errors reach the caller.
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                             TDBXCallback* cbPfMensagem, QString Descricao, QString Origem, int pTipoRevisaoServico,
                             const QString& pChassi, int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                             int Mes_Agenda, int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                             const QString& pQuestionarioResp, const QString& pDataInicialContato);
    // Opens contacts for the customers of pClientes, each committed as it is made: an error or an abort ends the
    // distribution at that customer and the contacts already opened stay.
    void DistribuiContatos(const dal::TDataPacket& pClientes, const dal::TDataPacket& pcdsVenCliente,
                           const QString& psLcOrigem, const QString& psLcChassi, const QString& pedtSelCampanha,
                           const QString& plstVendedorCampanha, const QString& psLcDescricao, const QString& pDestino,
                           const QString& pedtSelVendedorCampanha, const QString& pedtDescricaoContatoGerado,
                           int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
                           int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                           bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                           const QString& pDataInicialContato, int pTipoEncaminhamento, int pPrioridadeEncaminhamento,
                           const QString& ListaDepartamentos, TDBXCallback* cbPfMensagem);
    void GravaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato,
                              int Usuario, const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                              const QString& TipoVeiculo, const QString& pChassi);
    // Closes the after-sales contact of the contact (sdsAux is attached to Conexao and stays so).
    void FechaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Contato,
                              const QString& Banco, int TipoPesquisa);
    // Closes the customer's newest telephone contact and writes its action, in one transaction.
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone,
                                const QString& Origem);
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos,
                                 int Cliente);
    bool MostrarCampanhas();
    bool UtilizaIntegracaoCentralTelefonica();
    void SetaNroCampanha(int NroCampanha, const QString& TipoCampanha);
    int BuscaNroCampanha(QString& TipoCampanha) const;
    void SetaLigacaoTelefonica(int DDD, int Numero);
    bool GetAtendeLigacao() const { return AtendeLigacao; }
    void SetAtendeLigacao(bool pValor) { AtendeLigacao = pValor; }
    int GetDDDLigacaoTelefonica() const { return DDDLigacaoTelefonica; }
    void SetDDDLigacaoTelefonica(int pValor) { DDDLigacaoTelefonica = pValor; }
    int GetNroLigacaoTelefonica() const { return NroLigacaoTelefonica; }
    void SetNroLigacaoTelefonica(int pValor) { NroLigacaoTelefonica = pValor; }
    // Another holder customer (not CodCli) with the e-mail or telephone; empty when none. Telephone texts
    // that are not whole numbers raise rtl::EConvertError naming them.
    QString Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli);
    QString Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular,
                              const QString& celular, int CodCli);
    QString BuscaNomeCliente(int Cliente);

    // --- messages and e-mail (geral_mensagens.cpp) ---
    // Sends one e-mail from the session dealer's account; never raises: a failure becomes an internal message to
    // the dealer's USUARIO_RETORNO (when set).
    void EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario,
                    const QString& pAnexo);
    // Sets (never clears, but for the by-hand approval screens) the flags of the session user's unread
    // messages, approvals to grant and answered requests.
    void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita);

    // --- one-value queries (geral_campos.cpp) ---
    // The first field of the first row of pCmd, run exactly as given: program code passes fixed texts here,
    // never text a user typed. A text without "SELECT" (any letter case) runs nothing. SelQueryStr gives
    // empty for no row or a blank value; SelQueryInt gives -1 then, and rtl::EConvertError for a value that is
    // not a whole number. A query error reaches the caller.
    QString SelQueryStr(const QString& pCmd);
    int SelQueryInt(const QString& pCmd);

    // --- fields set at creation ---
    int iPvUsuarioFuncao = 0;
    int EmpresaA = 0, RevendaA = 0;
    QStringList sPvPromocoes;
    int iPvEmpresaPromocaoAnt = 0, iPvRevendaPromocaoAnt = 0;
    rtl::TDateTime tLcDataPromocaoAnt = 0;
    QString sPvDepartamentoPromocaoAnt;
    QString sPbDepartamentoPromocao;
    bool AtendeLigacao = false;
    QString Tipo_Campanha;
    int Nro_Campanha = 0;
    int DDDLigacaoTelefonica = 0, NroLigacaoTelefonica = 0;
    bool bPbFormularioEhNFe = false;
    // Prices and taxes: the mark-up choice, the loyalty-cost caches (of EmpresaA, RevendaA; made at their
    // first load) and the dealer's sharing flag.
    bool bpvUsaPrecoMarkUp = false;
    dal::TClientDataSet *cdsPvItemEstoque = nullptr, *cdsPvForParametro = nullptr, *cdsPvGrupoDesconto = nullptr;
    bool bPvUsarPctAcrescPartilha = false;
    QString sPbSerieNFe, sPbSerieNFeContingencia;

    // The SQL data sets of the module and their update keys (tables in dm_geral_server_data_sets.cpp).
    static const QList<TServerDataSet>& DataSets();
    static const QList<TChaveDataSets>& Chaves();

private:
    QString PrimeiroValor(const QString& pCmd);
    // The seller for a customer's new contact (campaign list, then the last user it was forwarded to), 0 when
    // none; and the " - " description of a revision type (empty without a row). Both run on sdsAux.
    int BuscaVendedorCliente(int Cliente, QString ListaVendedores, const QString& ListaDepartamentos,
                             int Prioridade, int TipoEncaminhamento, dal::TClientDataSet& cdsVenCliente,
                             bool EncaminharUltimoUsuario);
    QString BuscaDescricaoRevisao(int TipoRevisaoServico);
    // One of the module's own SQL data sets by name (sdsAux, sdsBAux).
    dal::TSQLDataSet& DataSetAux(const char* nome);
    // Hands the session object and a connection to the general library, as before each of its operations.
    const struct TZqGeral01& Geral01(dal::TSQLConnection* conexao);
    // The same hand-over to the parts and CRM libraries (the module's connection).
    const struct TZqPecas01& Pecas01();
    const struct TZqCRM01& CRM01();
    // Loyalty cost from the caches (reloaded for another company or dealer), or from direct queries.
    void CarregaCachesFidelidade(int PEmpresa, int PRevenda);
    double CustoFidelidadeDoCache(int Codigo_Interno, double Perc_Lote);
    // The ICMS rule shared by freight, charges and insurance; trunca cuts instead of rounding.
    double CalculaICMSAdicional(bool trunca, double valor, int codigo, double& PValIsento, double& PValOutros,
                                double& PValBase, double& PAliq_ICMS, double& PICMS_Reduzido, const QString& PBCReduz,
                                QString PBcRedIsenOut, bool& PIcmsRetido);
};
