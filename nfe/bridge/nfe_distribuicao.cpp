/*
 * Requests the documents after FultNSU through Processa; the result lambda is empty, so only
 * LeRetorno fills the shared status fields.
 */
#include "nfe/bridge/nfe_distribuicao.h"

#include "nfe/bridge/nfe_con_module.h"

namespace nfe {

bool TDistribuicaoDFe::Executa() {
    Processa(
        [this] {
            return nfecon::DistribuicaoNFe(Versao(), TipoServico(), UrlWebService(), Ambiente(), CodigoUF(), FultNSU,
                                           Cnpj(), FurlDistribuicaoDFe, SerialCertificado(), PathCertificado(),
                                           PasswordCertificado());
        },
        [] {});
    return StatusSemFalha();
}

} // namespace nfe
