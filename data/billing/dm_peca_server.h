#pragma once

// The parts server module: the stock movement of a whole invoice when it is posted ("N"), cancelled ("C") or
// deleted ("E"). The movement walks a fixed list of invoice steps and, for each parts line, a fixed list of
// line steps; each step is one function, kept in the file of its area (frame, line stock, closing, and the
// demand, order, notice, FCI, boutique and recount steps). Every statement is SQL text with its values
// written in: integers as decimal text, texts through rtl::QuotedStr, decimals with a point, dates through
// DataPSql/DataHoraPSql for the caller's database kind.
//
// The movement is all or nothing: without a transaction on the caller's connection it runs in one of its own,
// committed only when it succeeds and run again (bounded) when it lost a concurrency conflict; inside the
// caller's transaction it runs after a savepoint, rolled back to when it is refused or fails.

#include <QString>

#include "data/billing/dm_peca_server_contexto.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"
#include "platform/data/sql_connection.h"
#include "platform/data/sql_dataset.h"
#include "platform/rtl/exceptions.h"

class TDBXCallback;
class TdmFuncoesGerais;
class TdmGeral;

// A refusal of the availability checks: the movement ends with its result (1 or 2), undoing what it did.
class ERecusaMovimento : public rtl::Exception {
public:
    ERecusaMovimento(int codigo, const QString& mensagem) : rtl::Exception(mensagem), Codigo(codigo) {}
    int Codigo;
};

class TdmPecaServer : public dal::TDataModule {
    Q_OBJECT
public:
    // Creates the module's components on its own connection (in this system the one shared connection).
    TdmPecaServer(QObject* owner, dal::TSQLConnection* conexao);

    dal::TSQLDataSet *sdsTrNF01 = nullptr, *sdsTrNF02 = nullptr, *sdsTrNF03 = nullptr, *sdsTrNF04 = nullptr,
                     *sdsAuxMensagem = nullptr, *sdsAux2Mensagem = nullptr, *sdsBAux = nullptr, *sdsAuxB = nullptr,
                     *sdsAuxPecas = nullptr, *sdsFCI = nullptr;
    dal::TClientDataSet *cdsTrNF02 = nullptr, *cdsTrNF03 = nullptr;

    // The message of the last refused or failed movement; emptied at the start of each call.
    QString sPvMensagemErro;

    // Moves the stock of the invoice: 0 done; 1 the stock of an item does not allow the cancellation or
    // deletion; 2 an item has a negative quantity; 3 the movement failed (the message in sPvMensagemErro and
    // the three work texts in "integrapecas.txt"). At 1, 2 and 3 nothing of the movement stays.
    // cbPfMensagem is accepted and not used.
    int MovimentaEstoqueNota(dal::TSQLConnection* PConexao, int PEmpresa, int PRevenda, int PNumeroNota,
                             const QString& PSerie, const QString& PTipoTransacao, int PContador,
                             const QString& PBancoDados, const QString& POperacao, const QString& PDataProcessamento,
                             TDBXCallback* cbPfMensagem, const QString& POrigem);

    // Saves the text as the one line of "integrapecas.txt" in the current folder, replacing an older file.
    static void GravaIntegraPecas(const QString& texto);
    // True when one of the fourteen held quantities of the item in the dealership is below 0.
    bool ItemComQuantidadeNegativa(int PEmpresa, int PRevenda, int PItem);
    // Moves the FCI batches of one line: codes, prices and quantities are ";"-separated texts (decimal comma
    // allowed), one batch per code; PCarimbo is the date-time literal a new batch enters with. A line of
    // several codes without a quantity for one of them raises rtl::Exception. PQuantidadeLinha is not used.
    void MovimentaFCIItem(dal::TSQLConnection* PConexao, const QString& POperacao, const QString& PEmpresa,
                          const QString& PRevenda, const QString& PTipo, const QString& PSubtipo, const QString& PItem,
                          const QString& PCodigos, const QString& PPrecos, const QString& PQuantidades,
                          const QString& PCarimbo, double PQuantidadeLinha);

    // Hands the item to the second parts module library for its stock adjustment from the date (a date text):
    // the session object, the connection module's connection and the session id first, then the adjustment.
    // The library is loaded at the first call; a missing library or function raises os::ELibraryError there.
    void AcertaEstoquePecas(int PEmpresa, int PRevenda, int PItem, const QString& PData);

    dal::TSQLConnection* Conexao() const { return conexao_; }

