/*
 * Builds the DPEC summary from the object's fields and sends it through the module. The answer is
 * saved to a file, and then the registration number and time are read, before LeRetorno narrows
 * XmlRetorno.
 */
#include "nfe/bridge/nfe_dpec.h"

#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_con_module.h"
#include "nfe/bridge/nfe_evento.h"

namespace nfe {

using namespace montagem;

// Pads with leading zeros, e.g. "123456789012" (12 characters) becomes "00123456789012", while an
// 11-character CPF stays as it is.
void TRecepcaoDpec::set_CpfCnpj(const QString& value) {
    FCpfCnpj = CompletaCpfCnpj(value);
}

QString TRecepcaoDpec::MontaXmlDpec() const {
    const QString ideDec = Tag("cUF", QString::number(CodigoUF())) + Tag("tpAmb", QString::number(Ambiente())) +
                           Tag("verProc", FverProc) + Tag("CNPJ", Cnpj()) + Tag("IE", FIEEmitente);
    const QString resNFe = Tag("chNFe", FchNFe) + Tag("CNPJ", FCpfCnpj) + Tag("UF", FUF) + Tag("vNF", Dinheiro(FvNF)) +
                           Tag("vICMS", Dinheiro(FvICMS)) + Tag("vST", Dinheiro(FvST));
    // The Id is "DPEC" followed by Cnpj, which set_Cnpj has padded to 14 characters.
    return Grupo("infDPEC", {{"Id", QStringLiteral("DPEC") + Cnpj()}},
                 Grupo("ideDec", ideDec) + Grupo("resNFe", resNFe));
}

bool TRecepcaoDpec::Executa() {
    const QString dpec = MontaXmlDpec();
    Processa(
        [&] {
            return nfecon::RecepcaoDpec(Versao(), TipoServico(), UrlWebService(), Ambiente(), CodigoUF(),
                                        FurlRecepcaoDpec, SerialCertificado(), PathCertificado(), PasswordCertificado(),
                                        dpec);
        },
        [this] {
            // Any exception raised here propagates out of Processa, because Processa catches only
            // around the module call; LeRetorno then never runs and the status stays unread.
            GravaArquivoTexto(
                ArquivoDaChave(nfecon::PastaPrograma(), QStringLiteral("Ret_DPec_"), FchNFe, QStringLiteral(".xml")),
                XmlRetorno(), QStringLiteral("R"), false);
            FNroRegDpec = Elemento(QStringLiteral("nRegDPEC"));
            FDtHrRegDpec = ElementoDataHora(QStringLiteral("dhRegDPEC"));
        });
    // Stricter than the other operations: a status of any length other than three fails, e.g.
    // "9000" or "1000".
    return StatusDoServico();
}

} // namespace nfe
