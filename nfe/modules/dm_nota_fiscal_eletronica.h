#pragma once

// The client half of the NF-e module pair: it creates its server module in the same process and binds its
// client data sets to the server's providers by name ("cds" -> "dsp", exact case). Its data sets are rows of
// one declaration table; each applies its posts and deletes at once.

#include <QList>

#include "data/general/client_data_sets.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"

namespace cnx {
class TdmConexao;
}
class TdmNotaFiscalEletronicaServer;

class TdmNotaFiscalEletronica : public dal::TDataModule {
public:
    // The first module created becomes the program's (dmNotaFiscalEletronica).
    TdmNotaFiscalEletronica(QObject* owner, cnx::TdmConexao* conexao);
    ~TdmNotaFiscalEletronica() override;

    static const QList<TClientDataSetDecl>& ClientDataSets();

    TdmNotaFiscalEletronicaServer* dmNotaFiscalEletronicaServer = nullptr;
    // The state web services (WS_UF set), by WS_UF.
    dal::TClientDataSet* cdsWebServices = nullptr;
};

// The one NF-e client module of the program (null until created).
extern TdmNotaFiscalEletronica* dmNotaFiscalEletronica;
