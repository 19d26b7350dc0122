#pragma once

// The decisions the integration of one return invoice collects about the titles of the original sale, and
// their writing. The loaders (CarregaTitulosOrigem) place each marked return condition on the original sale's
// titles in memory: how much of each title is returned (a devolution), how much is settled on account from
// the trade-in advances' balance, and which new titles make up the difference; nothing is written until
// ProcessaDevolucao of the module runs the writers after every condition was loaded. One object serves one
// integration: the module's return road creates it and frees it when the road ends, whatever way it ends.
//
// Every lookup and row uses the company, dealer and database kind of the integration, so a return of another
// dealer than the session's (a scheduled run, the NF-e cancellation) matches and writes that dealer's titles;
// the session gives the posting user and the processing date of new financial operations.

#include <QString>
#include <memory>
#include <vector>

#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"

class TAplicacao;
class TDBXCallback;
class TdmIntegracaoFinanceiraServer;

// One title of the original sale and what to do with it. Bank, cash box and origin are texts (empty when null).
struct TTituloOrigem {
    int FEmpresa = 0, FRevenda = 0;
    int FOperacao = 0;
    int FTitulo = 0;
    QString FDuplicata;
    int FCliente = 0;
    QString FTipo;
    QString FStatus;
    int FCondicao = 0;
    QString FDescricaoCondicao;
    QString FTipoCobranca;
    QString FAutorizacao;
    int FDepartamento = 0;
    QString FBanco, FCaixa;
    QString FPrevisao;
    QString FOrigem;
    double FBasePCC = 0;
    bool FDevolucaoAutomatica = false;
    bool FDevolver = false;
    double FValorDevolucao = 0;
    double FValorPagamento = 0;
    QString FStatusDevolucao;
    QString FHistoricoDevolucao;
    bool FIntegraPeloTitulo = false;
};

// A new title to create for what the original titles did not absorb. Bank, cash box, origin and condition are
// SQL value texts (a number or "null"), as is the cross reference.
struct TTituloDiferenca {
    int FEmpresa = 0, FRevenda = 0;
    int FFatOperacao = 0;
    QString FTipo;
    QString FPagarReceber;
    int FTitulo = 0;
    QString FDuplicata;
    double FValorTitulo = 0;
    QString FTipoCobranca;
    QString FAutorizacao;
    QString FStatus;
    int FCliente = 0, FOperacao = 0, FDepartamento = 0, FUsuario = 0;
    rtl::TDateTime FDataEmissao = 0, FDataContabil = 0, FDataVencimento = 0;
    QString FHistorico;
    QString FBanco, FCaixa, FPrevisao, FOrigem;
    double FBasePCC = 0;
    rtl::TDateTime FDataUltimaAtualizacao = 0;
    QString FCondicao;
    QString FRefCruzada;
    int FRevendaRefCruzada = 0;
    bool FIntegraPeloTitulo = false;
};

// What the loaders already took from one original title.
struct TTituloPagoOuDevolvido {
    int FEmpresa = 0, FRevenda = 0;
    QString FTipo;
    int FTitulo = 0;
    QString FDuplicata;
    double FValorDevolvido = 0, FValorPago = 0;
    int FCliente = 0;
};

// An ordered list that owns its items. Add appends a copy of its argument (the caller keeps its own) and
// returns the index; Get answers the item at an index and Set puts an item there, freeing the one it
// replaces; an index outside the list raises rtl::EListError.
template <class T> class TListaTitulos {
public:
    TListaTitulos() = default;
    TListaTitulos(const TListaTitulos&) = delete;
    TListaTitulos& operator=(const TListaTitulos&) = delete;

    int Add(const T& item) {
        itens_.push_back(std::make_unique<T>(item));
        return Count() - 1;
    }
    T* Get(int Index) const { return itens_[Confere(Index)].get(); }
    void Set(int Index, std::unique_ptr<T> item) { itens_[Confere(Index)] = std::move(item); }
    int Count() const { return int(itens_.size()); }

private:
    size_t Confere(int Index) const {
        if (Index < 0 || Index >= Count())
            throw rtl::EListError(QStringLiteral("List index out of bounds (%1)").arg(Index));
        return size_t(Index);
    }
    std::vector<std::unique_ptr<T>> itens_;
};

class TListaTitulosOrigem : public TListaTitulos<TTituloOrigem> {
public:
    TTituloOrigem* GetTituloOrigem(int Index) const { return Get(Index); }
    void SetTituloOrigem(int Index, std::unique_ptr<TTituloOrigem> item) { Set(Index, std::move(item)); }
};

class TListaTitulosDiferenca : public TListaTitulos<TTituloDiferenca> {
public:
    TTituloDiferenca* GetTituloDiferenca(int Index) const { return Get(Index); }
    void SetTituloDiferenca(int Index, std::unique_ptr<TTituloDiferenca> item) { Set(Index, std::move(item)); }
};

