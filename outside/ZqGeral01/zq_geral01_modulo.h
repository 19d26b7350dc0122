#pragma once

#include "outside/zq_sessao_modulo.h"

// The sessions and the journal of this library.
inline zqstandin::Modulo& ModuloGeral01() {
    static zqstandin::Modulo m(QStringLiteral("Geral01"));
    return m;
}
