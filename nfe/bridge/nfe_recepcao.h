#pragma once

// Sending an NF-e for authorisation (RecepcaoNfe), fetching a batch's result by its receipt (RetRecepcaoNfe),
// and the authorised document that joins the signed NF-e with the authority's protocol.

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TRecepcaoNFe : public TNfeObjeto {
#define NFE_TRECEPCAONFE_FIELDS(P, S, R)                                                                               \
    P(QString, XmlNfe)                                                                                                 \
    P(QString, urlRecepcao)                                                                                            \
    P(int, Lote)                                                                                                       \
    R(QString, NroRecibo)                                                                                              \
    R(TDateTime, DtHrRecebimento)                                                                                      \
    R(QString, ChaveNfe)                                                                                               \
    R(QString, UrlDanfe)                                                                                               \
    R(QString, XmlCompactado)                                                                                          \
    R(QString, Danfe)                                                                                                  \
    R(QString, Protocolo)                                                                                              \
    P(QString, Sincronia)                                                                                              \
    P(bool, EmiteNFCeContingencia)
    NFE_BRIDGE_DECLARE(NFE_TRECEPCAONFE_FIELDS)

    // True when the status does not begin with "9". A compressed XML that cannot be decoded raises
    // rtl::Exception before the status is read.
    bool Executa();
};

class TRetRecepcaoNFe : public TNfeObjeto {
#define NFE_TRETRECEPCAONFE_FIELDS(P, S, R)                                                                            \
    P(QString, urlRetRecepcao)                                                                                         \
    R(QString, Protocolo)                                                                                              \
    P(QString, NroRecibo)                                                                                              \
    R(TDateTime, DtHrProcessamento)
    NFE_BRIDGE_DECLARE(NFE_TRETRECEPCAONFE_FIELDS)

    bool Executa();
};

// The authorised document: the declaration, nfeProc (version "3.10" when the NFe element carries
// versao="3.10", else "2.00", and the NF-e namespace), the NFe element of XmlNfe and the protNFe element of
// XmlRetorno, each taken whole by text search (an absent one is left out).
void MontaNfeProc(const QString& XmlNfe, const QString& XmlRetorno, QString& XmlProc);

} // namespace nfe
