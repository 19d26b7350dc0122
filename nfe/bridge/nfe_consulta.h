#pragma once

// Consultation of one NF-e by its access key (the module's ConsultaNfe).

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TConsultaNFe : public TNfeObjeto {
#define NFE_TCONSULTANFE_FIELDS(P, S, R)                                                                               \
    R(QString, Protocolo)                                                                                              \
    P(QString, ChaveNfe)                                                                                               \
    R(TDateTime, DtHrProcessamento)                                                                                    \
    P(QString, UrlConsultaNfe)                                                                                         \
    P(QString, UrlDanfe)                                                                                               \
    P(QString, XmlCompactado)                                                                                          \
    P(QString, Danfe)
    NFE_BRIDGE_DECLARE(NFE_TCONSULTANFE_FIELDS)

    // True when the status does not begin with "9". ChaveNfe becomes the answered key (empty when none). A
    // compressed XML that cannot be decoded raises rtl::Exception before the status is read.
    bool Executa();
};

} // namespace nfe
