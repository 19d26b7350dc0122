#pragma once

// The outside NFS-e module (lib<kModuloNfseCon>.so) and its cancellation export, as the NF-e server module
// calls it: thirteen short texts (at most 255 characters, by reference), five wide texts, the issue date as a
// day count, and four wide texts the module fills (the second is the status, the third its description; the
// first and the fourth carry nothing the caller reads). True when the municipality cancelled the NFS-e.

#include <QString>

#include "nfe/bridge/nfe_param.h"

namespace nfsecon {

inline constexpr const char* kModuloNfseCon = "TarnekZovNfseCon";

extern "C" {
using TCancelaNFSe = bool(nfe::TTextoCurto& CodMunicipio, nfe::TTextoCurto& ModeloLayout,
                          nfe::TTextoCurto& EmpresaServico, nfe::TTextoCurto& Certificado, nfe::TTextoCurto& Cnpj,
                          nfe::TTextoCurto& InscMunicipal, nfe::TTextoCurto& ChaveNfse, nfe::TTextoCurto& Serie,
                          nfe::TTextoCurto& Aedf, nfe::TTextoCurto& Usuario, nfe::TTextoCurto& Senha,
                          nfe::TTextoCurto& Motivo, nfe::TTextoCurto& CodigoMotivo, const QString& MotivoCancelamento,
                          const QString& Justificativa, const QString& Protocolo, const QString& UrlCancelamento,
                          const QString& UrlSaida, double DataEmissao, QString& Retorno, QString& Status,
                          QString& Descricao, QString& Complemento);
}

} // namespace nfsecon
