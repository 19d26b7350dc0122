#pragma once

// The financial-integration server module: turns an invoice operation of the billing tables into finance
// (receivable and payable titles, payments, cash-box and accounting postings, follow-ups of customer and
// vehicle data) and undoes it when the invoice is cancelled. Its one entry for an invoice operation is
// IntegraFinanceiro, which loads the invoice and its payment conditions and runs the road of the
// integration kind ("N" new invoice, "D" return invoice, "C" cancellation) in one transaction.
//
// The module follows the server-module frame under its own policy row (command store, parameter values
// written only with a nested select on SQL Server, dealer 1 before each open, the finance module library
// started by CriadmServer and ended with the module, every SQL data set closed on destroy). Every SQL text
// is built at run time; values written into them are integers from integer fields or texts through
// rtl::QuotedStr.

#include <QChar>
#include <QPointer>
#include <QString>
#include <functional>
#include <memory>

#include "connection/dm_conexao.h"
#include "data/general/dm_geral.h"
#include "data/general/server_module_frame.h"
#include "platform/data/client_dataset.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/date_time.h"

class TNotaFiscalDevolucao;
namespace fin {
struct TLinha;
struct TChaveTitulo;
} // namespace fin

class TdmIntegracaoFinanceiraServer : public TServerModule {
    Q_OBJECT
    // The return object's loaders and writers work on the module's data sets, fields and helpers.
    friend class TNotaFiscalDevolucao;

public:
    // Builds the module's data sets on the connection module's connection and runs the frame's creation
    // steps. The first module created becomes the program's (dmIntegracaoFinanceiraServer). The general
    // module (the program's dmGeral when null) gives numbering and function rights.
    TdmIntegracaoFinanceiraServer(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral);
    ~TdmIntegracaoFinanceiraServer() override;

    // The SQL data sets of the module; sdsAuxiliar, sdsAuxiliarA and sdsAuxiliarB have providers that take
    // the client's command text.
    static const QList<TServerDataSet>& DataSets();

    // --- components ---
    dal::TSQLDataSet *sdsInformacaoNota = nullptr, *sdsCondicoesNota = nullptr, *sdsCondicaoDias = nullptr,
                     *sdsFormaPagamento = nullptr, *sdsInformacaoFormula = nullptr, *sdsCondicaoDiasPolitica = nullptr,
                     *sdsTaxaAdministradora = nullptr, *sdsParametro = nullptr, *sdsIntegraFinanceiro = nullptr,
                     *sdsAux = nullptr, *sdsAuxA = nullptr, *sdsAuxiliar = nullptr, *sdsAuxiliarA = nullptr,
                     *sdsAuxiliarB = nullptr, *sdsTitulosLancados = nullptr, *sdsSaldoCaixa = nullptr,
                     *sdsDevolucoes = nullptr, *sdsPagamentos = nullptr, *sdsVeiPagamento = nullptr,
                     *sdsInformacaoVeiculo = nullptr, *sdsPagamentoPorConta = nullptr;
    // In-memory copies of the queries (no provider).
    dal::TClientDataSet *cdsInformacaoNota = nullptr, *cdsCondicoesNota = nullptr, *cdsCondicaoDias = nullptr,
                        *cdsFormaPagamento = nullptr, *cdsInformacaoFormula = nullptr,
                        *cdsCondicaoDiasPolitica = nullptr, *cdsTitulosPolitica = nullptr,
                        *cdsTitulosLancados = nullptr, *cdsDevolucoes = nullptr, *cdsPagamentos = nullptr,
                        *cdsPagamentoPorConta = nullptr;

    // --- public methods ---
    // Integrates one invoice operation. DataProcessamento is a date-time text in the session's format (read
    // before anything else: rtl::EConvertError naming it); TipoIntegracao "N", "D" or "C" (a sale of subtype
    // "D" is integrated as "N" without an original operation, as "D" with one; "C" is never rewritten; any
    // other letter does nothing); Tipo an optional filter letter of the invoices; TestaCaixaAberto "N" skips
    // the cash-box date checks. The answer is true when no step failed in this call.
    // The work runs in one transaction on Conexao: when the caller holds none, the call's own transaction is
    // committed when the answer is true and rolled back when it is false or an exception leaves the call (it
    // travels on); a concurrency conflict of that transaction runs the whole call again. When the caller
    // holds one, the caller decides (false: roll back). Every working data set is closed at the end, also
    // when an exception leaves.
    bool IntegraFinanceiro(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int FatOperacao,
                           const QString& BancoDados, const QString& NotaFatura, const QString& TipoIntegracao,
                           const QString& DataProcessamento, TDBXCallback* cbPfMensagem, int pUsuario,
                           const QString& Tipo, const QString& TestaCaixaAberto);

