#pragma once

// Downloading the documents addressed to the company after a distribution sequence number (the module's
// DistribuicaoNFe); XmlRetorno holds the authority's retDistDFeInt.

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TDistribuicaoDFe : public TNfeObjeto {
#define NFE_TDISTRIBUICAODFE_FIELDS(P, S, R)                                                                           \
    P(int, ultNSU)                                                                                                     \
    P(QString, urlDistribuicaoDFe)
    NFE_BRIDGE_DECLARE(NFE_TDISTRIBUICAODFE_FIELDS)

    // True when the status does not begin with "9".
    bool Executa();
};

} // namespace nfe
