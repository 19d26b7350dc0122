/*
 * Asks the authority for its service status and asks the connector module whether it reaches the
 * internet. A free function fills a TConsultaServico from its arguments, runs it and hands back
 * its status and reason whatever happens.
 */
#include "nfe/bridge/nfe_status.h"

#include "nfe/bridge/nfe_con_module.h"

namespace nfe {

bool TConsultaServico::Executa() {
    Processa(
        [this] {
            return nfecon::ConsultaStatus(Versao(), TipoServico(), UrlWebService(), Ambiente(), CodigoUF(),
                                          FUrlConsultaServico, SerialCertificado(), PathCertificado(),
                                          PasswordCertificado());
        },
        [] {});
    return StatusDoServico();
}

bool VerificaAcessoInternet(const QString& TipoUtilizacao, const QString& WsIntegracao, QString& Erro) {
    Erro.clear();
    try {
        // Any answer other than exactly "S", such as "s" or "N", counts as no access.
        return nfecon::AcessoInternet(TipoUtilizacao, WsIntegracao) == QLatin1String("S");
    } catch (const rtl::Exception& e) {
        Erro = QString::fromUtf8(kMotivoFalhaModulo) + QStringLiteral(": ") + e.Message;
        return false;
    }
}

void ConsultaStatusServico(const QString& Versao, const QString& UrlConsultaServico, int Ambiente, int CodigoUF,
                           const QString& UrlWebService, const QString& Cnpj, const QString& SerialCertificado,
                           const QString& PathCertificado, const QString& PasswordCertificado,
                           const QString& TipoServico, QString& Status, QString& Motivo) {
    TConsultaServico consulta;
    consulta.set_Versao(Versao);
    consulta.set_UrlConsultaServico(UrlConsultaServico);
    consulta.set_Ambiente(Ambiente);
    consulta.set_CodigoUF(CodigoUF);
    consulta.set_UrlWebService(UrlWebService);
    consulta.set_Cnpj(Cnpj);
    consulta.set_SerialCertificado(SerialCertificado);
    consulta.set_PathCertificado(PathCertificado);
    consulta.set_PasswordCertificado(PasswordCertificado);
    consulta.set_TipoServico(TipoServico);
    // Failures of every type are swallowed, so the caller always gets Status and Motivo as Executa
    // left them.
    try {
        consulta.Executa();
    } catch (...) {
    }
    Status = consulta.Status();
    Motivo = consulta.Motivo();
}

} // namespace nfe
