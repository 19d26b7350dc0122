// The line steps that keep orders, warranty requests, repurchase and partner orders in step with the invoice:
// not carried out yet.

#include "data/billing/dm_peca_server.h"

// Line step 3: the warranty-request values of a line of a warranty order.
void TdmPecaServer::BuscaSolicitacaoGarantia(TContextoMovimento&, TValoresLinha&) {}

// Line step 12: a warranty part requested without stock is allocated to its request and its work order.
void TdmPecaServer::SolicitacaoSemEstoque(TContextoMovimento&, TValoresLinha&) {}

// Line step 12, cancellation: the repurchase and partner-order lines the invoice served are released.
void TdmPecaServer::LiberaRecompra(TContextoMovimento&, TValoresLinha&) {}

// Line step 15: the receipt of the purchase order of an entry line.
void TdmPecaServer::RecebimentoPedido(TContextoMovimento&, TValoresLinha&) {}
