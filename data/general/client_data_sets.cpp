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

void DeclaraTabelaLog(dal::TClientDataSet* DataSet, const QString& tabela, const QString& chave) {
    DataSet->Aggregates = {dal::TAggregate{tabela, {}, false, false},
                           dal::TAggregate{QStringLiteral("CHAVE:") + chave, {}, false, false}};
}

dal::TClientDataSet* CopiaParaExclusao(QObject* dono, dal::TClientDataSet* origem) {
    auto* foto = new dal::TClientDataSet(dono, QStringLiteral("cdsLcDelete"));
    try {
        foto->SetData(origem->Data());
        foto->SetRecNo(origem->RecNo());
    } catch (...) {
        delete foto;
        throw;
    }
    return foto;
}