    // --- the finance module library (the session object and the connection are handed over first, with 0 as
    // the session; errors of the library reach the caller) ---
    // Whether the payment NrPagamento of the title (pTitulo, pDuplicata, pTipo) was posted to cash or bank.
    bool LancaCaixaBancos(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int RevendaTitulo, int Operacao,
                          int OperacaoPagamento, int NrPagamento, const QString& BancoDados,
                          const QString& TipoIntegracao, const QString& DataLancamento, TDBXCallback* cbPfMensagem,
                          int pUsuario, int pTitulo, const QString& pDuplicata, const QString& pTipo);
    // Creates the advance title of a card (TEF) payment; its number goes to iPfTitulo.
    bool CriaAdiantamentoTEF(dal::TSQLConnection* cPfConexao, int iPfEmpresa, int iPfRevenda, int iPfOperacao,
                             int iPfCliente, int iPfBanco, int iPfUsuario, int iPfNroLote, int iPfParcelas,
                             int iPfOrigem, int iPfDepartamento, double dPfValor, const QString& sPfBancoDados,
                             const QString& sPfHistorico, const QString& tPfDataOperacao, int& iPfTitulo,
                             TDBXCallback* cbPfMensagem);

    // The cost-formula titles of a vehicle sold directly by the factory (the proposal's vehicle): one new
    // financial operation for them, then a payable or receivable per formula line (a bonus line grouped by
    // bonus group). DataProcessamento is read like IntegraFinanceiro's. All or nothing in one transaction on
    // Conexao, as IntegraFinanceiro runs; the answer is true when no title failed in this call.
    bool PegaInformacaoFormulaVD(int Empresa, int Revenda, int Proposta, int Usuario, const QString& DataProcessamento,
                                 const QString& BancoDados, dal::TSQLConnection* Conexao, TDBXCallback* cbPfMensagem);

    // Starts the finance library (InicializaFinanceiro); false when it refuses the database version, whose
    // version text then goes to pVersaoDll.
    bool CriadmServer(QString& pVersaoDll) override { return InicializaFinanceiro(pVersaoDll); }

    // Set by the creation step when the finance library refused the database version.
    bool bPbEncerraAplicacao = false;

    // --- services of the neighbouring modules the steps use ---
    // The next number of a numerator inside the transaction of the connection.
    int BuscaProximoNumeroTran(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, const QString& PTabela,
                               const QString& PCampo, int PIncremento);
    // The next number of a numerator in a transaction of its own.
    int BuscaProximoNumero(int PEmpresa, int PRevenda, const QString& PTabela, const QString& PCampo, int PIncremento);
    bool PermissaoFuncao(int PUsuario, int PFuncao);
    // The first column of the first row as an integer, -1 without a row or on error (connection module).
    int ExecutaSQLInteger(const QString& sPfComando);
    bool EmTransacao() const;

protected:
    // --- state shared by the steps of one call ---
    bool Erro = false;
    double ValorTotal = 0;
    quint8 ParcelasProcessadas = 0, ParcelasProcessadasCartao = 0, ParcelasProcessadasChequePre = 0,
           ParcelasProcessadasCR = 0, ParcelasCartao = 0;
    double NumeroTituloCT = 0;
    double Taxa = 0;
    int NumeroDiasCartao = 0;
    QChar NotaFiscalFatura;
    double ValorDevolucao = 0;
    rtl::TDateTime DataDevolucao = 0;
    int NotaDevolucao = 0;
    double ValorTotalFaturado = 0;
    double ValorTotalNota = 0;
    double ValorAdTroco = 0;
    bool Integrou = false;
    rtl::TDateTime DataAtual = 0;
    QString incide_pis_st, incide_cofins_st, incide_csll;
    QString sPvVencFixo;
    double Base_PCC_NF = 0, Base_PCC_Titulo = 0, tot_csll = 0, tot_pis = 0, tot_cofins = 0;
    QString sPvFatura;
    QString sPvVeiculo;
    int iPvCondicaoPolitica = 0;

    // --- loaders ---
    // The invoice header rows of the operation into cdsInformacaoNota (Tipo restricts them by their lines),
    // then the customer's retention flags; whether there was an invoice.
    bool CarregaInformacaoNota(int Empresa, int Revenda, int FatOperacao, const QString& Tipo);
    // The operation's payment conditions into cdsCondicoesNota, one row per condition or per group;
    // whether there was one.
    bool CarregaCondicoesNota(int Empresa, int Revenda, int FatOperacao, const QString& Tipo);
    // Opens the query with the text and copies it into the client data set (the one copy routine: field
    // definitions of the query, every row, positioned on the first; the query is closed); whether it had a row.
    bool AbreCopia(dal::TSQLDataSet* sds, dal::TClientDataSet* cds, const QString& texto);
    // Opens the query with the text; the caller reads and closes it.
    void AbreConsulta(dal::TSQLDataSet* sds, const QString& texto);

