#pragma once

// Every operation class run the same way, for tests that go over all of them.

#include <functional>
#include <vector>

#include "bridge_test_support.h"

namespace bridgetest {

enum class Regra { PrimeiroCaractere, TresCaracteres, Assinatura };

struct Resultado {
    bool ok = false;
    QString Status, Motivo, Detalhe, XmlRetorno, XmlEnvio;
};

struct Operacao {
    const char* classe;
    const char* funcao; // the module function it calls
    Regra regra;
    // Creates the object, fills it through the fixture, runs Executa and reads the common results.
    std::function<Resultado(const SimuladorTest&)> executa;
};

const std::vector<Operacao>& Operacoes();

} // namespace bridgetest

namespace nfe {
class TInutilizaNfe;
}

namespace bridgetest {

// A voiding of numbers 1 to 10 of series 1, model 55, year 2016.
void PreencheInutilizacao(nfe::TInutilizaNfe& op);

} // namespace bridgetest
