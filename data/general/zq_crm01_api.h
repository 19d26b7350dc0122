#pragma once

// The functions of the CRM module library libZqCRM01.so, all bound at their first call.

#include "data/general/module_library_api.h"

namespace zqcrm01 {

inline constexpr const char* kBiblioteca = "ZqCRM01";
inline constexpr const char* kSufixo = "CRM01";

// The user who redeems a customer's contacts for the given user.
using BuscaUsuarioResgateCRM01Fn = int(int empresa, int revenda, int usuario, int idSessao);

}  // namespace zqcrm01
