/*
 * Signs the document through the module's AssinaNfe unless it already carries a signature, and
 * judges success by the status code.
 */
#include "nfe/bridge/nfe_assinatura.h"

#include "nfe/bridge/nfe_con_module.h"

namespace nfe {

bool TAssinaNFe::Executa() {
    if (FXmlNfe.contains(QStringLiteral("<X509Data>"))) {
        FXmlRetorno = FXmlNfe;
        return true;
    }
    Processa(
        [this] {
            return nfecon::AssinaNfe(TipoServico(), UrlWebService(), SerialCertificado(), PathCertificado(),
                                     PasswordCertificado(), FTipoAssinatura, FXmlNfe);
        },
        [] {});
    // Only the exact text "0000" counts, so "000" or "0000 " gives false.
    return Status() == QLatin1String("0000");
}

} // namespace nfe
