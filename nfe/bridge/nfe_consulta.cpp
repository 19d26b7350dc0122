/*
 * Runs the query of one NF-e key: Executa hands the key and the connection settings to the module
 * through Processa. It then reads the protocol, the consumer-invoice results and the processing
 * time from the module's answer.
 */
#include "nfe/bridge/nfe_consulta.h"

#include "nfe/bridge/nfe_con_module.h"

namespace nfe {

bool TConsultaNFe::Executa() {
    Processa(
        [this] {
            return nfecon::ConsultaNfe(Versao(), TipoServico(), UrlWebService(), Ambiente(), CodigoUF(),
                                       FUrlConsultaNfe, SerialCertificado(), PathCertificado(), PasswordCertificado(),
                                       FChaveNfe);
        },
        [this] {
            // These reads run before LeRetorno replaces XmlRetorno, so they search the module's
            // whole answer; FChaveNfe is overwritten here by the answered key.
            FProtocolo = Elemento(QStringLiteral("NfeProtocolo"));
            LeResultadosNfce(FChaveNfe, FDanfe, FUrlDanfe, FXmlCompactado);
            FDtHrProcessamento = ElementoDataHora(QStringLiteral("NfeDtHrProcessamento"));
        });
    return StatusSemFalha();
}

} // namespace nfe
