#pragma once

// The functions of the billing module library libZqFaturamento01.so (C linkage names DLL_<name>), bound at
// their first call. Unlike the other module libraries it is started with the connection as well and has no
// version function; its hand-over and end are those of every module library (module_library_api.h) with the
// suffix "Faturamento01".

#include <QString>
#include <QVariant>

#include "data/general/module_library_api.h"

namespace zqfaturamento01 {

inline constexpr const char* kBiblioteca = "ZqFaturamento01";
inline constexpr const char* kSufixo = "Faturamento01";

// Starts the library for the session on the connection; true when it accepts the database version.
using InicializaFaturamento01Fn = bool(dal::TSQLConnection* conexao, const QString& versaoBD, int idSessao);
using AtualizaTAplicacaoFaturamento01Fn = zqmodulo::AtualizaTAplicacaoFn;
// Whether the invoice may still be changed: 0 when it may, otherwise a positive code with the reason in
// pMensagem (codes and texts in the library).
using ValidarAlteracaoNotaFiscalFn = int(int empresa, int revenda, int numeroNotaFiscal, int contador,
                                         const QString& serie, const QString& tipoTransacao, QVariant& pMensagem,
                                         int idSessao);
using FinalizaFaturamento01Fn = zqmodulo::FinalizaFn;
// The calls the library received, in order (tests read it); emptied when asked.
using DiarioFaturamento01Fn = void(QStringList& linhas, bool limpa);

} // namespace zqfaturamento01