    // A step that catches a database error hands it here first: a concurrency conflict inside the call's
    // own transaction leaves the step, so the whole call runs again in a new transaction.
    void RepassaConflito(const std::exception& e) const;

    // --- steps of the roads ---
    // Walks the operation's payment conditions while no failure is met and writes each one's titles by the
    // first letter of its payment type (cash, term, single installment, cheque, card, advance, the
    // proposal's cheques and cards, the customer's credit); Erro tells a failure.
    virtual void GeraTitulosCondicao(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                                     QChar TipoIntegracao, TDBXCallback* cbPfMensagem, const QString& Tipo,
                                     const QString& TestaCaixaAberto);
    // The follow-ups of a new invoice; each ignores the errors of its own updates and leaves Erro alone (a
    // concurrency conflict of the call's own transaction still runs the whole call again).
    // The customer's invoice statistics (a normal sale with receivables) and last movement.
    virtual void AtualizaEstatisticaCliente(int Cliente, const QString& BancoDados, rtl::TDateTime Data);
    // The index of the payable title of a newly bought vehicle (its commercialization kind, else the
    // parameters).
    virtual void AtualizaIndiceTituloVeiculo(int Empresa, int Revenda, const QString& BancoDados, int FatOperacao);
    // The due date of the purchase payable of the sold new vehicle, or its re-installment by the
    // commercialization policy (whose errors reach the caller).
    virtual void AjustaVencimentoTituloVeiculo(int Empresa, int Revenda, const QString& BancoDados, int FatOperacao);
    // The due date of the payable of a used vehicle under bank guarantee in the contact's proposal.
    virtual void AjustaVencimentoGarantiaUsado(int Empresa, int Revenda, const QString& BancoDados, int Contato);
    // The cost-formula titles of the operation's vehicles; Erro tells a failure.
    virtual bool GeraTitulosFormulaCusteio(int Empresa, int Revenda, TDBXCallback* cbPfMensagem,
                                           dal::TSQLConnection* Conexao, const QString& BancoDados, int FatOperacao);
    // Undoes the integration of the invoice title by title (cancels, deletes, moves to a financial operation,
    // reverses cash, returns the invoice's share of a title shared with other invoices), then its advance uses; a
    // cancelled return also reverses its devolutions and on-account payments on the original sale. It walks its own
    // copy of the launched titles. Erro tells a failure; a title with payments stops it.
    virtual void CancelaIntegracaoFinanceira(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                                             QChar TipoIntegracao, rtl::TDateTime Data, TDBXCallback* cbPfMensagem,
                                             int pUsuario);
    // Writes what the return object collected: the trade-in advances settled, the term titles paid on account
    // and returned, the card and cost-formula titles returned, the difference titles created. A database or
    // conversion error sets Erro and ends it.
    virtual void ProcessaDevolucao(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                                   QChar TipoIntegracao, TDBXCallback* cbPfMensagem);
    // The return object of the running return road (null outside it).
    std::unique_ptr<TNotaFiscalDevolucao> NotaFiscalDevolucao;

    // The working data sets closed at the end of every call, in their closing order.
    static const QStringList& DataSetsDeTrabalho();
    // Points the working data sets at the call's connection (sdsPagamentos keeps its own).
    void ConectaDataSets(dal::TSQLConnection* Conexao);

