#pragma once

// The authority's service status (ConsultaStatus) and the module's internet check (AcessoInternet).

#include "nfe/bridge/nfe_objeto.h"

namespace nfe {

class TConsultaServico : public TNfeObjeto {
#define NFE_TCONSULTASERVICO_FIELDS(P, S, R) P(QString, UrlConsultaServico)
    NFE_BRIDGE_DECLARE(NFE_TCONSULTASERVICO_FIELDS)

    // True when the status has exactly three characters and does not begin with "9".
    bool Executa();
};

// Whether the module reaches the internet (it answers exactly "S"). Erro is cleared; when the module raises,
// it holds the module-failure reason, ": " and the error, and the answer is false.
bool VerificaAcessoInternet(const QString& TipoUtilizacao, const QString& WsIntegracao, QString& Erro);

// The service status through a TConsultaServico filled from the arguments; whatever its Executa raises is
// swallowed, and its Status and Motivo are handed back as they stand.
void ConsultaStatusServico(const QString& Versao, const QString& UrlConsultaServico, int Ambiente, int CodigoUF,
                           const QString& UrlWebService, const QString& Cnpj, const QString& SerialCertificado,
                           const QString& PathCertificado, const QString& PasswordCertificado,
                           const QString& TipoServico, QString& Status, QString& Motivo);

} // namespace nfe
