#pragma once

// The decisions the integration of one return invoice collects about the titles of the original sale, and
// the current return object through which the module's loaders and writers reach them. One object serves one
// integration: the module creates it for a return road and frees it when the road ends.

class TAplicacao;
class TdmIntegracaoFinanceiraServer;

class TNotaFiscalDevolucao {
public:
    TNotaFiscalDevolucao() = default;
    virtual ~TNotaFiscalDevolucao() = default;
    TNotaFiscalDevolucao(const TNotaFiscalDevolucao&) = delete;
    TNotaFiscalDevolucao& operator=(const TNotaFiscalDevolucao&) = delete;

    TdmIntegracaoFinanceiraServer* FdmIntegracaoFinanceiraServer = nullptr; // not owned
    TAplicacao* FAplicacao = nullptr;                                       // not owned

    // Makes an object the current return object while it lives; the previous one comes back after.
    class TAtual {
    public:
        explicit TAtual(TNotaFiscalDevolucao* atual);
        ~TAtual();
        TAtual(const TAtual&) = delete;
        TAtual& operator=(const TAtual&) = delete;

    private:
        TNotaFiscalDevolucao* anterior_;
    };
};

// The current return object (null outside a return road).
extern TNotaFiscalDevolucao* NotaFiscalDevolucao;
