// The reading of a whole document: pre-processing, parsing and the steps in their order.

#include "nfe/xml/nfe_xml_reader.h"

#include "nfe/xml/nfe_xml_reader_nodes.h"
#include "nfe/xml/nfe_xml_reader_text.h"
#include "platform/rtl/exceptions.h"

namespace nfe::leitura {

void LeDocumento(QDomDocument& doc, const QString& xml, TNotaFiscalEletronica& nota, Leiaute leiaute) {
    const QString preparado = PreparaTexto(xml);
    LeitorNFe leitor(nota, leiaute);
    if (leiaute == Leiaute::v310) {
        // Always an nfeProc: a bare NFe is wrapped into one, so the (absent) protocol is read as well.
        CarregaDocumento(doc, DocumentoLeiaute310(preparado));
        const QDomElement nfeProc = doc.documentElement();
        leitor.LeProtNFe(Filho(nfeProc, u"protNFe"));
        leitor.LeInfNFe(Caminho(nfeProc, u"NFe/infNFe"));
        return;
    }
    // Layout 2.00 reads from an nfeProc or from the NFe itself; only an nfeProc has a protocol to read.
    CarregaDocumento(doc, DocumentoLeiaute200(preparado));
    const QDomElement raiz = doc.documentElement();
    QDomElement NFe;
    if (raiz.localName() == QLatin1String("nfeProc")) {
        leitor.LeProtNFe(Filho(raiz, u"protNFe"));
        NFe = Filho(raiz, u"NFe");
    } else if (raiz.localName() == QLatin1String("NFe")) {
        NFe = raiz;
    } else {
        throw rtl::Exception(QStringLiteral("Documento sem NFe: <%1>").arg(raiz.tagName()));
    }
    leitor.LeInfNFe(Filho(NFe, u"infNFe"));
}

} // namespace nfe::leitura
