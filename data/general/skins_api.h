#pragma once

// The skin library "Skins" as the general client module calls it (functions bound by name at the first call).

#include <QStringList>

#include "platform/os/module_resources.h"

namespace skins {

inline constexpr char kBiblioteca[] = "Skins";
// The resource type of the skin files.
inline constexpr char kTipoRecurso[] = "DXSKINS";

// Fills the list with one "skin name=resource name" entry per skin of the library.
using AssignSkinsFn = void(QStringList& lista);
// The library's module handle, from which the skin resources are read.
using ExportHandleFn = const os::TModuleResources*();

} // namespace skins