    // --- SQL text pieces shared by the steps ---
    static QString Num(double valor); // point as decimal separator, no thousands separator
    static QString Txt(const QString& texto);
    // Hundredths, halves away from zero, on the value's decimal text.
    static double Centesimos(double valor);
    // The six invoice conditions, with an optional alias ("FMC.").
    static QString ChavesNota(const TContextoMovimento& m, const QString& alias = QString());
    // EMPRESA, REVENDA and ITEM_ESTOQUE of the invoice's dealership.
    static QString ChavesItem(const TContextoMovimento& m, int item);
    // The rows of a repurchase or partner-order table the invoice served: the invoice's company and dealership
    // and its number, series, type and counter as the outgoing invoice.
    static QString ChavesNotaSaida(const TContextoMovimento& m);

private:
    using TEtapaNota = void (TdmPecaServer::*)(TContextoMovimento&);
    using TEtapaLinha = void (TdmPecaServer::*)(TContextoMovimento&, TValoresLinha&);

    // One attempt of the whole movement (inside its transaction or savepoint).
    void Movimenta(TContextoMovimento& m);
    // Closes the data set, gives it the text and opens it (Abre) or runs it (Executa).
    static void Abre(dal::TSQLDataSet* sds, const QString& sql);
    static int Executa(dal::TSQLDataSet* sds, const QString& sql);
    // A column of the open data set as a number; 0 without a row or for a null.
    static double Soma(dal::TSQLDataSet* sds, const QString& campo);
    // The query's rows into the client data set: field definitions rebuilt from the query (name, type, size, not
    // required), every row by position; the copy on its first row and the query closed.
    static void CopiaParaMemoria(dal::TSQLDataSet* origem, dal::TClientDataSet* copia);
    QString DataSql(const TContextoMovimento& m, rtl::TDateTime data) const;
    // The next number of the table's numbering field in the invoice's dealership, inside the movement's
    // transaction (the general module's numbering).
    static int ProximoNumeroTran(const TContextoMovimento& m, const QString& tabela, const QString& campo);
    // The month of the database's date, read once per movement.
    static int MesBanco(TContextoMovimento& m);

    // --- invoice steps (dm_peca_server_movimento.cpp) ---
    void Preparacao(TContextoMovimento& m);          // 1
    void Indicadores(TContextoMovimento& m);         // 2
    void Capa(TContextoMovimento& m);                // 3
    void Sinais(TContextoMovimento& m);              // 4
    void TransacaoOrigem(TContextoMovimento& m);     // 5
    void Contato(TContextoMovimento& m);             // 6
    void VendedoresDevolucao(TContextoMovimento& m); // 7
    void LeLinhas(TContextoMovimento& m);            // 8
    void CapaBoutique(TContextoMovimento& m);        // 9
    void PercorreLinhas(TContextoMovimento& m);      // 10
    void Encerramento(TContextoMovimento& m);        // 11

    // --- line steps ---
    void IniciaLinha(TContextoMovimento& m, TValoresLinha& l);              // 1
    void ZeraDemandaMensal(TContextoMovimento& m, TValoresLinha& l);        // 2
    void BuscaSolicitacaoGarantia(TContextoMovimento& m, TValoresLinha& l); // 3
    void CodigoPublico(TContextoMovimento& m, TValoresLinha& l);            // 4
    void CustoSaidaTotal(TContextoMovimento& m, TValoresLinha& l);          // 5
    void ValoresLinha(TContextoMovimento& m, TValoresLinha& l);             // 6
    void LotesFCI(TContextoMovimento& m, TValoresLinha& l);                 // 7
    void LinhaBoutique(TContextoMovimento& m, TValoresLinha& l);            // 8
    void ConferenciaPendente(TContextoMovimento& m, TValoresLinha& l);      // 9
    void Custos(TContextoMovimento& m, TValoresLinha& l);                   // 10
    void EncomendasOrdens(TContextoMovimento& m, TValoresLinha& l);         // 11
    void BlocoSubtipo(TContextoMovimento& m, TValoresLinha& l);             // 12
    void QuantidadesSubtipo(TContextoMovimento& m, TValoresLinha& l);       // 13
    void DatasDemanda(TContextoMovimento& m, TValoresLinha& l);             // 14
    void EntradaPedidos(TContextoMovimento& m, TValoresLinha& l);           // 15
    void PisoValorEstoque(TContextoMovimento& m, TValoresLinha& l);         // 16

