/*
 * Signs NF-e documents with an enveloped RSA-SHA1 XML signature taken from a PKCS#12 certificate,
 * and validates documents against an XSD, both through libxml2 and xmlsec. Both entry points first
 * call Inicia. Inicia sets up the libraries once per process and routes xmlsec errors into one
 * process-wide last-error string, while parse and schema messages are collected into a string
 * owned by each call. Assina loads the key, parses the text, places a signature after every
 * infNFe, infEvento or infInut that has an Id, and returns the serialised root. Failures are
 * thrown as FalhaModulo. ValidaEsquema returns an empty string when the document is valid, and the
 * collected messages otherwise.
 */
#include "assinador.h"

#include <QFile>
#include <QHash>

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlschemas.h>
#include <xmlsec/crypto.h>
#include <xmlsec/errors.h>
#include <xmlsec/templates.h>
#include <xmlsec/xmldsig.h>
#include <xmlsec/xmlsec.h>
#include <xmlsec/xmltree.h>

#include <memory>
#include <mutex>

namespace simulador {

namespace {

// One string for the whole process. Each xmlsec error overwrites it, so it holds only the latest.
QString& UltimoErro() {
    static QString erro;
    return erro;
}

// xmlsec's errors are kept for the answer's detail instead of going to the standard error.
void ColetaErroXmlsec(const char* /*file*/, int /*line*/, const char* func, const char* /*errorObject*/,
                      const char* errorSubject, int /*reason*/, const char* msg) {
    // Null parts become empty text, and simplified() collapses the whitespace left behind.
    UltimoErro() = QStringLiteral("%1: %2 %3")
                       .arg(QString::fromUtf8(func ? func : ""), QString::fromUtf8(errorSubject ? errorSubject : ""),
                            QString::fromUtf8(msg ? msg : ""))
                       .simplified();
}

// contexto is the QString given when this handler was registered. Nothing is added when the
// context, the error or its message is null.
void ColetaErroXml(void* contexto, xmlErrorPtr erro) {
    auto* mensagens = static_cast<QString*>(contexto);
    if (mensagens && erro && erro->message)
        *mensagens += QStringLiteral("linha %1: %2").arg(erro->line).arg(QString::fromUtf8(erro->message));
}

void Inicia() {
    static std::once_flag feito;
    // call_once runs the setup a single time, even when the first calls arrive concurrently. A
    // failed setup is recorded in UltimoErro and is not tried again.
    std::call_once(feito, [] {
        xmlInitParser();
        if (xmlSecInit() < 0 || xmlSecCryptoAppInit(nullptr) < 0 || xmlSecCryptoInit() < 0)
            UltimoErro() = QStringLiteral("xmlsec não iniciou");
        xmlSecErrorsSetCallback(ColetaErroXmlsec);
    });
}

// These deleters let unique_ptr free the libxml and xmlsec objects on every exit, including the
// throws.
struct LiberaDoc {
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct LiberaChave {
    void operator()(xmlSecKey* k) const { xmlSecKeyDestroy(k); }
};
struct LiberaContexto {
    void operator()(xmlSecDSigCtx* c) const { xmlSecDSigCtxDestroy(c); }
};

std::unique_ptr<xmlDoc, LiberaDoc> LeDocumento(const QString& xml, QString& erros) {
    const QByteArray bytes = xml.toUtf8();
    // The handler is installed only for this read and removed right after, so the erros pointer
    // stays registered no longer than this call.
    xmlSetStructuredErrorFunc(&erros, ColetaErroXml);
    // XML_PARSE_NONET forbids network fetches while parsing. XML_PARSE_NOCDATA merges CDATA
    // sections into ordinary text.
    xmlDoc* doc = xmlReadMemory(bytes.constData(), static_cast<int>(bytes.size()), "documento.xml", "UTF-8",
                                XML_PARSE_NONET | XML_PARSE_NOCDATA);
    xmlSetStructuredErrorFunc(nullptr, nullptr);
    return std::unique_ptr<xmlDoc, LiberaDoc>(doc);
}

// The walk visits no and its siblings. A matching element is not searched further, so a candidate
// nested inside it is not collected. Elements without an Id are searched into.
void ProcuraAssinaveis(xmlNode* no, std::vector<xmlNode*>& achados) {
    for (xmlNode* filho = no; filho; filho = filho->next) {
        if (filho->type != XML_ELEMENT_NODE) continue;
        const QByteArray nome(reinterpret_cast<const char*>(filho->name));
        if ((nome == "infNFe" || nome == "infEvento" || nome == "infInut") && xmlHasProp(filho, BAD_CAST "Id"))
            achados.push_back(filho);
        else
            ProcuraAssinaveis(filho->children, achados);
    }
}

void AssinaElemento(xmlDoc* doc, xmlNode* elemento, xmlSecKey* chave) {
    // Non-null, because ProcuraAssinaveis collected only elements that have an Id.
    xmlAttr* id = xmlHasProp(elemento, BAD_CAST "Id");
    xmlChar* valor = xmlNodeListGetString(doc, id->children, 1);
    const QByteArray uri = "#" + QByteArray(reinterpret_cast<const char*>(valor));
    // Registers the Id attribute as an ID so the "#value" reference resolves. Without a DTD,
    // libxml2 does not treat Id as an ID by itself.
    xmlAddID(nullptr, doc, valor, id);
    xmlFree(valor);

    xmlNode* assinatura = xmlSecTmplSignatureCreate(doc, xmlSecTransformInclC14NId, xmlSecTransformRsaSha1Id, nullptr);
    // The Signature becomes the next sibling of the signed element, not its child.
    xmlAddNextSibling(elemento, assinatura);
    xmlNode* referencia =
        xmlSecTmplSignatureAddReference(assinatura, xmlSecTransformSha1Id, nullptr, BAD_CAST uri.constData(), nullptr);
    xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformEnvelopedId);
    xmlSecTmplReferenceAddTransform(referencia, xmlSecTransformInclC14NId);
    // Adds an empty X509Certificate, which xmlsec fills in when signing.
    xmlNode* x509 = xmlSecTmplKeyInfoAddX509Data(xmlSecTmplSignatureEnsureKeyInfo(assinatura, nullptr));
    xmlSecTmplX509DataAddCertificate(x509);