    // --- title-writing helpers (they read through sdsAuxiliar and close it; database errors of the reads
    // reach the caller) ---
    // The accounting cross-reference code of a title kind ("CX", "CR", ...), operation ("LC", "PG", ...) and
    // collection type for a cash box, bank and origin (-1: none, compared with null), looked up under the
    // posting dealer, which goes to RevendaLancamento; -1 when there is none, and then, when asked, the
    // message telling what is missing.
    int BuscaRefCruzadaTitulo(int Empresa, int Revenda, int Caixa, int Banco, int Origem, const QString& Tipo,
                              const QString& TipoOperacao, const QString& TipoCobranca, int& RevendaLancamento,
                              TDBXCallback* cbPfMensagem, bool MostraMensagem);
    // The origin code when FIN_ORIGEM has it for the dealer, else "null" (also for an empty code or one that is
    // not a whole number, which is not looked up).
    QString ValidaOrigem(int Empresa, int Revenda, const QString& Origem);
    // The gate release of a sale's title, for a department identified "O" or "V" only: the next counter of
    // the operation, the absolute value. A database error of the insert leaves the routine.
    void GravaPortaria(int Empresa, int Revenda, double Titulo, int Operacao, int Cliente, int Departamento,
                       const QString& Duplicata, const QString& NroAprovacao, const QString& Tipo,
                       const QString& Situacao, double Valor, int RevendaTitulo);
    // The title's shares of the invoice's retained CSLL, PIS and COFINS, in proportion to its value.
    void CalculaRetencoes(double ValorTitulo, double TotalNota, double CsllNota, double PisNota, double CofinsNota,
                          double& Csll, double& Pis, double& Cofins);
    // The bank's collection fee when the department and the customer both charge it; 0 otherwise.
    double BuscaTaxaCobranca(int Empresa, int Revenda, int Banco, int Cliente, int Departamento);
    // The customer of a title of a consumer-credit (CDC) or leasing sale of the invoice's contact: the finance
    // company for the financing condition when the sales are billed to it ("F"), else the contact's customer;
    // 0 when the sale is not of that kind.
    int BuscaClienteCDC(int Empresa, int Revenda, int Contato);
    int BuscaClienteLeasing(int Empresa, int Revenda, int Contato);
    int BuscaClienteFinanciado(int Empresa, int Revenda, int Contato, bool Leasing);
    // The history complements: the invoice's insurance claim and plate, or its vehicle and chassis, into
    // sPvVeiculo; whether the invoice (vehicle) was found.
    bool BuscaSinistro(int Empresa, int Revenda, int FatOperacao);
    bool BuscaVeiculoNota(int Empresa, int Revenda, int FatOperacao);
    // Whether the date is a working day: its calendar row says "N"; without a row, any weekday.
    bool DiaUtil(int Empresa, int Revenda, rtl::TDateTime Data, const QString& BancoDados);
    // The date itself when it is a working day, else the next one.
    rtl::TDateTime ProximoDiaUtil(int Empresa, int Revenda, rtl::TDateTime Data, const QString& BancoDados);
    // The day on which Dias working days after the date have been counted (the date itself for 0 or less).
    rtl::TDateTime SomaDiasUteis(int Empresa, int Revenda, rtl::TDateTime Data, int Dias, const QString& BancoDados);
    // The one walk of both: Dias working days after the date, or (ProprioDia) the first working day from the
    // date on. Past 3,660 days without a working day it raises rtl::Exception with the calendar's message.
    rtl::TDateTime CaminhaDiasUteis(int Empresa, int Revenda, rtl::TDateTime Data, int Dias, bool ProprioDia,
                                    const QString& BancoDados);

    // --- cash-box titles ---
    // Writes the cash title of the current condition (kinds "N", "D") or the reverse of the current launched
    // cash title (kind "C"): checks that the cash box is active and open on the posting date, the settled "CX"
    // title, the gate release of a sale, the accounting posting when asked, and the later balances when it
    // was posted into a closed day. Failures set Erro; a failing gate release leaves the routine.
    void GravaTituloCaixa(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados, QChar TipoIntegracao,
                          QChar OrigemDados, TDBXCallback* cbPfMensagem, int UsuarioTitulo, bool IntegraContabil,
                          const QString& TestaCaixaAberto);
    // Whether the cash box of the posting is registered as inactive.
    bool VerificaCaixaInativo(int Empresa, int Revenda, QChar TipoIntegracao);
    // Whether the cash box of the posting is open on the posting date (DataAtual for kind "C", else the
    // invoice's date), which goes to DataLancamento; DiaEncerrado tells a closed day that was accepted.
    bool VerificaCaixaAberto(int Empresa, int Revenda, const QString& BancoDados, QChar TipoIntegracao,
                             bool& DiaEncerrado, rtl::TDateTime& DataLancamento);
    // Whether the cash box takes postings on the date: an open day, or a closed day of a non-operational box
    // for a user holding function 270 (then DiaEncerrado).
    bool VerificaDiaCaixa(int Empresa, int Revenda, int Caixa, const QString& BancoDados, rtl::TDateTime Data,
                          bool& DiaEncerrado);
    // Carries the value into the balances of the days after the date; false (error swallowed) on failure.
    bool AtualizaSaldoCaixa(int Empresa, int Revenda, int Caixa, rtl::TDateTime Data, double Valor);
    // TIPO_DEVOLUCAO_AUTOMATICA of the dealer's financial parameters; 1 without a value.
    int BuscaTipoDevolucaoAutomatica(int Empresa, int Revenda);
    // "Ref. Nota(s) Fiscal(is): " (or the cancellation's prefix) with every invoice number of the operation and
    // the customer's name.
    QString HistoricoNotas(QChar TipoIntegracao);

    // --- the vehicle proposal ---
    // Links the proposal payment the receivable stands for (kind "N") or clears the link (any other kind);
    // a plain sale then settles its trade-in payments. Whether its own statements ran; a failure also sets
    // Erro (a failure met before the call is kept).
    bool VinculaPagamentoProposta(int Empresa, int Revenda, int Contato, int Operacao, double Titulo, int Cliente,
                                  int Condicao, const QString& Duplicata, const QString& TipoTitulo,
                                  const QString& BancoDados, double Valor, rtl::TDateTime Vencimento,
                                  QChar TipoVinculo);
    // Settles each open receivable of a trade-in payment of the invoice's proposal against the open payable of
    // the trade-in, under one new financial operation. Failures set Erro.
    void BaixaTitulosAvaliacao(int Empresa, int Revenda, int Operacao, const QString& BancoDados);

