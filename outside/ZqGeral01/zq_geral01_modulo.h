#pragma once

#include "outside/zq_sessao_modulo.h"

// The sessions and the journal of this library.
inline zqstandin::Modulo& ModuloGeral01() {
    static zqstandin::Modulo& m = *new zqstandin::Modulo(QStringLiteral("Geral01")); // never destroyed
    return m;
}
