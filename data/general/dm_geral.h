#pragma once

// The general client module: the data module through which the screens reach general data. It creates its
// server module in the same process and binds its client data sets to the server's providers (the "cds" or
// "sds" part of a name matched without regard to letter case), checks the connection once at start-up,
// installs the two message sinks, gives its data sets the standard apply, cancel and reconcile behaviour,
// keeps the master-detail links and forwards the server's methods (dates cross as text).

#include <QList>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

#include "connection/dm_conexao.h"
#include "connection/sql_dataset_tarnek.h"
#include "data/general/campos_dinamicos.h"
#include "data/general/client_data_sets.h"
#include "data/general/dm_geral_server.h"
#include "data/general/error_report.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"

class QTimer;
class TDBGridZubo;
class TdxSkinController;

// The run-time field builders and EncontrouCampo come from TConstrutorCampos.
class TdmGeral : public dal::TDataModule, public TConstrutorCampos {
    Q_OBJECT
public:
    // Runs the creation steps: the server module, the pairing, the module libraries' start (a refused
    // version shows its message and ends the application), the initial values. A missing module library
    // raises os::ELibraryError.
    TdmGeral(QObject* owner, cnx::TdmConexao* conexao);
    ~TdmGeral() override;

    TdmGeralServer* dmGeralServer = nullptr;

    // --- components ---
    dal::TClientDataSet *cdsAux = nullptr, *cdsEmpresa = nullptr, *cdsRevenda = nullptr, *cdsDBVersao = nullptr,
                        *cdsGrupo = nullptr, *cdsGrupoMenu = nullptr, *cdsUsuario = nullptr, *cdsMenu = nullptr,
                        *cdsLogErro = nullptr, *cdsDefault = nullptr, *cdsConsulta = nullptr, *cdsAuxiliar = nullptr,
                        *cdsAgenda = nullptr, *cdsPermissaoMenuA = nullptr, *cdsPermissaoMenuB = nullptr,
                        *cdsPermissaoFuncao = nullptr, *cdsPreparaCampos = nullptr;
    // The users (every one but the system's), by name: the logins the message lists show.
    dal::TClientDataSet* cdsUsuarioCon = nullptr;
    // The dealer links of a user (parameter Usuario), in the order the database gives them.
    dal::TClientDataSet* cdsUsuarioRevendaCon = nullptr;
    // The maintained general tables (geral_manutencao.cpp).
    dal::TClientDataSet *cdsDepartamento = nullptr, *cdsCadDepartamento = nullptr, *cdsConDepartamento = nullptr,
                        *cdsEstado = nullptr, *cdsMarca = nullptr, *cdsTipoVia = nullptr, *cdsImpressora = nullptr,
                        *cdsObservacaoPadrao = nullptr, *cdsCodigoTributacao = nullptr, *cdsDocumento = nullptr,
                        *cdsMntNumerador = nullptr, *cdsICMSSimplesNac = nullptr, *cdsRevendaAtual = nullptr,
                        *cdsMotivo = nullptr, *cdsMotivo1 = nullptr, *cdsServidorNFe = nullptr, *cdsAprovacao = nullptr,
                        *cdsAprovacoes = nullptr, *cdsConAprovacao = nullptr, *cdsMntAprovacao = nullptr,
                        *cdsRomaneioUsuario = nullptr, *cdsRealizaChamada = nullptr;
    // DML data sets (their provider is "dsp" + the rest of the name).
    dal::TClientDataSet *sdsAux = nullptr, *sdsConsulta = nullptr, *sdsAuxiliar = nullptr, *sdsLogMenu = nullptr;
    cnx::TSQLDataSetTarnek* sdsAAux = nullptr;
    QTimer* tmrMensagemErro = nullptr;  // one shot, 1000 ms: shows the error reports received

    // The client data sets of the module (table in dm_geral_data_sets.cpp).
    using TClientDataSetDecl = ::TClientDataSetDecl;
    static const QList<TClientDataSetDecl>& ClientDataSets();

