#include "nfe/xml/nfe_serializer.h"

#include "nfe/xml/nfe_xml_reader.h"
#include "nfe/xml/nfe_xml_reader_nodes.h"
#include "nfe/xml/nfe_xml_reader_text.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace nfe {

namespace {

const QString kErroMontarNota = QStringLiteral("Erro ao montar Nota");

} // namespace

bool TNFeSerializer::XMLToNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro) {
    FErroXML.clear();
    FNota = &Nota;
    if (RetornaValorTag(Xml, QStringLiteral("NFe"), true).contains(QLatin1String("versao=\"3.10\"")))
        XMLToNota310(Xml);
    else
        XMLToNota200(Xml);
    if (FErroXML.isEmpty()) {
        FNota->GeraChave();
    } else {
        // The reading already failed and says so; a key that the partial invoice cannot form stays empty.
        try {
            FNota->GeraChave();
        } catch (const rtl::Exception&) {
        }
    }
    Erro = FErroXML;
    return !Erro.isEmpty();
}

void TNFeSerializer::XMLToNota310(const QString& Xml) {
    using namespace leitura;
    FNota->set_Versao(TVersao::tv310);
    try {
        CarregaDocumento(FXMLDoc, DocumentoLeiaute310(PreparaTexto(Xml)));
        const QDomElement nfeProc = FXMLDoc.documentElement();
        LeitorNFe leitor(*FNota, Leiaute::v310);
        leitor.LeProtNFe(Filho(nfeProc, u"protNFe"));
        leitor.LeInfNFe(Caminho(nfeProc, u"NFe/infNFe"));
    } catch (const std::exception&) {
        FErroXML = kErroMontarNota;
    }
    FXMLDoc = QDomDocument();
}

void TNFeSerializer::XMLToNota200(const QString& Xml) {
    using namespace leitura;
    FNota->set_Versao(TVersao::tv200);
    try {
        CarregaDocumento(FXMLDoc, DocumentoLeiaute200(PreparaTexto(Xml)));
        const QDomElement raiz = FXMLDoc.documentElement();
        LeitorNFe leitor(*FNota, Leiaute::v200);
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
    } catch (const std::exception&) {
        FErroXML = kErroMontarNota;
    }
    FXMLDoc = QDomDocument();
}

QString TNFeSerializer::FormataDataHoraUTC(rtl::TDateTime Value) const {
    const int fuso = FNota ? FNota->TimeZone() : 0;
    const auto& fs = rtl::InvariantFormatSettings();
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), Value, fs) + QLatin1Char('T') +
           rtl::FormatDateTime(QStringLiteral("hh:nn:ss"), Value, fs) +
           (fuso < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:00").arg(qAbs(fuso), 2, 10, QLatin1Char('0'));
}

bool ConverteXMLNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro) {
    TNFeSerializer serializer;
    return serializer.XMLToNota(Xml, Nota, Erro);
}

} // namespace nfe
