/*
 * Decodes base64 text, inflates it as gzip under a size limit and, for the text variant, reads the
 * result as windows-1252. It also writes decoded base64 to a file and builds the B2B document.
 * DecodificaBase64 feeds both Gunzip and the file writer. For B2B, the invoice is parsed from the
 * XML and Preenche fills the header template, then one item template per product, and the closing
 * tag is appended. The block is then wrapped with the XML's own nfeProc or NFe element.
 */
#include "nfe/bridge/nfe_utilitarios.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringDecoder>

#include <zlib.h>

#include "nfe/nota_fiscal_eletronica.h"
#include "nfe/xml/nfe_serializer.h"
#include "nfe/xml/nfe_xml_writer_document.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "platform/os/pending_file.h"
#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

namespace nfe {

namespace {

// Base64 text, line breaks and blanks between its characters allowed; nullopt when it is not base64.
std::optional<QByteArray> DecodificaBase64(const QString& texto) {
    QByteArray bytes;
    // Blanks are dropped, so the ASCII bytes never outnumber the input characters.
    bytes.reserve(texto.size());
    for (const QChar c : texto) {
        if (c.isSpace()) continue;
        // A single non-ASCII character rejects the whole text instead of being skipped.
        if (c.unicode() > 0x7F) return std::nullopt;
        bytes.append(static_cast<char>(c.unicode()));
    }
    // With AbortOnBase64DecodingErrors, a bad character or bad padding gives no value rather than
    // partly decoded bytes. Empty text decodes to empty bytes, which Gunzip then rejects as
    // "nenhum dado".
    auto resultado =
        QByteArray::fromBase64Encoding(bytes, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!resultado) return std::nullopt;
    return std::move(*resultado);
}

// The inflated bytes; inflating stops as soon as they would pass the limit.
QByteArray Gunzip(const QByteArray& dados, qint64 limite) {
    z_stream fluxo{};
    // Adding 16 to MAX_WBITS makes zlib expect a gzip header and trailer, with the largest window.
    if (inflateInit2(&fluxo, 16 + MAX_WBITS) != Z_OK)
        throw rtl::Exception(QStringLiteral("XML compactado inválido: zlib não iniciou"));
    // zlib's input pointer is not const, but inflate only reads through it.
    fluxo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados.constData()));
    fluxo.avail_in = static_cast<uInt>(dados.size());
    QByteArray saida;
    // One 16 KiB output block is reused on every pass and appended after the size check.
    char bloco[16384];
    int resultado = Z_OK;
    do {
        fluxo.next_out = reinterpret_cast<Bytef*>(bloco);
        fluxo.avail_out = sizeof bloco;
        resultado = inflate(&fluxo, Z_NO_FLUSH);
        // Errors such as Z_DATA_ERROR or Z_BUF_ERROR leave the loop with no output appended; the
        // check after the loop chooses the message.
        if (resultado != Z_OK && resultado != Z_STREAM_END) break;
        const qsizetype produzidos = static_cast<qsizetype>(sizeof bloco - fluxo.avail_out);
        // The check comes before appending, so the output never passes the limit. With the
        // 4,194,304-byte default, 4,190,000 bytes held plus a full 16,384-byte block gives
        // 4,206,384, which throws.
        if (saida.size() + produzidos > limite) {
            // The zlib state is released before throwing so it does not leak.
            inflateEnd(&fluxo);
            throw EDescompactadoGrande(
                QStringLiteral("XML compactado recusado: passa de %1 bytes descompactado").arg(limite));
        }
        saida.append(bloco, produzidos);
    } while (resultado != Z_STREAM_END && (fluxo.avail_in > 0 || fluxo.avail_out == 0));
    inflateEnd(&fluxo);
    // Empty input gives "nenhum dado". Input that runs out with Z_OK or Z_BUF_ERROR means the
    // stream is cut short. Any other result means the data is not gzip.
    if (resultado != Z_STREAM_END)
        throw rtl::Exception(dados.isEmpty() ? QStringLiteral("XML compactado inválido: nenhum dado")
                             : resultado == Z_OK || resultado == Z_BUF_ERROR
                                 ? QStringLiteral("XML compactado inválido: os dados gzip terminam antes do fim")
                                 : QStringLiteral("XML compactado inválido: os dados não são gzip"));
    return saida;
}

// The header opens NFeB2B and iCab without closing them, so the item blocks appended after it land
// inside iCab until kFimB2B closes both.
const QString kCabecalhoB2B = QStringLiteral(
    "<NFeB2B>  <iCab versao=\"1\">    <fMensg></fMensg>    <nDoc>0</nDoc>    <dEmiDoc>@DEMIDOC@</dEmiDoc>"
    "    <tpNF>380</tpNF>    <nNF>@NNF@</nNF>    <serie>@SERIE@</serie>    <dEmi>@DEMI@</dEmi>"
    "    <dhPrevEntrega>@DHPREVENTREGA@</dhPrevEntrega>    <nFatImport></nFatImport>    <chNFe>@CHNFE@</chNFe>"
    "    <vProd>@VPROD@</vProd>    <partes>      <emit>        <tpEmit>001</tpEmit>        <cEmit>@CEMIT@</cEmit>"
    "      </emit>      <comprador>        <tpComprador>001</tpComprador>"
    "        <cComprador>@CCOMPRADOR@</cComprador>      </comprador>    </partes>");
