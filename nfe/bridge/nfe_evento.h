#pragma once

// Events on an NF-e through the module's EventoNfe: correction letter ("110110"), cancellation ("110111"),
// EPEC contingency ("110140") and the recipient's manifestations ("2102x0"). Executa builds the envEvento
// batch, which carries "@Versao@" for the module to fill with the event layout version.

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TEvento : public TNfeObjeto {
#define NFE_TEVENTO_FIELDS(P, S, R)                                                                                    \
    P(int, Sequencia)                                                                                                  \
    R(QString, ProtocoloEvento)                                                                                        \
    P(int, FusoLocal)                                                                                                  \
    R(QString, XmlEnvioEvento)                                                                                         \
    P(TDateTime, DtHrRequisicao)                                                                                       \
    P(QString, WebServiceEnvio)                                                                                        \
    P(QString, TipoEvento)                                                                                             \
    P(QString, ChaveNfe)                                                                                               \
    R(TDateTime, DtHrRecebimento)                                                                                      \
    P(QString, MotivoOUCorrecao)                                                                                       \
    P(QString, Protocolo)                                                                                              \
    P(double, Lote)                                                                                                    \
    P(QString, UrlEvento)                                                                                              \
    P(QString, OrgaoRecepcaoEve)                                                                                       \
    P(TDateTime, DhEmissao)                                                                                            \
    P(double, vICMS)                                                                                                   \
    P(double, vNF)                                                                                                     \
    P(QString, UF)                                                                                                     \
    S(QString, CpfCnpj)                                                                                                \
    P(double, vST)                                                                                                     \
    P(QString, IECliente)                                                                                              \
    P(int, TipoNota)                                                                                                   \
    P(QString, IEEmitente)
    NFE_BRIDGE_DECLARE(NFE_TEVENTO_FIELDS)

    // Sends the event; true when the status does not begin with "9". A copy of the document the module sent
    // is kept in "work" under the program's folder (a failure there changes nothing).
    bool Executa();

private:
    QString MontaXmlEvento() const;
    void GuardaCopiaEnviada() const;
};

// descEvento of an event type (empty for an unknown one).
QString DescricaoEvento(const QString& tipoEvento);

// The UTC offset written after the event's date-times: FusoLocal when above 0, else the machine's bias
// (LeFusoHorario); 60 minutes or more as "-0" + hours + ":00", 1 to 4 as hours, anything else none.
QString SufixoFusoHorario(int fusoLocal);

// cOrgao of every event type but EPEC (which always uses "91"): OrgaoRecepcaoEve when neither empty nor "0";
// otherwise from the key's state code, the state code (CodigoUF above 0), or "91" for the national
// environment (its address in UrlEvento, or state 42) on every type but the cancellation.
QString OrgaoRecepcaoEvento(const QString& tipoEvento, const QString& orgaoRecepcaoEve, const QString& chaveNfe,
                            int codigoUF, const QString& urlEvento);

// A CPF or CNPJ padded in front with "0": to 11 digits when shorter than 12, else to 14 (a longer one cut).
QString CompletaCpfCnpj(const QString& cpfCnpj);

} // namespace nfe
