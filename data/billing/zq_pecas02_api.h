#pragma once

// The functions of the second parts module library libZqPecas02.so (C linkage names DLL_<name>), bound at
// their first call: the session object and connection handed over, then the stock adjustment of an item.

#include <QStringList>

#include "data/general/module_library_api.h"
#include "platform/rtl/date_time.h"

namespace zqpecas02 {

inline constexpr const char* kBiblioteca = "ZqPecas02";
inline constexpr const char* kSufixo = "Pecas02";

using AtualizaTAplicacaoPecas02Fn = zqmodulo::AtualizaTAplicacaoFn;
// Adjusts the stock of a dealer's item from a date-time; the last argument is always 0.
using AcertaEstoqueFn = void(int empresa, int revenda, int item, rtl::TDateTime data, int zero);
// The calls the library received, in order (tests read it); emptied when asked.
using DiarioPecas02Fn = void(QStringList& linhas, bool limpa);

} // namespace zqpecas02