const QString kItemB2B = QStringLiteral(
    "    <prod>      <nLin>@NLIN@</nLin>      <cProd>@CPROD@</cProd>      <cAdicProdClie>@CPROD@</cAdicProdClie>"
    "      <npComp>@NPCOMP@</npComp>      <vProd>@VPROD@</vProd>      <vUnCom>@VUNCOM@</vUnCom>"
    "      <unidMedProd>PCE</unidMedProd>    </prod>");
const QString kFimB2B = QStringLiteral("  </iCab></NFeB2B>");

// Every placeholder of the template replaced (case ignored) in one pass, so a value that happens to hold a
// placeholder's name stays as it is. Values are escaped for XML.
QString Preenche(const QString& modelo, const QHash<QString, QString>& valores) {
    // Compiled once. Placeholder names are letters only, so "@N1@" is not a placeholder.
    static const QRegularExpression marcador(QStringLiteral("@([A-Za-z]+)@"));
    QString resultado;
    qsizetype inicio = 0;
    for (auto it = marcador.globalMatch(modelo); it.hasNext();) {
        const auto achado = it.next();
        // Names are uppercased before lookup, so the keys in valores must be uppercase for any
        // placeholder to match.
        const auto valor = valores.constFind(achado.captured(1).toUpper());
        // An unknown placeholder is skipped without moving inicio. Its text, such as "@XYZ@", is
        // copied as it stands along with the next segment.
        if (valor == valores.constEnd()) continue;
        resultado += QStringView(modelo).mid(inicio, achado.capturedStart() - inicio);
        // The escaping also receives the placeholder's name as written in the template.
        resultado += escrita::EscapaValor(*valor, achado.captured(1));
        inicio = achado.capturedEnd();
    }
    // The text after the last replaced placeholder is appended unchanged.
    return resultado + modelo.mid(inicio);
}

} // namespace

QString DescompactaXmlBase64(const QString& Texto) {
    // Uses the default limit kLimiteXmlDescompactado.
    return QStringDecoder("windows-1252").decode(DescompactaBase64(Texto));
}

QByteArray DescompactaBase64(const QString& Texto, qint64 Limite) {
    const auto dados = DecodificaBase64(Texto);
    // Text that is not base64 is rejected before any inflating.
    if (!dados) throw rtl::Exception(QStringLiteral("XML compactado inválido: o texto não é base64"));
    return Gunzip(*dados, Limite);
}

void SalvaBase64EmArquivo(const QString& Texto, const QString& Arquivo) {
    const auto dados = DecodificaBase64(Texto);
    // The decode fails before the write is attempted, so the file is not touched.
    if (!dados) throw rtl::Exception(QStringLiteral("Conteúdo base64 inválido para o arquivo %1").arg(Arquivo));
    os::WriteWholeFile(Arquivo, *dados);
}

QString GeraXmlB2B(const QString& Xml, rtl::TDateTime DhPrevEntrega) {
    using escrita::Numero;
    TNotaFiscalEletronica nota;
    QString chave;
    // Empty Xml is not parsed. The block is still built from a default invoice, but it is
    // discarded because no element is found further down.
    if (!Xml.isEmpty()) {
        try {
            QString erro;
            // The parse's error text is ignored. If the conversion or the key raises
            // rtl::Exception, chave stays empty.
            ConverteXMLNota(Xml, nota, erro);
            chave = nota.ChaveDeAcesso();
        } catch (const rtl::Exception&) {
            // A document whose key cannot be built reads as an unreadable one: its values stay as read.
        }
    }
    // The values are read even after a failed conversion, so they are whatever the invoice held by
    // then.
    const TIde& ide = nota.Identificacao();
    QString b2b = Preenche(kCabecalhoB2B, {
                                              {QStringLiteral("DEMIDOC"), escrita::Data(ide.dhEmi())},
                                              {QStringLiteral("DEMI"), escrita::Data(ide.dhEmi())},
                                              {QStringLiteral("NNF"), Numero(ide.nNF(), "0")},
                                              {QStringLiteral("SERIE"), Numero(ide.serie(), "0")},
                                              {QStringLiteral("DHPREVENTREGA"), escrita::DataHora(DhPrevEntrega)},
                                              {QStringLiteral("CHNFE"), chave},
                                              {QStringLiteral("VPROD"), escrita::Valor(nota.TotalICMS().vProd())},
                                              {QStringLiteral("CEMIT"), nota.Emitente().CNPJ()},
                                              {QStringLiteral("CCOMPRADOR"), nota.Destinatario().CNPJCPF()},
                                          });
    for (int i = 0; i < nota.Produtos().Count(); ++i) {
        const TProduto& item = nota.Produtos()[i];
        b2b += Preenche(kItemB2B, {
                                      {QStringLiteral("NLIN"), QString::number(i + 1)},
                                      {QStringLiteral("CPROD"), item.cProd()},
                                      {QStringLiteral("NPCOMP"), item.xPed()},
                                      {QStringLiteral("VPROD"), escrita::Valor(item.vProd())},
                                      {QStringLiteral("VUNCOM"), escrita::Valor(item.vUnCom())},
                                  });
    }
    b2b += kFimB2B;

    // nfeProc is preferred because it already holds the NFe and its protocol; a bare NFe is the
    // fallback.
    QString documento = RetornaValorTag(Xml, QStringLiteral("nfeProc"), true);
    if (documento.isEmpty()) documento = RetornaValorTag(Xml, QStringLiteral("NFe"), true);
    // With neither element there is no document to attach the block to, so the answer is empty.
    if (documento.isEmpty()) return {};
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?><nfeProcB2B>") + documento + b2b +
           QStringLiteral("</nfeProcB2B>");
}

} // namespace nfe
