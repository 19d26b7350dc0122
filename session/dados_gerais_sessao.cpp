/*
 * Holds the single general module pointer that the session reads through. DefineDadosGeraisSessao
 * sets or clears it, and DadosGeraisSessao throws while it is null.
 */
#include "session/dados_gerais_sessao.h"

#include "platform/rtl/exceptions.h"

namespace {
IDadosGeraisSessao* gDados = nullptr;
}

IDadosGeraisSessao& DadosGeraisSessao() {
    if (!gDados) throw rtl::Exception(QStringLiteral("O módulo de dados gerais não foi criado."));
    return *gDados;
}

IDadosGeraisSessao* DadosGeraisSessaoDefinidos() {
    return gDados;
}

void DefineDadosGeraisSessao(IDadosGeraisSessao* dados) {
    gDados = dados;
}
