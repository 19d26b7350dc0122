/*
 * Declares the transport group as a single field list given to NFE_DECLARE_FIELDS. P entries are
 * plain fields. S entries (xMun, xEnder, CNPFCPF, IE, xNome) are the ones whose setters are
 * written out in nfe_frete.cpp and clean or check the value. Visit has no nested group, so a
 * visitor sees only this list's values through VisitValues.
 */
#pragma once

// Transport group (transp with transporta, retTransp, veicTransp and the first vol).

#include "nfe/nfe_types.h"

namespace nfe {

// `CNPFCPF` is the carrier's CNPJ or CPF, chosen by `TipoPessoa` (set it first); `UFPlaca` is veicTransp/UF.
class TFrete {
// Each entry is a type and a name. The list puts TipoPessoa after CNPFCPF, so this order is not
// the order the CNPFCPF setter needs.
#define NFE_TFRETE_FIELDS(P, D, S)                                                                                     \
    P(double, pesoL)                                                                                                   \
    P(double, pesoB)                                                                                                   \
    P(double, vServ)                                                                                                   \
    P(double, vBCRet)                                                                                                  \
    P(double, pICMSRet)                                                                                                \
    P(double, vICMSRet)                                                                                                \
    P(int, cMunFG)                                                                                                     \
    P(int, qVol)                                                                                                       \
    S(QString, xMun)                                                                                                   \
    S(QString, xEnder)                                                                                                 \
    P(QString, placa)                                                                                                  \
    P(QString, marca)                                                                                                  \
    S(QString, CNPFCPF)                                                                                                \
    P(QString, esp)                                                                                                    \
    P(QString, nVol)                                                                                                   \
    P(QString, UFPlaca)                                                                                                \
    P(QString, RNTC)                                                                                                   \
    P(QString, UF)                                                                                                     \
    S(QString, IE)                                                                                                     \
    P(QString, CFOP)                                                                                                   \
    S(QString, xNome)                                                                                                  \
    P(TModalidadeFrete, modFrete)                                                                                      \
    P(TTipoPessoa, TipoPessoa)
    NFE_DECLARE_FIELDS(NFE_TFRETE_FIELDS)
public:
    // In the dump, zero, empty or false values here produce no line at all.
    template <class V> void Visit(V& v) const {
        VisitValues(v);
    }
};

} // namespace nfe
