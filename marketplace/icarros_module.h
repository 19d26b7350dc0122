#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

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

// The module's functions as the client calls them. The library (lib<kModuleLibrary>.so in the module
// folder) is loaded at the first call and each function is bound by name at its own first call; a missing
// library or function raises os::ELibraryError at that call. Texts are converted between the system's
// strings and the module's 8-bit code page (windows-1252) here.
void ModuloInicializa();
void ModuloFinaliza();
QString ModuloIntegra(int servico, const QString& json);
// The reply of service 8 for one make; nothing when the module produced none.
std::optional<QString> ModuloVersoes(const QString& json);

// Where the module is looked for: the program's folder unless set. Setting it drops the bindings made so
// far, so the next call loads the library again from there.
void DefinePastaModulo(const QString& pasta);

} // namespace icarros
