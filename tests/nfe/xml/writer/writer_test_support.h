#pragma once

// Helpers of the NF-e writer tests: the write itself, and a small view of the written document by paths of
// element names.

#include <QDomDocument>
#include <QString>
#include <memory>

#include "nfe/nota_fiscal_eletronica.h"
#include "writer_invoices.h"

namespace nfewriter {

struct Escrita {
    bool ok = false;
    QString xml;
    QString erro;
};

// Writes through TNFeSerializer::NotaToXML.
Escrita Escreve(TNotaFiscalEletronica& nota);

// The written document. Paths are element names separated by "/", starting below infNFe ("ide/idDest");
// "det[2]" is the second det (counting from 1). A missing element is a null element and reads as "".
class Documento {
public:
    explicit Documento(const QString& xml);
    QDomElement No(const QString& caminho) const;
    bool Tem(const QString& caminho) const { return !No(caminho).isNull(); }
    QString Texto(const QString& caminho) const { return No(caminho).text(); }
    // The names of the element's children, joined by ",".
    QString Filhos(const QString& caminho) const;
    int Conta(const QString& caminho, const QString& nome) const;

private:
    QDomDocument doc_;
    QDomElement infNFe_;
};

// Writes the invoice (a failed write is a test failure) and returns the document.
Documento Escrito(TNotaFiscalEletronica& nota);

// Validates a layout 3.10 document against the published schema with xmllint; empty when valid, else the
// tool's messages.
QString ValidaEsquema310(const QString& xml);

QString LeArquivo(const QString& caminho);
void GravaArquivo(const QString& caminho, const QString& texto);

} // namespace nfewriter
