// Line step 15, entries only: price divergence notices, the receipt of the line's purchase order and the
// arrival of pending parts with its notices.

#include "data/billing/dm_peca_server.h"

void TdmPecaServer::EntradaPedidos(TContextoMovimento& m, TValoresLinha& l) {
    if (!m.Entrada()) return;
    AvisosDivergencia(m, l);
    RecebimentoPedido(m, l);
    ChegadaPendentes(m, l);
}

// Price divergence notices of an entry line with an order: not carried out yet.
void TdmPecaServer::AvisosDivergencia(TContextoMovimento&, TValoresLinha&) {}

// Arrival of pending parts and its notices: not carried out yet.
void TdmPecaServer::ChegadaPendentes(TContextoMovimento&, TValoresLinha&) {}