    // --- title generation by payment condition ---
    // Loads the installment days of the current condition (ascending days) into cdsCondicaoDias.
    void CarregaCondicaoDias(int Empresa);
    // The advance that pays the current advance condition (workshop payment forms, the vehicle proposal, the
    // service orders' forms), into cdsFormaPagamento; whether there is one. A proposal advance whose balance
    // is below the payment sets Erro with message 2639.
    bool BuscaAdiantamento(int Empresa, int Revenda, int Contato, int Condicao, int NroDias,
                           TDBXCallback* cbPfMensagem);
    // The cheque (Tipo 1) or card (Tipo 2) title of the contact's proposal that the current condition stands
    // for, with balance for it, into cdsFormaPagamento; whether there is one.
    bool BuscaTituloProposta(int Empresa, int Revenda, int Tipo, int Contato);
    // Moves the proposal's titles paid with the condition's kind of payment (and their accounting entries) to
    // the invoice's operation. Letter "B" refuses an advance with payments (message 2605, Erro) but still moves.
    void TransfereTitulosProposta(int Empresa, int Revenda, int Contato, int Operacao, int NumeroNota, QChar Letra,
                                  TDBXCallback* cbPfMensagem);
    // Settles the customer's credit title that pays an entry invoice (the invoice's own, or one of the
    // condition's origin and value).
    void BaixaTituloCredito(int Empresa, int Revenda, const QString& BancoDados);

    // --- titles by payment type (failures set Erro; a refused gate release leaves the routine) ---
    // One receivable installment of the current condition (and day row); ValorInformado 0: the condition's value.
    void GravaTituloReceber(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                            double ValorInformado);
    // One payable installment of an entry invoice; the retained ICMS of a Honda vehicle invoice is deducted.
    void GravaTituloPagar(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados, double ValorInformado,
                          TDBXCallback* cbPfMensagem, bool IntegraContabil);
    // One post-dated cheque; cheques of one number and customer take the next free duplicate.
    void GravaTituloCheque(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados);
    // Card installment ParcelasProcessadasCartao of ParcelasCartao; a fixed-day bank walks to a working day
    // (none within the bound: Erro and the walk's message).
    void GravaTituloCartao(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                           TDBXCallback* cbPfMensagem);
    // One advance title ("P" payable to the customer or "R"); its number and "00" go to Titulo and Duplicata.
    // ValorInformado 0: the condition's value.
    void GravaTituloAdiantamento(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados, double& Titulo,
                                 QString& Duplicata, const QString& PagarReceber, TDBXCallback* cbPfMensagem,
                                 bool IntegraContabil, double ValorInformado = 0);
    // Pays the advance found in cdsFormaPagamento (dealer RevendaTitulo, below 1: Revenda) with the condition's
    // value; a value above its balance sets Erro and writes nothing. Condicao -1: none.
    void BaixaAdiantamento(int Empresa, int Revenda, int Operacao, const QString& BancoDados,
                           TDBXCallback* cbPfMensagem, int RevendaTitulo, int Condicao, bool IntegraContabil);

    // What a row's insert needs of the accounting cross reference: title kind, operation, collection type, and
    // the cash box, bank and origin (-1: none).
    struct TRefCruzada {
        QString Tipo, Operacao, Cobranca;
        int Caixa = -1, Banco = -1, Origem = -1;
    };
    // Inserts the row on sdsIntegraFinanceiro. With IntegraContabil the cross reference is looked up first
    // under the dealer (none: its message, Erro, nothing written) and written as REVENDA_REFCRUZADA,
    // REFCRUZADA after the row's columns. Whether the row was written (a database error sets Erro).
    bool GravaLinha(const QString& Tabela, const fin::TLinha& Linha, bool IntegraContabil, const TRefCruzada& Ref,
                    int Empresa, int Revenda, TDBXCallback* cbPfMensagem);

