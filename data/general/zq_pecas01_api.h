#pragma once

// The functions of the parts module library libZqPecas01.so, all bound at their first call.

#include <QString>

#include "data/general/module_library_api.h"
#include "platform/rtl/date_time.h"

namespace zqpecas01 {

inline constexpr const char* kBiblioteca = "ZqPecas01";
inline constexpr const char* kSufixo = "Pecas01";

// Moves a quantity field of a dealer's stock item; the field's new quantity, -1 when it fails.
using MovimentaItemConFn = double(dal::TSQLConnection* conexao, int empresa, int revenda, int codigoInterno,
                                  const QString& campo, const QString& opcao, double quantidade, bool usaTransacao,
                                  int zero);
// Posts the closing of an item from a start date; whether it was posted.
using LancaEncerramentoItemFn = bool(int empresa, int revenda, int codigoInterno, rtl::TDateTime dataInicial, int zero,
                                     bool encerramento);

}  // namespace zqpecas01
