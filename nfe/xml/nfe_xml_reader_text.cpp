/*
 * Prepares raw invoice text for parsing. CDATA sections become escaped plain text, a few fixed
 * fragments are removed or renamed, and the part to parse is cut out, or wrapped in an nfeProc
 * element, according to the layout.
 */
#include "nfe/xml/nfe_xml_reader_text.h"

#include "utilities/zubo_utils.h"

namespace nfe::leitura {

namespace {

const QString kAbreCDATA = QStringLiteral("<![CDATA[");
const QString kFechaCDATA = QStringLiteral("]]>");
const QString kNamespaceNFe = QStringLiteral("http://www.portalfiscal.inf.br/nfe");

} // namespace

QString DesembrulhaCDATA(QString texto) {
    for (;;) {
        const qsizetype inicio = texto.indexOf(kAbreCDATA);
        if (inicio < 0) break;
        const qsizetype fim = texto.indexOf(kFechaCDATA);
        // Also stops when no closing marker exists (-1), or when the first one comes before the
        // opening marker.
        if (fim < inicio) break;
        const QString bloco = texto.mid(inicio, fim - inicio + kFechaCDATA.size());
        QString limpo = bloco;
        limpo.remove(kAbreCDATA, Qt::CaseInsensitive).remove(kFechaCDATA, Qt::CaseInsensitive);
        // The & is escaped first, so the &lt; and &gt; added next are not escaped again.
        limpo.replace(QLatin1Char('&'), QLatin1String("&amp;"))
            .replace(QLatin1Char('<'), QLatin1String("&lt;"))
            .replace(QLatin1Char('>'), QLatin1String("&gt;"));
        // Every copy of the block is replaced, not only the first one.
        texto.replace(bloco, limpo, Qt::CaseInsensitive);
    }
    return texto;
}

QString PreparaTexto(const QString& xml) {
    QString texto = DesembrulhaCDATA(xml);
    texto.remove(QStringLiteral("\r\n "));
    // After this rename, the "<nfeProc" tests below no longer match nfeProcB2B.
    texto.replace(QStringLiteral("nfeProcB2B"), QStringLiteral("XmlB2B"), Qt::CaseInsensitive);
    return texto;
}

QString DocumentoLeiaute310(const QString& preparado) {
    if (preparado.contains(QLatin1String("<nfeProc")))
        return RetornaValorTag(preparado, QStringLiteral("nfeProc"), true);
    // A bare NFe is wrapped in a 3.10 nfeProc that carries the NFe namespace.
    return QStringLiteral("<nfeProc versao=\"3.10\" xmlns=\"%1\">").arg(kNamespaceNFe) +
           RetornaValorTag(preparado, QStringLiteral("NFe"), true) + QStringLiteral("</nfeProc>");
}

QString DocumentoLeiaute200(const QString& preparado) {
    if (preparado.contains(QLatin1String("<nfeProc")))
        return RetornaValorTag(preparado, QStringLiteral("nfeProc"), true);
    return RetornaValorTag(preparado, QStringLiteral("NFe"), true);
}

} // namespace nfe::leitura
