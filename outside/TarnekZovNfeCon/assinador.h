#pragma once

// What the real module does with libxmlsec1 and libxml2: the enveloped XML-DSig signature of NF-e documents
// and the schema check of a sent NF-e.

#include <QString>

namespace simulador {

// A module failure: answered with a status beginning with "9", never raised to the caller.
struct FalhaModulo {
    QString status;
    QString motivo;
    QString detalhe;
};

// Signs every infNFe, infEvento and infInut element carrying an Id with the key and certificate of the PKCS#12
// file: RSA-SHA1, SHA-1 digest, enveloped and C14N transforms, KeyInfo/X509Data/X509Certificate; each
// Signature goes right after its element. Returns the document's root element as text (no declaration), its
// CDATA sections written as escaped text (the bridge strips every CDATA marker from what the module answers).
// A missing or unreadable certificate, or a document that does not parse, throws FalhaModulo.
QString Assina(const QString& xml, const QString& arquivoPfx, const QString& senha);

// The schema's complaints about the document (libxml2); empty when it is valid.
QString ValidaEsquema(const QString& xml, const QString& arquivoXsd);

} // namespace simulador