class TListaTitulosPagoOuDevolvido : public TListaTitulos<TTituloPagoOuDevolvido> {
public:
    TTituloPagoOuDevolvido* GetTituloPagoOuDevolvido(int Index) const { return Get(Index); }
    void SetTituloPagoOuDevolvido(int Index, std::unique_ptr<TTituloPagoOuDevolvido> item) {
        Set(Index, std::move(item));
    }
};

class TNotaFiscalDevolucao {
public:
    // The return of the integration of company Empresa, dealer Revenda, on a database of kind BancoDados.
    TNotaFiscalDevolucao(TdmIntegracaoFinanceiraServer* modulo, TAplicacao* aplicacao, int Empresa, int Revenda,
                         const QString& BancoDados);
    TNotaFiscalDevolucao(const TNotaFiscalDevolucao&) = delete;
    TNotaFiscalDevolucao& operator=(const TNotaFiscalDevolucao&) = delete;

    TListaTitulosOrigem FAdiantamentosTrocoNaTroca;       // trade-in change advances ("troco na troca")
    TListaTitulosOrigem FTitulosFormulaCusteio;           // titles made by the vehicle cost formula
    TListaTitulosOrigem FTitulosFatDupFinanADCR;          // term and financing titles, the proposal's receivables
    TListaTitulosOrigem FTitulosCartao;                   // card titles
    TListaTitulosDiferenca FTitulosDiferenca;             // new titles to create
    TListaTitulosPagoOuDevolvido FTitulosPagoOuDevolvido; // what earlier conditions took from each title
    TdmIntegracaoFinanceiraServer* FdmIntegracaoFinanceiraServer; // not owned
    TAplicacao* FAplicacao;                                       // not owned
    // The integration's company, dealer and database kind.
    int FEmpresa, FRevenda;
    QString FBancoDados;

    // --- loaders: the current condition of the module is the return condition in work ---
    // Loads the original sale's titles for a payment type: "ADT" trade-in advances, "F"/"N" term titles, "P" a
    // difference title of the condition, "T" card titles, "FC" cost-formula titles; any other text nothing.
    // Database errors leave the loader.
    void CarregaTitulosOrigem(const QString& TipoPagto, int FatOperacaoOriginal, TDBXCallback* cbPfMensagem);
    void CarregaAdiantamentosTroco(int FatOperacaoOriginal);
    // The term titles, in the customer's deduction order ("D" last installments first, "C" first ones first;
    // any other order loads nothing), with the trade-in advance balance paying first.
    void CarregaTitulosFatura(int FatOperacaoOriginal, TDBXCallback* cbPfMensagem);
    void GeraDiferencaCondicao(TDBXCallback* cbPfMensagem);
    void CarregaTitulosCartao(int FatOperacaoOriginal, TDBXCallback* cbPfMensagem);
    void CarregaTitulosFormulaCusteio(int FatOperacaoOriginal, TDBXCallback* cbPfMensagem);
    // The first installment from "01" on that no title of the kind has under the return invoice's number and
    // customer.
    QString ProximaDuplicataLivre(const QString& Tipo);

    // --- writers (failures set the module's Erro; a database error outside their protected steps leaves) ---
    // A devolution of FValorDevolucao, the title's new status and the removal of the return's origin rows;
    // posted to accounting when IntegraContabil or the title asks for it.
    void DevolveTitulo(TTituloOrigem& ATituloOrigem, const QString& BancoDados, TDBXCallback* cbPfMensagem,
                       bool IntegraContabil);
    // An on-account payment of FValorPagamento and the title's new status.
    void BaixaTituloPorConta(TTituloOrigem& ATituloOrigem, const QString& BancoDados, TDBXCallback* cbPfMensagem);
    // The on-account payment that settles a trade-in advance, and the difference title the advance balance
    // calls for.
    void BaixaAdiantamentoTroco(TTituloOrigem& ATituloOrigem, const QString& BancoDados, TDBXCallback* cbPfMensagem);
    // The new title and, with a cross reference, its accounting posting. The insert is not protected.
    void GravaTituloDiferenca(TTituloDiferenca& ATituloDiferenca, const QString& BancoDados,
                              TDBXCallback* cbPfMensagem);

private:
    // The loaders whose difference titles differ in their fields.
    enum class TCarga { Cartao, Cheque, Fatura, FormulaCusteio, Troco };
    // A difference title of the value for the loader; Formula is the cost-formula title it stands for.
    TTituloDiferenca NovoTituloDiferenca(TCarga Carga, double Valor, TDBXCallback* cbPfMensagem,
                                         const TTituloOrigem* Formula = nullptr);
    // Whether the original sale is a finished invoice of the integration's company and dealer.
    bool VendaOriginalExiste(int FatOperacaoOriginal);

    // What one writer does, by the step table of the return settlement.
    struct TBaixa {
        bool Devolucao;          // FIN_DEVOLUCAO (else FIN_TITULO_PAGAMENTO)
        bool Contabil;           // posted to accounting
        QString UltimoArgumento; // of the cross-reference lookup
        QString Status;          // the title's status afterwards
    };
    void Baixa(TTituloOrigem& t, const TBaixa& b, const QString& BancoDados, TDBXCallback* cbPfMensagem);
};
