#pragma once

// Signing a document with the company's certificate (the module's AssinaNfe).

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TAssinaNFe : public TNfeObjeto {
#define NFE_TASSINANFE_FIELDS(P, S, R)                                                                                 \
    P(QString, XmlNfe)                                                                                                 \
    P(QString, TipoAssinatura)
    NFE_BRIDGE_DECLARE(NFE_TASSINANFE_FIELDS)

    // True when the status is exactly "0000"; XmlRetorno then holds the signed document. A document that is
    // already signed (it holds "<X509Data>") is not sent: it is copied into XmlRetorno and the answer is true.
    bool Executa();
};

} // namespace nfe