    // --- cancellation (the title in hand is the current row of cdsTitulosLancados; statements that write set Erro
    // on a database error, reads let it travel) ---
    // The dealer's automatic devolution: on without a parameter row, a value or with "S".
    bool DevolucaoAutomaticaAtiva(int Empresa, int Revenda);
    // The launched titles of the operation (Titulo -1: all; else that title) into cdsTitulosLancados, a settled
    // advance replaced by the receivable that carries it; for kind "D" the operation's payments stand in when it
    // has no title and the current condition returns automatically. Whether there was a row.
    bool BuscaTitulosLancados(int Empresa, int Revenda, int Operacao, int Titulo, const QString& Duplicata,
                              const QString& Tipo, const QString& TipoIntegracao);
    // Whether the title has payments (a sum other than 0 by more than 0.001).
    bool TituloPossuiPagamento(int Empresa, int Revenda);
    // Status "CA" with the cancellation date (and the user, unless -1).
    void CancelaTitulo(int Empresa, int Revenda, const QString& BancoDados, int Usuario);
    // Deletes the title with its history, gate releases, receipts and origin rows and clears its proposal links;
    // every statement runs even when an earlier one failed.
    void ExcluiTitulo(int Empresa, int Revenda, const QString& BancoDados);
    // Moves a cheque or card title the invoice only consumed to a new "Operacao Financeira", with its posting.
    // A duplicate that is not a number raises rtl::EConvertError before anything is written.
    void LancaTituloOperacaoFinanceira(int Empresa, int Revenda, const QString& BancoDados, int Usuario,
                                       rtl::TDateTime Data, TDBXCallback* cbPfMensagem);
    // The part of the operation's titles that originated in the invoice operation (0 when none).
    double SomaTitulosOrigem(int Empresa, int Revenda, int FatOperacao, int Operacao);
    // The original sale's titles removed by a return whose condition does not return automatically (0 when none).
    double SomaTitulosExcluidosDevolucao(int Empresa, int Revenda, int FatOperacao);
    // Deletes the advance payments of the invoice's advance conditions and reopens each advance ("PP" while still
    // used, else "EM"); goes on after a failure.
    void EstornaUsoAdiantamentos(int Empresa, int Revenda, int Operacao, const QString& BancoDados);
    // The return road on the current title of the original sale: its devolutions, then its on-account payments,
    // reversed while Acumulado is below TotalEstorno, and its status recomputed.
    void EstornaDevolucoesTitulo(int Empresa, int Revenda, const QString& BancoDados, double& TotalEstorno,
                                 double& Acumulado);
    void EstornaPagamentosPorConta(int Empresa, int Revenda, const QString& BancoDados, double& TotalEstorno,
                                   double& Acumulado);

    // --- automatic devolution ---
    // Returns ValorDevolucao against the open titles of the invoice's operation, then of the contact's proposal
    // advance, and credits what neither placed (a receivable for a sale; a payable or an advance for an entry
    // invoice, with the alert). Erro tells a failed devolution row.
    void GeraDevolucaoAutomatica(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                                 QChar TipoIntegracao, TDBXCallback* cbPfMensagem);
    // One devolution row on the title in hand for what is left to return, up to its open balance ("DE" when that
    // balance is returned whole).
    void GravaDevolucaoTitulo(int Empresa, int Revenda, const QString& BancoDados);
    // The advance title of the contact's first proposal payment into cdsTitulosLancados; whether there is one.
    bool BuscaAdiantamentoProposta(int Empresa, int Revenda, int Contato);
    // One internal message to each user of FIN_PARAMETRO.USU_ALERTA_DEVOLUCAO (a list of user codes; anything else
    // raises rtl::EConvertError naming it).
    void AlertaUsuariosDevolucao(int Empresa, int Revenda, const QString& BancoDados, const QString& Mensagem);
    // What GeraDevolucaoAutomatica has placed so far in one call.
    double TotalDevolvido = 0;

    // --- vehicle payable re-installment by commercialization policy (no error is caught) ---
    // The payment condition of the policy for that many days in stock into iPvCondicaoPolitica; whether found.
    bool BuscaCondicaoPolitica(int Empresa, int Revenda, int Politica, int Dias);
    // The installments of iPvCondicaoPolitica into cdsCondicaoDiasPolitica, by ascending days.
    void CarregaCondicaoDiasPolitica(int Empresa);
    // Replaces the one open payable of the purchase under the policy's origins by the installments of the
    // condition (the old title copied into FIN_TITULO_ORIGEM); titles no longer open are told to function 286.
    void ReparcelaTituloPolitica(int Empresa, int Revenda, int Operacao, int Politica);
    // One internal message to every user of the function, a second apart.
    void EnviaMensagemFuncao(int Funcao, const QString& Assunto, const QString& Mensagem, const QString& BancoDados);

    // --- cost-formula titles (the current row of cdsInformacaoFormula) ---
    // The title of a formula line or bonus group, Origem "N" (invoice) or "D" (direct sale); always true, a
    // failure sets Erro.
    bool GravaTituloFormulaPagar(int Empresa, int Revenda, const QString& Comunicados, const QString& Origem,
                                 TDBXCallback* cbPfMensagem, double Valor, const QString& BancoDados, int Operacao);
    bool GravaTituloFormulaReceber(int Empresa, int Revenda, const QString& Comunicados, const QString& Origem,
                                   TDBXCallback* cbPfMensagem, double Valor, const QString& BancoDados, int Operacao);
    // The bonus records of the current row's vehicle, one title per bonus group; whether the last writer did.
    bool GravaTitulosBonus(int Empresa, int Revenda, const QString& Origem, TDBXCallback* cbPfMensagem,
                           const QString& BancoDados, int Operacao);
    // The due date of a formula title: "S" the day Dias of the next month, "C" of the same month (the date's
    // own day when Dias is not above 0, the month's last day past its end), else the date plus Dias.
    rtl::TDateTime CalculaVencimentoFormula(const QString& TipoVecto, int Dias, rtl::TDateTime Data);
    // A new financial operation ("Operacao Financeira"); its number, also when the insert failed (Erro).
    int CriaOperacaoFinanceira(int Empresa, int Revenda, TDBXCallback* cbPfMensagem, rtl::TDateTime Data, int Usuario,
                               const QString& BancoDados);

