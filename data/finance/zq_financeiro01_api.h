#pragma once

// The functions of the finance module library libZqFinanceiro01.so (C linkage names DLL_<name>), bound at
// their first call. Its four life-cycle functions are those of every module library (module_library_api.h)
// with the suffix "Financeiro01"; the financial-integration module starts and ends it.

#include <QString>

#include "data/general/dbx_callback.h"
#include "data/general/module_library_api.h"

namespace zqfinanceiro01 {

inline constexpr const char* kBiblioteca = "ZqFinanceiro01";
inline constexpr const char* kSufixo = "Financeiro01";

// Posts the payment NrPagamento of a title (pTitulo, pDuplicata, pTipo of company and RevendaTitulo) to
// cash or bank; whether it was posted. Dates travel as text in the session's format.
using LancaCaixaBancosFn = bool(dal::TSQLConnection* conexao, int empresa, int revenda, int revendaTitulo, int operacao,
                                int operacaoPagamento, int nrPagamento, const QString& bancoDados,
                                const QString& tipoIntegracao, const QString& dataLancamento, TDBXCallback* mensagem,
                                int usuario, int titulo, const QString& duplicata, const QString& tipo, int idSessao);
// Creates the advance title of a card (TEF) payment on the connection; its number goes to titulo.
using CriaAdiantamentoTEFFn = bool(dal::TSQLConnection* conexao, int empresa, int revenda, int operacao, int cliente,
                                   int banco, int usuario, int nroLote, int parcelas, int origem, int departamento,
                                   double valor, const QString& bancoDados, const QString& historico,
                                   const QString& dataOperacao, int& titulo, TDBXCallback* mensagem, int idSessao);

} // namespace zqfinanceiro01
