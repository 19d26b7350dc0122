#pragma once

// Invoices for the NF-e writer's tests and benchmark.

#include <memory>

#include "nfe/nota_fiscal_eletronica.h"

namespace nfewriter {

using nfe::TNotaFiscalEletronica;
using nfe::TVersao;

// A small invoice that every layout writes without error: issuer in the normal regime, a domestic
// company as recipient, production environment, one item taxed under ICMS CST 00 and PIS/COFINS 01.
std::unique_ptr<TNotaFiscalEletronica> NotaBase(TVersao versao);

// A complete invoice for the golden documents: referenced documents, three goods items (a vehicle, an
// imported part, a relieved part) and a service item, transport with carrier, vehicle and volume,
// instalments, observations, export and purchase data.
std::unique_ptr<TNotaFiscalEletronica> NotaCompleta(TVersao versao);

// Adds an item like the one of NotaBase (CFOP 5102, ICMS 00) and returns it.
nfe::TProduto& NovoItem(TNotaFiscalEletronica& nota, const QString& cProd);

} // namespace nfewriter