    // --- pieces of line step 12 ---
    void QuantidadePedida(TContextoMovimento& m, TValoresLinha& l);
    void VerificaDisponibilidade(TContextoMovimento& m, TValoresLinha& l);
    void ComprometidaFabricacao(TContextoMovimento& m, TValoresLinha& l);
    void SolicitacaoSemEstoque(TContextoMovimento& m, TValoresLinha& l);
    void AtualizacaoPrincipal(TContextoMovimento& m, TValoresLinha& l);
    void TransitoTransferencia(TContextoMovimento& m, TValoresLinha& l);
    void MovimentaColunaComprometida(TContextoMovimento& m, TValoresLinha& l);
    void LiberaRecompra(TContextoMovimento& m, TValoresLinha& l);
    void ReservasOrcamentosPrecos(TContextoMovimento& m, TValoresLinha& l);
    void PrecoAutomaticoUltimaCompra(TContextoMovimento& m, TValoresLinha& l);
    // --- pieces of line step 13 ---
    void ReservasBalcao(TContextoMovimento& m, TValoresLinha& l); // the four counter-reservation statements
    void Terceiros(TContextoMovimento& m, TValoresLinha& l);
    void PertenceTerceiros(TContextoMovimento& m, TValoresLinha& l);
    void Armazem(TContextoMovimento& m, TValoresLinha& l);
    void Litigio(TContextoMovimento& m, TValoresLinha& l);
    // --- pieces of line step 14 ---
    void OrdemTransacao(TContextoMovimento& m, TValoresLinha& l);
    void DemandaVendas(TContextoMovimento& m, TValoresLinha& l);
    // --- pieces of line step 15 ---
    void AvisosDivergencia(TContextoMovimento& m, TValoresLinha& l);
    void RecebimentoPedido(TContextoMovimento& m, TValoresLinha& l);
    void ChegadaPendentes(TContextoMovimento& m, TValoresLinha& l);
    // --- pieces of the arrival (dm_peca_server_chegada.cpp) ---
    struct TChegada; // the working values of one item's arrival
    void DistribuiChegada(TContextoMovimento& m, TValoresLinha& l, TChegada& c);
    // Marks the pending rows of the conditions as arrived ("5", or "1" at the ordering dealership of another
    // dealership's contact) on the moving moment's date.
    void ChegamPendentes(TContextoMovimento& m, const TChegada& c, const QString& condicoes);
    void AvisosChegada(TContextoMovimento& m, TValoresLinha& l, const TChegada& c);
    void SMSChegada(const TContextoMovimento& m, int cliente, const QString& descricao);
    // Steps the movement's message moment back one second, and on while sender and recipient already have a
    // message at it; the moment's date-time literal.
    QString CarimboLivre(TContextoMovimento& m, int origem, int destino);
    void GravaMensagem(TContextoMovimento& m, int origem, int destino, const QString& assunto,
                       const QString& texto);

    // --- FCI batches and boutique documents ---
    void MovimentaLoteFCI(dal::TSQLConnection* conexao, const QString& letra, const QString& empresa,
                          const QString& revenda, const QString& tipo, const QString& subtipo, const QString& item,
                          const QString& codigo, const QString& preco, const QString& carimbo,
                          const QString& quantidade);
    void InsereCapaBoutique(const TContextoMovimento& m, const QString& observacao, dal::TSQLDataSet* sds,
                            const QString& documento, const QString& entradaSaida);
    void InsereItemBoutique(const TContextoMovimento& m, dal::TSQLDataSet* sds, const QString& documento,
                            const QString& sequencia, const QString& quantidade, const QString& item);

    // --- closing steps (dm_peca_server_fechamento.cpp) and recount ---
    void FechamentoNota(TContextoMovimento& m);
    void EncerraAtendimentoBalcao(TContextoMovimento& m);
    void RecontagemReservas(TContextoMovimento& m);

    // On the rows of the conditions: moves a quantity column by q with the sign (a null counting as 0 with
    // comNulo), with ORDEM_TRANSACAO + 1 when asked, then sets it to 0 where it is below the floor. With
    // guarda a subtraction only applies where the column holds at least q.
    void MovimentaComPiso(const QString& tabela, const QString& condicoes, const QString& coluna, bool comNulo,
                          const QString& sinal, const QString& q, const QString& piso, bool ordemTransacao,
                          bool guarda = false);

    // The program's general and general-functions modules; rtl::Exception when they do not exist yet.
    static TdmGeral& Geral();
    static TdmFuncoesGerais& FuncoesGerais();

    dal::TSQLConnection* conexao_;
};

// The program's parts server module, created at first use on the general module's connection and owned by the
// application object. Raises rtl::Exception when the general module does not exist yet.
TdmPecaServer* PecaServer();
