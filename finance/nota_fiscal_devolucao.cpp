/*
 * Each TAtual sets the current return object for its lifetime and then restores the previous one,
 * so scopes nest.
 */
#include "finance/nota_fiscal_devolucao.h"

TNotaFiscalDevolucao* NotaFiscalDevolucao = nullptr;

TNotaFiscalDevolucao::TAtual::TAtual(TNotaFiscalDevolucao* atual) : anterior_(NotaFiscalDevolucao) {
    NotaFiscalDevolucao = atual;
}

TNotaFiscalDevolucao::TAtual::~TAtual() {
    NotaFiscalDevolucao = anterior_;
}
