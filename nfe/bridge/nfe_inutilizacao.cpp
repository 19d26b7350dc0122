/*
 * Builds the infInut body for voiding a range of numbers, sends it through the module, and reads
 * the protocol and receipt time. ChaveDeAcesso supplies the Id and is rebuilt from the current
 * fields on each call.
 */
#include "nfe/bridge/nfe_inutilizacao.h"

#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_con_module.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "utilities/zubo_utils.h"

namespace nfe {

using namespace montagem;
using escrita::Numero;

void TInutilizaNfe::set_ano(const int& value) {
    // Keeps only the last two digits, e.g. 123 becomes 23, and 7 stays 7 and is later written
    // "07".
    Fano = value % 100;
}

const QString& TInutilizaNfe::ChaveDeAcesso() {
    // Joined without separators, e.g. UF 35, ano 5, modNF 55, serie 1 and the range 10 to 20 give
    // "35" "05" + Cnpj + "55" "001" "000000010" "000000020".
    FChaveDeAcesso = Numero(CodigoUF(), "00") + Numero(Fano, "00") + Cnpj() + Numero(FmodNF, "00") +
                     Numero(Fserie, "000") + Numero(FnNFIni, "000000000") + Numero(FnNFFin, "000000000");
    return FChaveDeAcesso;
}

QString TInutilizaNfe::MontaXmlInutilizacao() {
    // Calling ChaveDeAcesso here also refreshes FChaveDeAcesso; nNFIni and nNFFin are written
    // unpadded here, unlike in the Id.
    return Grupo("infInut", {{"Id", QStringLiteral("ID") + ChaveDeAcesso()}},
                 Tag("tpAmb", QString::number(Ambiente())) + Tag("xServ", QStringLiteral("INUTILIZAR")) +
                     Tag("cUF", QString::number(CodigoUF())) + Tag("ano", Numero(Fano, "00")) + Tag("CNPJ", Cnpj()) +
                     Tag("mod", QString::number(FmodNF)) + Tag("serie", QString::number(Fserie)) +
                     Tag("nNFIni", Numero(FnNFIni, "0")) + Tag("nNFFin", Numero(FnNFFin, "0")) +
                     Tag("xJust", RemoveCaracteresEspeciais(FxJust)));
}

bool TInutilizaNfe::Executa() {
    Processa(
        [this] {
            // MontaXmlInutilizacao runs inside the call lambda, so an rtl::Exception raised while
            // building becomes the failure document.
            return nfecon::InutilizaNfe(Versao(), TipoServico(), UrlWebService(), Ambiente(), CodigoUF(),
                                        FurlInutilizacao, SerialCertificado(), PathCertificado(), PasswordCertificado(),
                                        MontaXmlInutilizacao());
        },
        [this] {
            FProtocolo = Elemento(QStringLiteral("NfeProtocolo"));
            FDtHrRecebimento = ElementoDataHora(QStringLiteral("NfeDtHrProcessamento"));
        });
    return StatusSemFalha();
}

} // namespace nfe
