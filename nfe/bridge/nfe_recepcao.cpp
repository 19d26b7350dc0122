/*
 * Runs the NF-e send and the receipt query through the base object's Processa. Each passes two
 * steps: the first calls the connector module with the object's settings and returns its answer,
 * and the second copies elements of that answer into the output fields. MontaNfeProc builds the
 * authorised document from elements it finds by text search.
 */
#include "nfe/bridge/nfe_recepcao.h"

#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_con_module.h"
#include "utilities/zubo_utils.h"

namespace nfe {

bool TRecepcaoNFe::Executa() {
    Processa(
        [this] {
            return nfecon::RecepcaoNfe(Versao(), FSincronia, TipoServico(), UrlWebService(), Ambiente(), CodigoUF(),
                                       FLote, FurlRecepcao, SerialCertificado(), PathCertificado(),
                                       PasswordCertificado(), FXmlNfe, FEmiteNFCeContingencia);
        },
        [this] {
            FProtocolo = Elemento(QStringLiteral("NfeProtocolo"));
            FNroRecibo = Elemento(QStringLiteral("NfeRecibo"));
            FDtHrRecebimento = ElementoDataHora(QStringLiteral("NfeDtHrProcessamento"));
            // Fills the key, DANFE, DANFE URL and compressed XML fields, which only consumer
            // invoices carry.
            LeResultadosNfce(FChaveNfe, FDanfe, FUrlDanfe, FXmlCompactado);
        });
    // The result comes from the status that Processa stored, and it is read only after the result
    // step has run.
    return StatusSemFalha();
}

bool TRetRecepcaoNFe::Executa() {
    Processa(
        [this] {
            return nfecon::RetRecepcaoNfe(Versao(), TipoServico(), UrlWebService(), Ambiente(), CodigoUF(),
                                          FurlRetRecepcao, SerialCertificado(), PathCertificado(),
                                          PasswordCertificado(), FNroRecibo);
        },
        [this] {
            FProtocolo = Elemento(QStringLiteral("NfeProtocolo"));
            FDtHrProcessamento = ElementoDataHora(QStringLiteral("NfeDtHrProcessamento"));
        });
    return StatusSemFalha();
}

void MontaNfeProc(const QString& XmlNfe, const QString& XmlRetorno, QString& XmlProc) {
    const QString protNFe = RetornaValorTag(XmlRetorno, QStringLiteral("protNFe"), true);
    const QString nfe = RetornaValorTag(XmlNfe, QStringLiteral("NFe"), true);
    // Only the literal attribute text versao="3.10" selects 3.10; an NFe with versao="4.00", for
    // example, gets "2.00".
    const QString versao =
        nfe.contains(QStringLiteral("versao=\"3.10\"")) ? QStringLiteral("3.10") : QStringLiteral("2.00");
    // NFe goes before protNFe, and both are inserted as found, with no escaping.
    XmlProc = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"") + versao +
              QStringLiteral("\" xmlns=\"") + QLatin1String(kNamespaceNfe) + QStringLiteral("\">") + nfe + protNFe +
              QStringLiteral("</nfeProc>");
}

} // namespace nfe