    // --- start-up ---
    // Chooses the driver for the session's database kind, opens the connection and the version data set,
    // creates the message sinks and reads the SQL Server version; retried once with the older drivers.
    // False (after "[Erro 2004] ..." unless bPbNaoMostraTela) when both attempts fail.
    bool ConexaoOK();

    // --- error reports ---
    // Shows an error report in the error dialog and writes it to GER_LOG_ERRO.
    void MensagemErro(const QString& PForm, const QString& PMens, const QString& PSQL, const QString& PEmesage,
                      int PUsuario, int PEmpresa, int PRevenda, rtl::TDateTime PDataHora);
    // Takes a report from the general sink: it is queued and the timer armed (every report is shown once).
    void RecebeRelatorioErro(const TJSONValue& relatorio);
    void tmrMensagemErroTimer();
    int RelatoriosPendentes() const { return int(relatorios_.size()); }

    // --- small services ---
    void SetaNroCampanha(int NroCampanha, const QString& TipoCampanha);
    int BuscaNroCampanha(QString& TipoCampanha) const;

    // --- forwarded to the server module ---
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo, int PIncremento);
    int BuscaProximoNumeroTran(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                               const QString& PCampo, int PIncremento);
    rtl::TDateTime DataHoraBD(bool DataBanco, bool FusoHorario);
    void GravaMensagem(int UsuarioOrigem, int UsuarioDestino, const QString& Assunto, const QString& Mensagem);
    QString ListaDLL() { return dmGeralServer->ListaDLL(); }
    void FinalizaGeral01() { dmGeralServer->FinalizaGeral01(); }
    void SetsdsMenuAfterOpen(bool pbNulo) { dmGeralServer->SetsdsMenuAfterOpen(pbNulo); }
    bool UtilizaNovaRefCTCFOP() const { return dmGeralServer->UtilizaNovaRefCTCFOP(); }

    // --- working days and calendar, forwarded with the dates as text (geral_calendario.cpp) ---
    double DiasUteis(int Mes, int Ano);
    double DiasUteisEmpRev(int Empresa, int Revenda, int Mes, int Ano);
    double DiasUteis(rtl::TDateTime DataIni, rtl::TDateTime DataFim);
    double DiasUteis(rtl::TDateTime DataRef);
    int NroFeriados(rtl::TDateTime DataIni, rtl::TDateTime DataFim);
    rtl::TDateTime CalculaDataValidade(int Empresa, int Revenda, int NroDias, rtl::TDateTime DataBase);
    void AtualizaParametros(int& pClienteOSGarantiaFabrica, int& iDiasLembrar, int& iDiasPreAgendado,
                            int& iDiasToleranciaPre, int& iDiasToleranciaLem, bool& pBuscarDados,
                            rtl::TDateTime& pDataLembrar, rtl::TDateTime& pDataPreAgendado,
                            rtl::TDateTime& pDataToleranciaPre, rtl::TDateTime& pDataToleranciaLem);
    int BuscaStatusLeads(int Status, rtl::TDateTime DtaContato);

    // --- fields of a query (geral_campos.cpp) ---
    // Adds to MDataSet (closed) one persistent data field per column of the query sPfComando, read through
    // cdsPreparaCampos (with pJaAberto the caller has opened it with that query already). A column of a kind
    // the builders do not make shows an error dialog and stops there; the fields made before it stay. A query
    // that fails raises its error and makes no field; a taken name raises dal::EDuplicateName.
    void PreparaCamposSds(const QString& sPfComando, dal::TDataSet* MDataSet, bool pJaAberto);

    // --- rights and approvals (geral_permissoes_cliente.cpp) ---
    // May the logged-in user open the menu item (at all, or in that company and dealer); rights are read from
    // the server once per user and kept in cdsPermissaoMenuA / cdsPermissaoMenuB.
    bool PermissaoMenu(int TagMenu);
    bool PermissaoMenu(int TagMenu, int empresa, int revenda);
    // Does the user hold the function right (cached in cdsPermissaoFuncao; user 0 holds every one).
    bool PermissaoFuncao(int PUsuario, int PFuncao);
    // Drops the cached rights here and in the server module (a new login or environment reads them again).
    void DescartaPermissoes();
    // Does the released value of an approval cover pValor; when not, tells the user.
    bool AutorizacaoLiberada(int pEmpresa, int pRevenda, int pAprovacao, int pCondicao, double pValor);
    // Has the latest request of the contact for the function been approved with exactly these values.
    bool SolicitacaoAprovada(int iPfEmpresa, int iPfRevenda, int iPfContato, int iPfFuncao, int iPfUsuario,
                             bool& bPfAguardandoAprovacao, double dPfVlrSolicitado, double dPfVlrSolicitadoMO,
                             double dPfPerSolicitado, double dPfPerSolicitadoMO);
    // Was the supplier's invoice number and series entered before, after the user's say.
    bool ExisteNFMesmaNumeracaoSerieFornecedor(const QString& pNroNotaDigitada, const QString& pSerieNotaDigitada,
                                               const QString& pClienteNotaDigitada, QString& pNroNotaExistente,
                                               QString& pSerieExistente, QString& pCodFornecNotaExistente);

    // --- users, numbering and invoice forms, forwarded to the server module (geral_permissoes_cliente.cpp) ---
    bool ValidaSenhaUsuario(int PUsuario, const QString& PSenha);
    // A failed write of the workstation address raises rtl::EDatabaseError (see the server module). Then the
    // user's skin is applied (VerificaSkin).
    void AtualizaVarLogin(int pUsuario, int pEmpresa, int pRevenda, const QString& pIP, QString& pRamalUsuario,
                          QString& pModalidade, QString& pTipoMarca, int& pVendedorUsuario, int& pDepartamentoUsuario,
                          int& pMecanicoUsuario);
    int BuscaVendedorPorUsuario(int Empresa, int Revenda, int Usuario, int& Departamento);
    int BuscaUsuarioPorVendedor(int Empresa, int Revenda, int Vendedor);
    int BuscaGerenteUsuario(int PUsuario);
    int ImpressoraRomaneio(int Item_Estoque);
    int BuscaSituacaoAprovacao(int Empresa, int Revenda, int Contato, int Funcao, int& Aprovacao, int Condicao);
    bool AchouDirNFe(QString& pPasta);
    rtl::TDateTime DataBD();
    int BuscaNumeroNF(int PCodFormulario, const QString& PScan);
    int BuscaFormularioNotas(const QString& PSaidaEntrada, const QString& POrigem);
    QString BuscaSerieNota(int CodFormulario);

    // --- credit check and receivables, forwarded to the server module (geral_credito_cliente.cpp) ---
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                               const QString& Tipo_Servico_OS, rtl::TDateTime DataProcessamento,
                               const QString& BancoDados, const QString& pParcelas);
    int VerificaCreditoCliente(int Empresa, int Revenda, int Contato, int Contador, int Nro_OS, int Cliente, int Status,
                               const QString& Tipo_Servico_OS, rtl::TDateTime DataProcessamento,
                               const QString& BancoDados, double& dPfTotPrazo, double& dPfTotVencido,
                               const QString& pParcelas);
    int ValidaClienteFaturamento(int Empresa, int Revenda, int Contato, int Nro_os, int ClienteFat,
                                 const QString& Tipo_Servico_os);
    // A new data set owned by this module, returned in pDatset, opened on the month rows the server sends
    // (left closed when it sends none); the server's answer.
    bool ValorTitulosAbertoMensal(dal::TClientDataSet*& pDatset, int pCliente, int pGrupo);
    double BuscaValoresNaoFaturados(int pCliente, int pGrupo);

    // --- prices, taxes and parts movements, forwarded to the server module (geral_comercial_cliente.cpp) ---
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, double Vlr_Peca, bool VerificarPermissaoItem,
                            int Nro_cliente, int Politica, const QString& OrigemContato);
    // With Vlr_Peca 0 and Politica 0.
    int Desconto_Individual(int Item_Estoque, double Pct_Desconto, bool VerificarPermissaoItem, int Nro_cliente,
                            const QString& OrigemContato);
    double CalculaPrecoCusto(int Empresa, int Revenda, int ItemEstoque, const QString& TipoTransacao, int pCliente);
    double CalculaPrecoAcrescimo(int PEmpresa, int PRevenda, int PItemEstoque, const QString& PTipoTransacao,
                                 double PValor);
    double CalculaCustoReposicao(int PEmpresa, int PRevenda, int Codigo_Interno);
    double CalculaCustoFidelidade(int PEmpresa, int PRevenda, int Codigo_Interno, double Perc_Lote, bool pGeral);
    void CalculaCustoFidelidadeDataset(dal::TDataPacket& pCds);
    // Without a date, the session's processing date; the shortest form discards the promotion price.
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao, rtl::TDateTime PData);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno, double& PrecoPromocao);
    int ItemEmPromocao(int PEmpresa, int PRevenda, int CodigoInterno);
    int RetornaCFO(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                   int Tributacao, QChar TipoItem, const QString& UFForaMunicipio, const QString& NCM,
                   int PIndicadorPresenca);
    int RetornaCodTributacao(int Empresa, int Revenda, const QString& TipoTransacao, int CodTributacao,
                             int pCodCliente, const QString& NCM, int PIndicadorPresenca);
    int PegaCodTributacaoPeca(const QString& ItemEstoque, const QString& EntradaSaida, double& PBasePis,
                              double& PBaseCofins);
    void CalculaImpostoNFAjuste(int PCodTributacao, int PCodFiscalOperacao, double PMargemLucro, double PValor_Item,
                                bool PEstPecas_St, const QString& PEntradaSaida, const QString& PCalculaPisCofins,
                                double PPctPis, double PPctCofins, double PPercentPis, double PPercentCofins,
                                zqgeral01::TImpostosAjuste& Resultado);
    void RetornaPctPisPctCofins(int Empresa, int Revenda, const QString& UF, const QString& TipoTransacao, int Cliente,
                                int Tributacao, const QString& TipoItem, const QString& UFForaMunicipio,
                                const QString& NCM, double& PctPISRefNCM, double& PctCOFINSRefNCM);
    void RetornaIndPresEConsFinal(int PEmpresa, int PRevenda, int PContato, int& PIndPres, QString& PConsFinal,
                                  const QString& PUFRevenda);
    bool ExisteIndicadorPresenca(int PEmpresa, int PRevenda, int PContato);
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
    double BuscaAliquotaICMS(int PCfop, int pEmpresa, int pRevenda);
    void AtualizaTotalOutros(const QString& PNrContato, const QString& PNrNota, const QString& PTransacao,
                             const QString& PSerie, const QString& PBaseICMS, const QString& PValorICMS,
                             const QString& PIsento, const QString& POutros, const QString& PBaseICMSRet,
                             const QString& PValorICMSRet, const QString& PBaseICMS_Outros,
                             const QString& PValorICMS_Outros, const QString& PBasePis, const QString& PValorPis,
                             const QString& PBaseCofins, const QString& PValorCofins, const QString& PCustoComICMSRet,
                             const QString& PCustoSemICMSRet);
    // Without a connection, the connection module's; without UsaTransacao, true.
    double MovimentaItem(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, int Codigo_Interno,
                         const QString& PCampo, const QString& Opcao, double Quantidade, bool UsaTransacao);
    double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo, const QString& Opcao,
                         double Quantidade, bool UsaTransacao);
    double MovimentaItem(int PEmpresa, int PRevenda, int Codigo_Interno, const QString& PCampo, const QString& Opcao,
                         double Quantidade);
    bool LancaEncerramentoItem(int PEmpresa, int PRevenda, int Codigo_Interno, rtl::TDateTime pDataInicialMovimento,
                               bool pEncerramento);
    bool GravaPecaPendenteOS(int Empresa, int Revenda, int Contato, int Nro_Solicitacao, int Nro_Lancamento,
                             int Nro_OS);
    int ItemSubstituido(int codempresa, int coditem);
    int BuscaUsuarioResgate(int iPfEmpresa, int iPfRevenda, int iPfUsuario);

    // --- customer contacts, telephony, messages and e-mail, forwarded (geral_contatos_cliente.cpp) ---
    // The routing kind and priority of a distribution; they cross as their ordinal numbers.
    enum TTipoEncaminhamento { teOficina, teVendas, teTodos };
    enum TPrioridadeEncaminhamento { peUltimoUsuario, peVendedorCampanha };
    // pDataInicialContato 0 (or less): each contact takes its campaign's or the processing date.
    void DistribuiContatos(const dal::TDataPacket& pClientes, const dal::TDataPacket& pcdsVenCliente,
                           const QString& psLcOrigem, const QString& psLcChassi, const QString& pedtSelCampanha,
                           const QString& plstVendedorCampanha, const QString& psLcDescricao, const QString& pDestino,
                           const QString& pedtSelVendedorCampanha, const QString& pedtDescricaoContatoGerado,
                           int piLcTipoRevisaoServico, int piLcTipoContato, int piLcSubTipoContato,
                           int piLcFormaContato, int piLcOrigemTrafego, int piLcAno, int piLcMes, int pCampanha,
                           bool pckbVerificarContatoAberto, bool pckbEncaminharUltimoUsuario,
                           rtl::TDateTime pDataInicialContato, TTipoEncaminhamento pTipoEncaminhamento,
                           TPrioridadeEncaminhamento pPrioridadeEncaminhamento, const QString& ListaDepartamentos);
    int GravaContatoCampanha(int Empresa, int Revenda, int Cliente, int Campanha, int Vendedor,
                             const QString& Descricao, const QString& Origem, int pTipoRevisaoServico,
                             const QString& pChassi, int pTipoContato, int pSubTipoContato, int Ano_Agenda,
                             int Mes_Agenda, int pFormaContato, int pOrigemTrafego, int pPeriodoRespostaQues,
                             const QString& pQuestionarioResp, const QString& pDataInicialContato);
    void GravaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Cliente, int Contato,
                              int Usuario, const QString& Tipo, const QString& Banco, const QString& TipoServicoOS,
                              const QString& TipoVeiculo, const QString& pChassi);
    void GravaContatoPosVenda(int Empresa, int Revenda, int Cliente, int Contato, int Usuario, const QString& Tipo,
                              const QString& Banco, const QString& TipoServicoOS, const QString& TipoVeiculo,
                              const QString& pChassi);
    void FechaContatoPosVenda(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int Contato,
                              const QString& Banco, int TipoPesquisa);
    void FechaContatoPosVenda(int Empresa, int Revenda, int Contato, const QString& Banco, int TipoPesquisa);
    bool MostrarCampanhas() { return dmGeralServer->MostrarCampanhas(); }
    bool UtilizaIntegracaoCentralTelefonica() { return dmGeralServer->UtilizaIntegracaoCentralTelefonica(); }
    bool PossuiAtendimentoAberto(int Empresa, int Revenda, int Vendedor, const QString& Tipo, QString& contatos,
                                 int Cliente) {
        return dmGeralServer->PossuiAtendimentoAberto(Empresa, Revenda, Vendedor, Tipo, contatos, Cliente);
    }
    void FechaContatoLigacaoTel(int Empresa, int Revenda, int Cliente, int Contato, int DDD, int Telefone,
                                const QString& Origem) {
        dmGeralServer->FechaContatoLigacaoTel(Empresa, Revenda, Cliente, Contato, DDD, Telefone, Origem);
    }
    QString Procura_Email(const QString& email_casa, const QString& email_trabalho, int CodCli) {
        return dmGeralServer->Procura_Email(email_casa, email_trabalho, CodCli);
    }
    QString Procura_Telefones(const QString& ddd, const QString& telefone, const QString& dddcelular,
                              const QString& celular, int CodCli) {
        return dmGeralServer->Procura_Telefones(ddd, telefone, dddcelular, celular, CodCli);
    }
    QString BuscaNomeCliente(int Cliente) { return dmGeralServer->BuscaNomeCliente(Cliente); }
    void EnviaEmail(const QString& pAssunto, const QString& pMensagem, const QString& pDestinatario,
                    const QString& pAnexo) {
        dmGeralServer->EnviaEmail(pAssunto, pMensagem, pDestinatario, pAnexo);
    }
    void IntervaloMsgTimer(int pUsuario, bool& pAbreMensagem, bool& pAbreAutoriza, bool& pAbreSolicita) {
        dmGeralServer->IntervaloMsgTimer(pUsuario, pAbreMensagem, pAbreAutoriza, pAbreSolicita);
    }
    // Area code and number of the call being answered, kept by the server module; the client's campaign pair
    // (SetaNroCampanha) stays apart from the server's.
    void SetaLigacaoTelefonica(int DDD, int Numero) {
        SetDDDLigacaoTelefonica(DDD);
        SetNroLigacaoTelefonica(Numero);
    }
    int DDDLigacaoTelefonica() const { return dmGeralServer->GetDDDLigacaoTelefonica(); }
    void SetDDDLigacaoTelefonica(int v) { dmGeralServer->SetDDDLigacaoTelefonica(v); }
    int NroLigacaoTelefonica() const { return dmGeralServer->GetNroLigacaoTelefonica(); }
    void SetNroLigacaoTelefonica(int v) { dmGeralServer->SetNroLigacaoTelefonica(v); }

    // --- properties read and written through the server module ---
    bool AtendeLigacao() const { return dmGeralServer->AtendeLigacao; }
    void SetAtendeLigacao(bool v) { dmGeralServer->AtendeLigacao = v; }
    bool bPbFormularioEhNFe() const { return dmGeralServer->GetbPbFormularioEhNFe(); }
    void SetbPbFormularioEhNFe(bool v) { dmGeralServer->SetbPbFormularioEhNFe(v); }
    QString sPbSerieNFe() const { return dmGeralServer->GetsPbSerieNFe(); }
    void SetsPbSerieNFe(const QString& v) { dmGeralServer->SetsPbSerieNFe(v); }
    QString sPbSerieNFeContingencia() const { return dmGeralServer->GetsPbSerieNFeContingencia(); }
    void SetsPbSerieNFeContingencia(const QString& v) { dmGeralServer->SetsPbSerieNFeContingencia(v); }
    QString sPbDepartamentoPromocao() const { return dmGeralServer->GetsPbDepartamentoPromocao(); }
    void SetsPbDepartamentoPromocao(const QString& v) { dmGeralServer->SetsPbDepartamentoPromocao(v); }

    // --- maintained general tables (geral_manutencao.cpp) ---
    // The snapshot of the last delete of a change-logged data set: a copy of its data on the deleted record
    // (only the newest is kept; the one before is released).
    dal::TClientDataSet* cdsLcDelete = nullptr;
    // The open company and dealer form's refresh of the dealer's executive-information link; the form sets it
    // while it is open. Run after a dealer's post, before its apply, unless the system is "NFE".
    std::function<void()> AtualizaRevendaEIS;
    // The telephone-exchange integration: while on, the phone of a call is written back into the customer's
    // person row. This system has no exchange integration, so it is off unless an integration turns it on.
    bool bPbIntegracaoCentralTelefonica = false;

    // Before a delete of a change-logged data set: the snapshot, then the standard step (the log is written
    // after the delete is applied).
    void LogBeforeDelete(dal::TDataSet* DataSet);
    // Refused posts and deletes show their dialog and stop silently (rtl::EAbort), the record left as it is.
    void cdsEmpresaBeforePost(dal::TDataSet* DataSet);
    void cdsRevendaAfterInsert(dal::TDataSet* DataSet);
    void cdsRevendaBeforePost(dal::TDataSet* DataSet);
    void cdsRevendaAfterPost(dal::TDataSet* DataSet);
    void cdsMenuBeforeDelete(dal::TDataSet* DataSet);
    void cdsMenuBeforePost(dal::TDataSet* DataSet);
    void cdsMntNumeradorBeforePost(dal::TDataSet* DataSet);
    static void cdsCodigoTributacaoReconcileError(dal::TClientDataSet* DataSet, const dal::EReconcileError& E,
                                                  dal::TUpdateKind UpdateKind, dal::TReconcileAction& Action);
    static void cdsMotivoAfterInsert(dal::TDataSet* DataSet);  // also cdsMotivo1
    static void cdsServidorNFeAfterInsert(dal::TDataSet* DataSet);
    static void cdsDocumentoAfterInsert(dal::TDataSet* DataSet);
    void cdsDepartamentoAfterInsert(dal::TDataSet* DataSet);
    void cdsCadDepartamentoAfterInsert(dal::TDataSet* DataSet);  // also cdsConDepartamento
    static void cdsCadDepartamentoBeforePost(dal::TDataSet* DataSet);
    static void cdsAprovacaoBeforePost(dal::TDataSet* DataSet);  // also cdsAprovacoes, cdsConAprovacao
    static void cdsMntAprovacaoBeforePost(dal::TDataSet* DataSet);
    static void cdsRomaneioUsuarioBeforePost(dal::TDataSet* DataSet);
    void cdsRealizaChamadaAfterPost(dal::TDataSet* DataSet);

    // --- grid layouts and text export (geral_grade.cpp) ---
    // Applies the logged-in user's saved layout of the grid on the screen NomeUnit: titles, widths, positions
    // and frozen columns. The layout rows of one screen are cached until another screen is asked for or a
    // layout is saved or removed. A failing read raises its error.
    void LeGrid(const QString& NomeUnit, TDBGridZubo* XGrid);
    // Replaces the user's saved layout of the grid with its current state, all or nothing (a column whose row
    // fails is left out); a blank screen name changes nothing. A connection lost on the way raises its error.
    void SalvaGrid(const QString& NomeUnit, TDBGridZubo* XGrid);
    // Deletes the user's saved layout of the grid; a failure is reported in the error dialog and log.
    void RemoveGrid(const QString& NomeUnit, TDBGridZubo* XGrid);
    // Writes the grid's titles and records into PDiretorio + PArquivo + ".txt" (the dealer's file folder
    // stands for its export folder), each value followed by ";". Without a folder the export file picker asks;
    // no name: a warning and no file. A file that cannot be written raises its error and leaves no file.
    void GeraTexto(TDBGridZubo* grdAux, const QString& PArquivo, const QString& PDiretorio);
    void GeraTexto(TDBGridZubo* grdAux, const QString& PArquivo);  // in the dealer's export folder
    // The export file picker, installed by the shell: true with the file name when the user closed it with OK.
    static std::function<bool(QString&)> EscolheArquivoExportacao;

    // --- interface skins (geral_skins.cpp) ---
    // Skin name "UserSkin", skins off at creation.
    TdxSkinController* dxSkinController1 = nullptr;
    // Lists the skin library's skins anew and applies the logged-in user's GER_USUARIO.SKIN (empty: skins off).
    // A missing skin library raises os::ELibraryError naming it.
    void VerificaSkin();
    // Switches to the skin named pSkin (exact name); "Padrão" switches skins off. A skin that fails to load is
    // told in a message box; skins are on afterwards in every case but "Padrão".
    void TrocaSkin(const QString& pSkin);
    // A copy of the skin list ("name=resource name" entries; empty before the first VerificaSkin).
    QStringList RetornaListaSkins() const { return sPvSkinList; }

    // --- parts-report check and lookups (geral_consultas.cpp) ---
    // Empty when every listed dealer (PRevendaRel: dealers of the session's company, or "company.dealer" pairs,
    // separated by ","; kind "A": every dealer of the company) has closed its parts for PDataFim's month (kind
    // "B": the month after); else the message naming the dealers that have not. A dealer item that is not a
    // whole number raises rtl::EConvertError naming it; a query error raises rtl::EDatabaseError.
    QString BloqueiaRelPecas(rtl::TDateTime PDataFim, const QString& PRevendaRel, const QString& PTipoRel);
    // The transaction type the destination dealer uses for the origin dealer's type; empty without a mapping.
    QString RetornaTipoTransacao(int pfEmpresa, int pfRevendaOrigem, int pfRevendaDestino,
                                 const QString& pfTipoTransacaoOrigem);
    static QString RemoveCaracterEspecialEmail(const QString& Email);
    static QString SQLEmpresaRevenda(const QString& PListaEmpresas, const QString& PCampoEmpresa,
                                     const QString& PCampoRevenda, int Opcao);

    // --- handlers ---
    void cdsEmpresaAfterScroll(dal::TDataSet* DataSet);
    void cdsRevendaBeforeOpen(dal::TDataSet* DataSet);
    void cdsGrupoAfterScroll(dal::TDataSet* DataSet);
    void cdsGrupoMenuBeforeOpen(dal::TDataSet* DataSet);
    void cdsGrupoMenuAfterInsert(dal::TDataSet* DataSet);
    void cdsRevendaAfterOpen(dal::TDataSet* DataSet);
    // The user's number shows 7 characters wide: cdsUsuario and cdsUsuarioV; the lists cdsUsuarioCon,
    // cdsUsuarioConUsuLog and cdsUsuarioConAlt.
    static void cdsUsuarioAfterOpen(dal::TDataSet* DataSet);
    static void cdsUsuarioConAfterOpen(dal::TDataSet* DataSet);
    // The change log is switched off: values written into these stay as plain data and are never applied.
    static void cdsBuscaClienteAfterOpen(dal::TDataSet* DataSet);
    static void cdsDigitroStatusAfterOpen(dal::TDataSet* DataSet);
    static void cdsContatosAbertosAfterOpen(dal::TDataSet* DataSet);
    // The standard apply, cancel and reconcile steps every declared data set takes (installed from the table).
    static constexpr void (&cdsPadraoAfterPost)(dal::TDataSet*) = dal::StandardAfterPost;
    static constexpr void (&cdsPadraoAfterDelete)(dal::TDataSet*) = dal::StandardAfterDelete;
    static constexpr void (&cdsPadraoAfterCacel)(dal::TDataSet*) = dal::StandardAfterCancel;
    static constexpr void (&cdsPadraoReconcileError)(dal::TClientDataSet*, const dal::EReconcileError&,
                                                      dal::TUpdateKind, dal::TReconcileAction&) =
        dal::StandardReconcileError;

    // --- fields ---
    int iPvUsuarioMenu = -1, iPvUsuarioFuncao = -1;
    QString sPvNomeUnitAnt;
    QString sPtForm, sPtMens, sPtSQL, sPtEmesage;  // the last error report received
    int iPtUsuario = 0, iPtEmpresa = 0, iPtRevenda = 0;
    bool bPbNaoMostraTela = false;
    bool bPbNotaEntradaERRO = false;
    QString sPbSelect;
    // Set when a module library refused the database version: the application is ending (the start-up must
    // not enter its event loop; a loop already running has been told to end).
    bool bPbEncerraAplicacao = false;

    cnx::TdmConexao* Conexao() const { return conexao_; }

