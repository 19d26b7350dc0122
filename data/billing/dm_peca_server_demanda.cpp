// The line steps that keep the item's demand, reservations, dates and prices: not carried out yet, each step
// leaves the stock as the other steps move it.

#include "data/billing/dm_peca_server.h"

// Line step 2: restart of the item's monthly demand counters.
void TdmPecaServer::ZeraDemandaMensal(TContextoMovimento&, TValoresLinha&) {}

// Line step 11: future delivery, future sale and order-note quantities.
void TdmPecaServer::EncomendasOrdens(TContextoMovimento&, TValoresLinha&) {}

// Line step 12: the quantity ordered from the supplier.
void TdmPecaServer::QuantidadePedida(TContextoMovimento&, TValoresLinha&) {}

// Line step 12 (subtypes "D", "I", "N", "T", letter "N"): counter reservations, workshop allocation, estimates,
// automatic price and last purchase.
void TdmPecaServer::ReservasOrcamentosPrecos(TContextoMovimento&, TValoresLinha&) {}

// Line step 13 (subtype "S"): the four counter-reservation statements.
void TdmPecaServer::ReservasBalcao(TContextoMovimento&, TValoresLinha&) {}

// Line step 14: last entry, first entry and exit dates, transaction order and sales demand.
void TdmPecaServer::DatasDemanda(TContextoMovimento&, TValoresLinha&) {}
