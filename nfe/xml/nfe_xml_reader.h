#pragma once

// The reading steps of the NF-e readers: each fills one part of the invoice object from its group of the
// parsed document. Layouts 3.10 and 2.00 share the steps; where they differ the layout decides.

#include <QDomDocument>
#include <QDomElement>

#include "nfe/nota_fiscal_eletronica.h"

namespace nfe::leitura {

enum class Leiaute { v310, v200 };

// Prepares the text, parses it into the document and reads it into the invoice as the layout's reader does
// (the protocol, then the groups of infNFe). Raises on any failure; what was read before stays in the invoice.
void LeDocumento(QDomDocument& doc, const QString& xml, TNotaFiscalEletronica& nota, Leiaute leiaute);

class LeitorNFe {
public:
    LeitorNFe(TNotaFiscalEletronica& nota, Leiaute leiaute) : nota_(nota), leiaute_(leiaute) {}

    // protNFe: protocol number and authorisation date-time.
    void LeProtNFe(const QDomElement& protNFe);
    // The groups of infNFe in the readers' order: ide, emit, dest, det, total, transp, cobr, infAdic.
    void LeInfNFe(const QDomElement& infNFe);

    void LeIde(const QDomElement& infNFe);
    void LeEmit(const QDomElement& infNFe);
    void LeDest(const QDomElement& infNFe);
    void LeDet(const QDomElement& infNFe);
    void LeImposto(const QDomElement& imposto, TImposto& destino);
    void LeTotal(const QDomElement& infNFe);
    void LeTransp(const QDomElement& infNFe);
    void LeCobr(const QDomElement& infNFe);
    void LeInfAdic(const QDomElement& infNFe);

private:
    void LeNFref(const QDomElement& NFref);
    void LeProduto(const QDomElement& det, TProduto& produto);
    void LeICMS(const QDomElement& ICMS, TIcms& icms);

    TNotaFiscalEletronica& nota_;
    Leiaute leiaute_;
};

} // namespace nfe::leitura