private:
    void DataModuleCreate();
    void InstalaManutencao();
    // Queries of the maintenance rules: on cdsAux (a count is its first value, 0 without a row), and probes on
    // sdsAux (false when the query fails).
    void ConsultaAux(const QString& sql);
    int ContaAux(const QString& sql);
    bool SondaAux(const QString& sql);
    void DescartaLeGrid();
    bool ApagaGrid(const QString& NomeUnit, TDBGridZubo* XGrid);

    dal::TClientDataSet* cdsPvLeGrid = nullptr;  // the layout rows of the screen sPvNomeUnitAnt
    QStringList sPvSkinList;
    bool Conecta(bool driversNovos);
    // The master-detail link: before the detail opens, and after the master moves.
    void LigaDetalhe(dal::TClientDataSet* mestre, dal::TClientDataSet* detalhe, const QString& campo);
    void RecarregaDetalhe(dal::TClientDataSet* mestre, dal::TClientDataSet* detalhe, const QString& campo);

    QPointer<cnx::TdmConexao> conexao_;
    int Nro_Campanha = 0;
    QString Tipo_Campanha;
    std::deque<TRelatorioErro> relatorios_;
    bool abrindoDetalhe_ = false;
};

// The one general client module of the program (null until the main window creates it).
extern TdmGeral* dmGeral;