    // Runs a statement on sdsIntegraFinanceiro; its error reaches the caller.
    void ExecutaComando(const QString& texto);
    // Runs a statement of a follow-up on sdsIntegraFinanceiro; an error is ignored (a conflict of the call's own
    // transaction leaves, so the call runs again).
    void ExecutaIgnorando(const QString& texto);

    // Runs a statement of the module's writers on sdsIntegraFinanceiro; a database error sets Erro (a
    // conflict of the call's own transaction leaves instead) and answers false.
    bool ExecutaGravacao(const QString& texto);
    // The first column of the first row of a lookup on sdsAuxiliar (null without a row); the data set is closed.
    QVariant BuscaValor(const QString& texto);

private:
    // The session id into iPvIDSessao, then the library's start with the session's database version and its
    // version text: the frame's start of the policy's libraries.
    bool InicializaFinanceiro(QString& pVersaoDll) { return TServerModule::CriadmServer(pVersaoDll); }
    // The roads of one run of IntegraFinanceiro (steps 3 to 6), inside its transaction.
    void Integra(dal::TSQLConnection* Conexao, int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                 QString TipoIntegracao, TDBXCallback* cbPfMensagem, int pUsuario, const QString& Tipo,
                 const QString& TestaCaixaAberto);
    void FechaDataSetsDeTrabalho();
    // Runs the work of a public call in one transaction on Conexao: its own one (committed unless Erro is set, run
    // again on a concurrency conflict) when the caller holds none, else the caller's. Every working data set is
    // closed at the end, also when an exception leaves.
    void RodaNaTransacao(dal::TSQLConnection* Conexao, const std::function<void()>& trabalho);
    // The vehicle-title query of the follow-ups: the open payable of the entry invoice of each new vehicle of the
    // operation's invoices of that kind ("S" sale, "E" purchase), first vehicle first.
    QString ConsultaTituloVeiculo(int Empresa, int Revenda, int FatOperacao, const QString& Colunas,
                                  const QString& TipoTransacao);
    // The titles of the formula rows in cdsInformacaoFormula (negative values made positive when asked and the
    // line says so); the last writer's answer, true when none ran.
    bool GravaTitulosFormula(int Empresa, int Revenda, const QString& Origem, TDBXCallback* cbPfMensagem,
                             const QString& BancoDados, int Operacao, bool TrocaSinal);
    // The one writer behind GravaTituloFormulaPagar ("P") and GravaTituloFormulaReceber ("R").
    void GravaTituloFormula(QChar PagarReceber, int Empresa, int Revenda, const QString& Comunicados,
                            const QString& Origem, TDBXCallback* cbPfMensagem, double Valor, const QString& BancoDados,
                            int Operacao);

    // --- the title family's common rules ---
    // The columns every title of the family carries: AUTORIZACAO "S", STATUS "EM", the invoice operation, the
    // invoice's operation, department and user, its date as issue and accounting date, the date of the change
    // and the history (with the claim after the prefix, ComSinistro).
    void ColunasTitulo(fin::TLinha& Linha, int Empresa, int Revenda, int FatOperacao, const QString& BancoDados,
                       bool ComSinistro);
    // The title's share of the invoice's retention base (the receivables' VAL_BASE_PCC, else the PIS or COFINS
    // substitution base), into Base_PCC_NF and Base_PCC_Titulo.
    double BasePccTitulo(double Valor, bool Receber);
    // The first duplicate counter from Contador on that no title of the kind, number and customer has.
    quint8 DuplicataLivre(int Empresa, int Revenda, const QString& Tipo, const QString& Titulo, int Cliente,
                          quint8 Contador);
    // The customer of the invoice: CLIENTE_FATURAMENTO (when asked and set) or CLIENTE.
    int ClienteNota(bool Faturamento);
    // The title's customer: the leasing sale's, else (ComCDC) the consumer-credit sale's, else the invoice's.
    int ClienteTitulo(int Empresa, int Revenda, bool ComCDC, bool Faturamento);
    // The highest customer title number of the kind plus 1.
    double ProximoTituloCliente(int Empresa, int Revenda, const QString& Tipo, int Cliente);
    // The kind "L" accounting posting of a written title; false from the library sets Erro.
    void LancaContabilTitulo(int Empresa, int Revenda, TDBXCallback* cbPfMensagem, const QString& Duplicata,
                             const QString& Titulo);
    // The retained ICMS a Honda dealer deducts from the payables of a vehicle invoice (0 otherwise).
    double DeducaoIcmsRetido(int Empresa, int Revenda);
    // The share of one retention a receivable carries: its proportional share, or (Resto) what the call's
    // earlier receivables left of the invoice's retention; never more than that.
    static double ParteRetencao(double Parte, double TotalNota, double JaLancado, bool Resto);