    std::unique_ptr<xmlSecDSigCtx, LiberaContexto> contexto(xmlSecDSigCtxCreate(nullptr));
    // The key is duplicated because destroying the context frees signKey. The original stays owned
    // by Assina for the next element.
    contexto->signKey = xmlSecKeyDuplicate(chave);
    if (!contexto->signKey || xmlSecDSigCtxSign(contexto.get(), assinatura) < 0)
        throw FalhaModulo{QStringLiteral("9102"), QStringLiteral("Falha ao assinar o documento"), UltimoErro()};
}

} // namespace

QString Assina(const QString& xml, const QString& arquivoPfx, const QString& senha) {
    Inicia();
    if (arquivoPfx.isEmpty() || !QFile::exists(arquivoPfx))
        throw FalhaModulo{QStringLiteral("9100"), QStringLiteral("Certificado digital não encontrado"),
                          QStringLiteral("Arquivo do certificado não encontrado: %1").arg(arquivoPfx)};
    // Cleared so that the detail of any later failure comes from this call.
    UltimoErro().clear();
    const QByteArray arquivo = QFile::encodeName(arquivoPfx);
    const QByteArray segredo = senha.toUtf8();
    std::unique_ptr<xmlSecKey, LiberaChave> chave(
        xmlSecCryptoAppKeyLoad(arquivo.constData(), xmlSecKeyDataFormatPkcs12, segredo.constData(), nullptr, nullptr));
    if (!chave)
        throw FalhaModulo{
            QStringLiteral("9101"), QStringLiteral("Certificado digital ilegível"),
            QStringLiteral("O arquivo %1 não é um certificado PKCS#12 que a senha informada abra").arg(arquivoPfx)};

    QString erros;
    auto doc = LeDocumento(xml, erros);
    // Code 9103 covers both text that cannot be parsed and a document with no root.
    if (!doc || !xmlDocGetRootElement(doc.get()))
        throw FalhaModulo{QStringLiteral("9103"), QStringLiteral("Documento XML inválido para assinatura"), erros};
    std::vector<xmlNode*> elementos;
    ProcuraAssinaveis(xmlDocGetRootElement(doc.get()), elementos);
    if (elementos.empty())
        throw FalhaModulo{QStringLiteral("9103"), QStringLiteral("Documento XML inválido para assinatura"),
                          QStringLiteral("Nenhum elemento infNFe, infEvento ou infInut com Id")};
    // Elements are signed in document order. A failure stops at that element and throws.
    for (xmlNode* elemento : elementos)
        AssinaElemento(doc.get(), elemento, chave.get());

    xmlBuffer* buffer = xmlBufferCreate();
    // Only the root element is dumped, without an XML declaration and without indentation (format
    // 0).
    xmlNodeDump(buffer, doc.get(), xmlDocGetRootElement(doc.get()), 0, 0);
    const QString assinado = QString::fromUtf8(reinterpret_cast<const char*>(xmlBufferContent(buffer)));
    xmlBufferFree(buffer);
    return assinado;
}

QString ValidaEsquema(const QString& xml, const QString& arquivoXsd) {
    Inicia();
    // The parsed schemas are kept for the life of the library: parsing one takes longer than a check.
    static QHash<QString, xmlSchema*> esquemas;
    QString erros;
    // operator[] inserts a null entry on first use. A schema that fails to parse leaves that entry
    // null, so it is parsed again on the next call.
    xmlSchema*& esquema = esquemas[arquivoXsd];
    if (!esquema) {
        xmlSchemaParserCtxt* parser = xmlSchemaNewParserCtxt(QFile::encodeName(arquivoXsd).constData());
        xmlSchemaSetParserStructuredErrors(parser, ColetaErroXml, &erros);
        esquema = xmlSchemaParse(parser);
        xmlSchemaFreeParserCtxt(parser);
        if (!esquema) return QStringLiteral("Esquema ilegível %1: %2").arg(arquivoXsd, erros);
    }
    auto doc = LeDocumento(xml, erros);
    if (!doc) return erros.isEmpty() ? QStringLiteral("Documento XML ilegível") : erros;
    xmlSchemaValidCtxt* validador = xmlSchemaNewValidCtxt(esquema);
    xmlSchemaSetValidStructuredErrors(validador, ColetaErroXml, &erros);
    const int resultado = xmlSchemaValidateDoc(validador, doc.get());
    xmlSchemaFreeValidCtxt(validador);
    // xmlSchemaValidateDoc returns 0 when the document is valid. Both invalid documents (a
    // positive result) and internal errors (a negative one) are reported.
    return resultado == 0 ? QString() : (erros.isEmpty() ? QStringLiteral("Documento fora do esquema") : erros);
}

} // namespace simulador
