// The boutique stock document of a movement whose contact is a boutique contact: not carried out yet.

#include "data/billing/dm_peca_server.h"

// Invoice step 9: the document header, once per movement.
void TdmPecaServer::CapaBoutique(TContextoMovimento&) {}

// Line step 8: the document line of each invoice line.
void TdmPecaServer::LinhaBoutique(TContextoMovimento&, TValoresLinha&) {}
