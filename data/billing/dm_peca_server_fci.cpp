// The FCI batches of a line's item: not carried out yet.

#include "data/billing/dm_peca_server.h"

// Line step 7.
void TdmPecaServer::LotesFCI(TContextoMovimento&, TValoresLinha&) {}
