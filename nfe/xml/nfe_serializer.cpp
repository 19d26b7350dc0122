/*
 * Reads NF-e XML into a borrowed invoice, choosing the 3.10 or 2.00 reader from the NFe tag,
 * turning any reader exception into one error text and then building the access key. XMLToNota
 * sets FNota before the readers and FormataDataHoraUTC use it. PrimeiroDocumentoXml uses no
 * serializer state.
 */
#include "nfe/xml/nfe_serializer.h"

#include <QXmlStreamReader>

#include "nfe/xml/nfe_xml_reader.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace nfe {

namespace {

const QString kErroMontarNota = QStringLiteral("Erro ao montar Nota");

// Any failure of a reader ends the reading with the one message its callers know; the document is closed
// in every case.
void Le(QDomDocument& doc, const QString& xml, TNotaFiscalEletronica& nota, leitura::Leiaute leiaute, QString& erro) {
    try {
        leitura::LeDocumento(doc, xml, nota, leiaute);
    } catch (const std::exception&) {
        erro = kErroMontarNota;
    }
    // The parsed tree is emptied even after a failure, so no tree stays between calls.
    doc = QDomDocument();
}

} // namespace

bool TNFeSerializer::XMLToNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro) {
    // Clearing first keeps an earlier call's failure from being reported again.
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
    FNota->set_Versao(TVersao::tv310);
    Le(FXMLDoc, Xml, *FNota, leitura::Leiaute::v310, FErroXML);
}

void TNFeSerializer::XMLToNota200(const QString& Xml) {
    FNota->set_Versao(TVersao::tv200);
    Le(FXMLDoc, Xml, *FNota, leitura::Leiaute::v200, FErroXML);
}

QString TNFeSerializer::FormataDataHoraUTC(rtl::TDateTime Value) const {
    // TimeZone counts whole hours, so the minutes are always ":00". With no invoice set yet, the
    // offset is "+00:00".
    const int fuso = FNota ? FNota->TimeZone() : 0;
    const auto& fs = rtl::InvariantFormatSettings();
    return rtl::FormatDateTime(QStringLiteral("yyyy-mm-dd"), Value, fs) + QLatin1Char('T') +
           rtl::FormatDateTime(QStringLiteral("hh:nn:ss"), Value, fs) +
           (fuso < 0 ? QLatin1Char('-') : QLatin1Char('+')) +
           QStringLiteral("%1:00").arg(qAbs(fuso), 2, 10, QLatin1Char('0'));
}

QString PrimeiroDocumentoXml(const QString& Xml) {
    QXmlStreamReader leitor(Xml);
    // Counting start and end tags finds where the first root element closes, whatever is nested
    // inside it.
    int profundidade = 0;
    while (!leitor.atEnd()) {
        switch (leitor.readNext()) {
        case QXmlStreamReader::StartElement: ++profundidade; break;
        case QXmlStreamReader::EndElement:
            if (--profundidade == 0) {
                // The offset taken after the root's end tag is the length of the first document:
                // for "<a><b/></a><c/>" it is 11, giving "<a><b/></a>".
                const qsizetype fim = qsizetype(leitor.characterOffset());
                return QStringView(Xml).mid(fim).trimmed().isEmpty() ? Xml : Xml.left(fim);
            }
            break;
        case QXmlStreamReader::Invalid: return Xml;
        default: break;
        }
    }
    return Xml;
}

bool ConverteXMLNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro) {
    // A fresh serializer for each call, so no error text or borrowed invoice carries over between
    // calls.
    TNFeSerializer serializer;
    return serializer.XMLToNota(Xml, Nota, Erro);
}

} // namespace nfe
