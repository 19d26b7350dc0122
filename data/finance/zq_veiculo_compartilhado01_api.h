#pragma once

// The functions of the shared-vehicle module library libZqVeiculoCompartilhado01.so (C linkage names
// DLL_<name>), bound at their first call; each ends with the session id. No session object or connection is
// handed over before them.

#include <QString>

#include "data/general/module_library_api.h"
#include "platform/rtl/date_time.h"

namespace zqveiculocompartilhado01 {

inline constexpr const char* kBiblioteca = "ZqVeiculoCompartilhado01";
inline constexpr const char* kSufixo = "VeiculoCompartilhado01";

// Reads a vehicle into the library; the answer is not used.
using LerVeiculoFn = int(int empresa, const QString& veiculo, bool recarrega, int idSessao);
// The reference date of a vehicle for a cost-formula line; the given date when it has none.
using BuscaReferenciaFn = double(const QString& veiculo, const QString& formula, int empresa, int linhaFormula,
                                 rtl::TDateTime data, int idSessao);
// The bonus records of a vehicle and bonus group ("§"-separated records of ";"-separated fields) into dados.
using BuscaDadosBonusFn = void(QString& dados, const QString& veiculo, const QString& chassi, const QString& modelo,
                               const QString& edicao, const QString& pacote, const QString& dtaFatFabrica,
                               const QString& dtaVenda, int empresa, int anoFabricacao, int anoModelo, int portas,
                               const QString& grupoBonus, int versao, int idSessao);

} // namespace zqveiculocompartilhado01