    // --- the roads of the title generation ---
    // One call of GeraTitulosCondicao as its roads see it.
    struct TChamadaTitulos {
        int Empresa, Revenda, FatOperacao;
        QString BancoDados;
        QChar TipoIntegracao;
        TDBXCallback* cbPfMensagem;
        QString Tipo, TestaCaixaAberto;
        bool IntegraContabil = false; // of the current condition
        bool ChequePropostaFeito = false;
        QChar Letra{};
    };
    using TEstrada = void (TdmIntegracaoFinanceiraServer::*)(TChamadaTitulos&);
    // The road of each payment-type letter.
    static TEstrada EstradaDaLetra(QChar Letra);
    void EstradaAdiantamento(TChamadaTitulos& c);
    void EstradaCaixa(TChamadaTitulos& c);
    void EstradaPrazo(TChamadaTitulos& c);
    void EstradaParcelaUnica(TChamadaTitulos& c);
    void EstradaCheque(TChamadaTitulos& c);
    void EstradaCartao(TChamadaTitulos& c);
    void EstradaChequeProposta(TChamadaTitulos& c);
    void EstradaCartaoProposta(TChamadaTitulos& c);
    void EstradaCredito(TChamadaTitulos& c);
    // The proposal's cheque (H) or card (R) titles moved and released.
    void TransfereELibera(TChamadaTitulos& c, int TipoProposta, const QString& TipoTitulo);

    // --- the cancellation's walk ---
    struct TChamadaCancelamento {
        int Empresa, Revenda, FatOperacao;
        QString BancoDados;
        QChar TipoIntegracao;
        rtl::TDateTime Data;
        TDBXCallback* cbPfMensagem;
        int Usuario;
        bool Retorno; // the return road: cash reversals set Integrou
    };
    // Walks a copy of cdsTitulosLancados taken before the walk, each title's origin share read first, restoring
    // the set whenever a devolution reloaded it; stops on Erro.
    void CaminhaTitulosLancados(const TChamadaCancelamento& c);
    // Treats the title in hand; whether a devolution reloaded cdsTitulosLancados.
    bool TrataTituloLancado(const TChamadaCancelamento& c, double ParteOrigem);
    // The return road's reversal of what the return did on the original sale.
    void EstornaEfeitosDevolucao(const TChamadaCancelamento& c);
    // The rows of the launched-title query (titles, or the payments standing in for them) with the filter into
    // cdsTitulosLancados, settled advances replaced by their receivables; whether there was a row.
    bool CopiaTitulosLancados(const QString& Filtro, const QString& Ordem, bool Pagamentos, bool ComComoAbater);
    // One pass of the automatic devolution over cdsTitulosLancados, then the credit of the rest.
    void PassagemDevolucao(int Empresa, int Revenda, int FatOperacao, const QString& BancoDados, int Operacao,
                           TDBXCallback* cbPfMensagem, const QString& PagarReceber);
    // The sum of a column of the title's rows in a table, rounded to cents (0 without rows).
    double SomaDoTitulo(const QString& Tabela, const QString& Coluna, const fin::TChaveTitulo& Chave);
    // Writes the title's new status after a reversal.
    void AtualizaStatusTitulo(const fin::TChaveTitulo& Chave, const QString& BancoDados, const QString& Status);
    // The key of the title in hand under the call's company and dealer.
    fin::TChaveTitulo ChaveLancado(int Empresa, int Revenda) const;
    // Stores one internal message from the system (user 0), stamped with the processing date at the clock's time.
    void GravaMensagem(int Usuario, const QString& Assunto, const QString& Mensagem, const QString& BancoDados);

    QPointer<cnx::TdmConexao> conexao_;
    QPointer<TdmGeral> geral_;
    bool transacaoPropria_ = false; // the running call owns its transaction
};

// Pads the value's decimal text with "0" in front up to the width (7 and 2 give "07"; 123 stays "123").
QString ZerosEsquerda(int valor, int largura);

// Creates the program's financial-integration module (owned by owner) and starts the finance library. A
// refused database version shows its message and sets the module's bPbEncerraAplicacao; a missing library
// raises os::ELibraryError naming it (no module is left behind).
TdmIntegracaoFinanceiraServer* CriaDmIntegracaoFinanceira(QObject* owner, cnx::TdmConexao* conexao, TdmGeral* geral);

// The program's financial-integration module (null until created).
extern TdmIntegracaoFinanceiraServer* dmIntegracaoFinanceiraServer;
