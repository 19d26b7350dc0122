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
    dal::TClientDataSet* cdsAux = nullptr;

private:
    friend class AvisoVendaTest;

    // After a send: for the invoice's first vehicle and a situation "A" or "C", has the server build the
    // vehicle's sales notice and writes the file it hands back (never over an existing file).
    void ProcessaAvisoDeVenda(int PEmpresa, int PRevenda, int PNroNota, const QString& PSerie,
                              const QString& PTipoTransacao, const QString& PSituacao);
};

// The one NF-e client module of the program (null until created).
extern TdmNotaFiscalEletronica* dmNotaFiscalEletronica;
