#pragma once

// Voiding a range of NF-e numbers (the module's InutilizaNfe). Executa builds the infInut body; the module
// wraps it in its envelope.

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TInutilizaNfe : public TNfeObjeto {
public:
    // The voiding identifier: CodigoUF "00", ano "00", Cnpj, modNF "00", serie "000", nNFIni and nNFFin
    // "000000000"; recomputed and stored on every read.
    const QString& ChaveDeAcesso();

#define NFE_TINUTILIZANFE_FIELDS(P, S, R)                                                                              \
    P(double, nNFFin)                                                                                                  \
    P(QString, xJust)                                                                                                  \
    P(int, modNF)                                                                                                      \
    P(int, serie)                                                                                                      \
    S(int, ano)                                                                                                        \
    P(double, nNFIni)                                                                                                  \
    R(QString, Protocolo)                                                                                              \
    P(QString, urlInutilizacao)                                                                                        \
    R(TDateTime, DtHrRecebimento)
    NFE_BRIDGE_DECLARE(NFE_TINUTILIZANFE_FIELDS)

    // True when the status does not begin with "9".
    bool Executa();
    // The infInut text handed to the module.
    QString MontaXmlInutilizacao();

private:
    QString FChaveDeAcesso;
};

} // namespace nfe
