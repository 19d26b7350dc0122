#pragma once

// The DPEC contingency summary (the module's RecepcaoDpec). Executa builds the infDPEC body and keeps the
// module's whole answer as "Ret_DPec_" + chNFe + ".xml" in the program's folder.

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TRecepcaoDpec : public TNfeObjeto {
#define NFE_TRECEPCAODPEC_FIELDS(P, S, R)                                                                              \
    P(QString, XmlNfe)                                                                                                 \
    P(QString, urlRecepcaoDpec)                                                                                        \
    P(int, Lote)                                                                                                       \
    R(TDateTime, DtHrRegDpec)                                                                                          \
    P(double, vICMS)                                                                                                   \
    P(QString, chNFe)                                                                                                  \
    P(double, vNF)                                                                                                     \
    P(QString, UF)                                                                                                     \
    S(QString, CpfCnpj)                                                                                                \
    P(double, vST)                                                                                                     \
    P(QString, verProc)                                                                                                \
    P(QString, IEEmitente)                                                                                             \
    R(QString, NroRegDpec)
    NFE_BRIDGE_DECLARE(NFE_TRECEPCAODPEC_FIELDS)

    // True when the status has exactly three characters and does not begin with "9". The answer file is
    // written on every call; a key that is not 44 digits, or a file that cannot be written, raises
    // rtl::Exception.
    bool Executa();
    // The infDPEC text handed to the module.
    QString MontaXmlDpec() const;
};

} // namespace nfe
