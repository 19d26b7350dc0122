#pragma once

// Conversion between the invoice object and NF-e XML text. One serializer serves one conversion; it borrows
// the invoice object and never frees it.

#include <QDomDocument>
#include <QString>

#include "nfe/nota_fiscal_eletronica.h"

namespace nfe {

class TNFeSerializer {
public:
    TNFeSerializer() = default;
    TNFeSerializer(const TNFeSerializer&) = delete;
    TNFeSerializer& operator=(const TNFeSerializer&) = delete;

    // Fills the caller's invoice from an NF-e document: layout 3.10 when the NFe element carries
    // versao="3.10" exactly so, otherwise the layout 2.00 reader (which also takes layout 3.00). Then builds
    // the access key (GeraChave). Answers True when the reading FAILED: Erro is then "Erro ao montar Nota"
    // and the invoice keeps what was read before the failure. A key that cannot be built from a document
    // that read well raises rtl::EConvertError.
    bool XMLToNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro);

    // Writes the invoice as NF-e XML of the layout of its Versao; answers True when it SUCCEEDED (no error
    // text). The layout writers live in the nfe_xml_writer*.cpp files.
    bool NotaToXML(TNotaFiscalEletronica& Nota, QString& Xml, QString& Erro);

    // A date-time as "YYYY-MM-DDTHH:NN:SS" followed by the invoice's TimeZone as a UTC offset, always signed
    // with two-digit hours ("-03:00", "+00:00").
    QString FormataDataHoraUTC(rtl::TDateTime Value) const;

private:
    void XMLToNota310(const QString& Xml);
    void XMLToNota200(const QString& Xml);
    bool NotaToXML200();
    bool NotaToXML300();
    bool NotaToXML310();

    QDomDocument FXMLDoc;
    TNotaFiscalEletronica* FNota = nullptr; // the invoice of the last call; borrowed, the caller owns it
    QString FXML;
    QString FErroXML;
};

// The first XML document of a text: the text up to the end of its root element. A stored NF-e XML may hold the
// authorised document followed directly by the answer to its cancellation; its readers take the document. A
// text with nothing but blanks after its root, or one that does not read as XML as far as the root's end, is
// given back as it is.
QString PrimeiroDocumentoXml(const QString& Xml);

// The entry the other modules call: reads the XML into the caller's invoice with a serializer of its own.
// True when the reading failed (Erro tells why); the invoice's access key is built as XMLToNota says.
bool ConverteXMLNota(const QString& Xml, TNotaFiscalEletronica& Nota, QString& Erro);

} // namespace nfe
