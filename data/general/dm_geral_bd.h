#pragma once

// The client half of the parts-selection module pair. It creates its server module in the same process and
// binds its client data sets to the server's providers ("cds", or "sds" for a DML data set, becomes "dsp",
// letter case ignored); every data set without a before-open handler of its own prepares the module's
// run-time fields and binds itself again before it opens. The main window creates one, owned by the
// application, at start-up.

#include <QPointer>
#include <QStringList>

#include "connection/dm_conexao.h"
#include "data/general/dm_geral_bd_server.h"
#include "platform/data/client_dataset.h"
#include "platform/data/data_module.h"

namespace cnx {
class TSQLDataSetTarnek;
}

class TdmGeralBD : public dal::TDataModule {
    Q_OBJECT
public:
    TdmGeralBD(QObject* owner, cnx::TdmConexao* conexao);
    ~TdmGeralBD() override;

    TdmGeralBDServer* dmGeralBDServer = nullptr;

    // --- components ---
    dal::TClientDataSet *cdsRevenda = nullptr, *cdsDetPeca = nullptr, *cdsAlternativa = nullptr, *cdsSelPeca = nullptr,
                        *cdsKitCon = nullptr, *cdsMensagemRec = nullptr, *cdsMensagemEnv = nullptr,
                        *cdsPrecoRegiao = nullptr, *cdsObjetivoDepartamento = nullptr, *cdscustoRentabilidade = nullptr,
                        *cdsCustoRentabilidadeLote = nullptr;
    cnx::TSQLDataSetTarnek *sdsMensagemRec2 = nullptr, *sdsSelPeca2 = nullptr, *sdsItensPromo = nullptr,
                           *sdsAux = nullptr;
    dal::TClientDataSet* cdsLcDelete = nullptr;

    // Builds the module's run-time fields, once per module life.
    void PreparaCampos();
    // The standard before-open step: the run-time fields, then the binding to the provider of the same name.
    void cdsPadraoBeforeOpen(dal::TDataSet* DataSet);

    // --- fields ---
    bool dtsspreparados = false;
    QStringList Promocoes; // promotions valid today for the department
    QStringList Validades; // "S" or "N" per promotion read
    int iPvItemEstoque = 0;
    double dPvDisponivel = 0, dPvPrecoCusto = 0;
    QString sPbDeptoPromo, sPbValorizacao, sPbUFCLiente, sPbTipoTransacao;
    int iPbIndicadorPresenca = 0;
    double dPbPctPolitica1Gar = 0, dPbPctPolitica2Gar = 0, dPbPctPolitica3Gar = 0, dPbPctPolitica4Gar = 0;
    QString Origem;

private:
    void DataModuleCreate();
    QPointer<cnx::TdmConexao> conexao_;
};

// The one parts-selection client module of the program (null until the main window creates it).
extern TdmGeralBD* dmGeralBD;
