// After the closing steps: the recount of the reservations of every item still on the invoice, its
// month-closing entry and the stock adjustment of the parts library: not carried out yet.

#include "data/billing/dm_peca_server.h"

void TdmPecaServer::RecontagemReservas(TContextoMovimento&) {}
