#pragma once

// The outside marketplace module: its library name and the four functions the client binds by name.
// Texts cross in the system's 8-bit code page; a reply stays valid until the next call into the module.
namespace icarros {

inline constexpr const char* kModuleLibrary = "TarnekiCarros";

extern "C" {
using TDLL_Inicializa_iCarros = void (*)();
using TDLL_Finaliza_iCarros = void (*)();
// Runs service `servico` with the request text; returns the reply text.
using TDLL_Integra_iCarros = const char* (*)(int servico, const char* json);
// Service 8 (versions of one make): the reply goes to *reply; false when none was produced.
using TDLL_Versoes_iCarros = bool (*)(const char** reply, const char* json);
}

}  // namespace icarros
