#pragma once

// Helpers around the NF-e work: the compressed consumer-invoice XML the module returns, a base64 file, and
// the B2B document that goes with an authorised NF-e e-mailed to a business customer.

#include <QString>

#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"

namespace nfe {

// The largest compressed document taken once decompressed (a consumer invoice the module returns, a document
// of the distribution download): far above any real NF-e, far below what a small compressed text could expand to.
inline constexpr qint64 kLimiteXmlDescompactado = 4 * 1024 * 1024;

// A compressed document that would pass the limit once decompressed.
class EDescompactadoGrande : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

// Base64, then gzip (zlib), then the bytes read as windows-1252 text. Text that is not base64, or data that
// is not a whole gzip stream, raises rtl::Exception "XML compactado inválido: ..."; a document past
// kLimiteXmlDescompactado raises EDescompactadoGrande.
QString DescompactaXmlBase64(const QString& Texto);
// The same, giving the decompressed bytes, for a caller that knows their character set. A document that would
// pass Limite bytes decompressed raises EDescompactadoGrande; the inflating stops there.
QByteArray DescompactaBase64(const QString& Texto, qint64 Limite = kLimiteXmlDescompactado);

// Decodes the base64 text and writes the bytes to the file, created or replaced whole. Text that is not
// base64 raises rtl::Exception and leaves the file as it was; so does a file that cannot be written.
void SalvaBase64EmArquivo(const QString& Texto, const QString& Arquivo);

// The B2B document: the declaration, nfeProcB2B holding the whole nfeProc element of Xml (else its NFe
// element) and the NFeB2B block filled from the invoice Xml reads into; empty when Xml holds neither element.
// A document that does not read gives empty or zero values in the block. Amounts are written with ".".
QString GeraXmlB2B(const QString& Xml, rtl::TDateTime DhPrevEntrega);

} // namespace nfe
