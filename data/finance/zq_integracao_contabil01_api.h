#pragma once

// The functions of the accounting-integration module library libZqIntegracaoContabil01.so (C linkage names
// DLL_<name>), bound at their first call. Before each of them the caller hands over the session object and
// a connection (DLL_AtualizaTAplicacaoIntegracaoContabil01); every call ends with the session id.

#include <QString>

#include "data/general/dbx_callback.h"
#include "data/general/module_library_api.h"
#include "platform/rtl/date_time.h"

namespace zqintegracaocontabil01 {

inline constexpr const char* kBiblioteca = "ZqIntegracaoContabil01";
inline constexpr const char* kSufixo = "IntegracaoContabil01";

// Integrates (or, with kind "C", undoes) the accounting of an invoice operation; whether it was done.
using IntegraContabilidadeFn = bool(const QString& tipoIntegracao, dal::TSQLConnection* conexao, int usuario,
                                    int empresa, int revenda, int operacao, TDBXCallback* mensagem, int numeroNota,
                                    int segundoInteiro, int primeiroInteiro, bool primeiroLogico, bool segundoLogico,
                                    int idSessao);
// Posts one accounting entry of a kind ("A", "L", "P", "D"); whether the posting was made. A date of 0 is
// "no date".
using LancaContabilidadeFn = bool(const QString& tipoLancamento, dal::TSQLConnection* conexao, int empresa, int revenda,
                                  int referencia, int operacao, int usuario, TDBXCallback* mensagem,
                                  const QString& complemento, rtl::TDateTime dataLancamento, int parcela,
                                  const QString& duplicata, int refCruzada, const QString& titulo, int idSessao);
// The accounting cross-reference code of a title kind, operation kind and collection type for a cash box,
// bank and origin (-1 for none); -1 when there is none. It fills the posting dealer and, when none is found,
// the text that tells which one is missing (sent to the callback as well when mostraMensagem).
using BuscaRefCruzadaFn = int(int empresa, int revenda, int caixa, int banco, int origem, const QString& tipo,
                              const QString& tipoOperacao, const QString& tipoCobranca, double& revendaLancamento,
                              QString& mensagemFalta, TDBXCallback* mensagem, bool mostraMensagem,
                              const QString& bancoDados, int idSessao);

} // namespace zqintegracaocontabil01
