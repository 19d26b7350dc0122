#pragma once

// The server half of the parts-selection module pair: the part lists, a part's stock in each dealer, its
// alternatives, the parts of a kit and a part's detail in a dealer, and, in the same module, the internal
// message lists and the department planning tables. It follows the server-module frame under its own policy
// row (parameter values always written into the text on SQL Server, no module library).

#include "data/general/server_module_frame.h"

class TdmGeralBDServer : public TServerModule {
    Q_OBJECT
public:
    TdmGeralBDServer(QObject* owner, dal::TSQLConnection* conexao);
    ~TdmGeralBDServer() override;

    // The SQL data sets of the module (providers "dsp" + the rest of the name where they have one).
    static const QList<TServerDataSet>& DataSets();
};

// The one server module of the pair (null until the client module creates it).
extern TdmGeralBDServer* dmGeralBDServer;
