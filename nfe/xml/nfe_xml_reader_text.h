#pragma once

// The text pre-processing of the NF-e readers, before the text is parsed.

#include <QString>

namespace nfe::leitura {

// Every CDATA section becomes escaped character data of its element ("&", "<" and ">" escaped). A section
// without a later "]]>" (or a "]]>" before the first "<![CDATA[") stops the unwrapping and leaves the rest
// of the text to the parser.
QString DesembrulhaCDATA(QString texto);

// CDATA unwrapping, removal of every carriage return + line feed + space, and every "nfeProcB2B" (any case)
// renamed "XmlB2B" so that the nfeProc inside a B2B envelope is the one found.
QString PreparaTexto(const QString& xml);

// The document the 3.10 reader parses: the first nfeProc element when the text has one, otherwise the NFe
// element wrapped into an nfeProc of version 3.10 in the NF-e namespace.
QString DocumentoLeiaute310(const QString& preparado);

// The document the 2.00 reader parses: the first nfeProc element when the text has one, otherwise the NFe
// element itself.
QString DocumentoLeiaute200(const QString& preparado);

} // namespace nfe::leitura
