#include "data/general/client_data_sets.h"

#include "connection/sql_dataset_tarnek.h"
#include "platform/data/client_dataset.h"
#include "platform/data/standard_handlers.h"

void CriaClientDataSets(dal::TDataModule& modulo, const QList<TClientDataSetDecl>& lista) {
    for (const TClientDataSetDecl& d : lista) {
        dal::TClientDataSet* ds = d.Dml ? modulo.Create<cnx::TSQLDataSetTarnek>(d.Name)
                                        : modulo.Create<dal::TClientDataSet>(d.Name);
        ds->PacketRecords = d.PacketRecords;
        for (const QString& p : d.Params) ds->Params().CreateParam(dal::ftUnknown, p);
        if (d.StandardHandlers) dal::InstallStandardHandlers(ds, d.Handlers);
    }
}
