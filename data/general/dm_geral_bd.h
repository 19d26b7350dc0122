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

    // Builds the module's run-time fields, once per module life: the alternatives', the part list's and the
    // two message lists' (data fields from a probe query through the general module, then the added ones).
    // A failure leaves the four lists without fields, to be built again at the next open.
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

    // --- part lists (dm_geral_bd_pecas.cpp) ---
    // Before the part list opens: the standard step, then the promotions valid on the processing date and
    // whether each applies to sPbDeptoPromo.
    void cdsSelPecaBeforeOpen(dal::TDataSet* DataSet);
    void cdsSelPecaAfterOpen(dal::TDataSet* DataSet);
    // Per part: the interstate sharing increase, then the real price, promotion flag, classification,
    // turnover, delivery time, availability and cost of AtualizaSelPeca.
    void cdsSelPecaCalcFields(dal::TDataSet* DataSet);
    void cdsRevendaAfterOpen(dal::TDataSet* DataSet);
    void cdsAlternativaAfterOpen(dal::TDataSet* DataSet);
    void cdsKitConAfterOpen(dal::TDataSet* DataSet);
    void cdsDetPecaAfterOpen(dal::TDataSet* DataSet);
    // Availability texts: the quantity available for the row's company, dealer and item ("0,000" below 0).
    void cdsRevendaDISPONIVELGetText(dal::TField* Sender, QString& Text, bool DisplayText);
    void cdsAlternativaDISPONIVELGetText(dal::TField* Sender, QString& Text, bool DisplayText);
    void cdsKitConDISPONIVELGetText(dal::TField* Sender, QString& Text, bool DisplayText);
    // The part list's: the value just computed for the row, else asked again (negatives shown as they are).
    void cdsSelPecaDISPONIVELGetText(dal::TField* Sender, QString& Text, bool DisplayText);
    void cdsSelPecaPRC_CUSTOGetText(dal::TField* Sender, QString& Text, bool DisplayText);

    // --- message lists (dm_geral_bd_cadastros.cpp) ---
    void cdsMensagemRecAfterOpen(dal::TDataSet* DataSet);  // both lists
    void cdsMensagemRecCalcFields(dal::TDataSet* DataSet); // both lists
    void cdsMensagemRecBeforePost(dal::TDataSet* DataSet) { LogBeforePost(DataSet); }
    void cdsMensagemRecBeforeDelete(dal::TDataSet* DataSet) { LogBeforeDelete(DataSet); }
    void cdsMensagemRecAfterDelete(dal::TDataSet* DataSet) { LogAfterDelete(DataSet); }
    void cdsMensagemEnvBeforePost(dal::TDataSet* DataSet) { LogBeforePost(DataSet); }
    void cdsMensagemEnvBeforeDelete(dal::TDataSet* DataSet) { LogBeforeDelete(DataSet); }
    void cdsMensagemEnvAfterDelete(dal::TDataSet* DataSet) { LogAfterDelete(DataSet); }

    // --- department objectives and profitability costs (dm_geral_bd_cadastros.cpp) ---
    void cdsObjetivoDepartamentoAfterOpen(dal::TDataSet* DataSet) { PlanejamentoAfterOpen(DataSet); }
    void cdsObjetivoDepartamentoBeforePost(dal::TDataSet* DataSet) { PlanejamentoBeforePost(DataSet, kChavePlano); }
    void cdsObjetivoDepartamentoAfterPost(dal::TDataSet* DataSet) { PlanejamentoAfterPost(DataSet); }
    void cdsObjetivoDepartamentoAfterCancel(dal::TDataSet* DataSet) { PlanejamentoAfterCancel(DataSet); }
    void cdsObjetivoDepartamentoBeforeDelete(dal::TDataSet* DataSet) { LogBeforeDelete(DataSet); }
    void cdsObjetivoDepartamentoAfterDelete(dal::TDataSet* DataSet) { LogAfterDelete(DataSet); }
    void cdscustoRentabilidadeAfterOpen(dal::TDataSet* DataSet) { PlanejamentoAfterOpen(DataSet); }
    void cdscustoRentabilidadeBeforePost(dal::TDataSet* DataSet) { PlanejamentoBeforePost(DataSet, kChavePlano); }
    void cdscustoRentabilidadeAfterPost(dal::TDataSet* DataSet) { PlanejamentoAfterPost(DataSet); }
    void cdscustoRentabilidadeAfterCancel(dal::TDataSet* DataSet) { PlanejamentoAfterCancel(DataSet); }
    void cdscustoRentabilidadeBeforeDelete(dal::TDataSet* DataSet) { LogBeforeDelete(DataSet); }
    void cdscustoRentabilidadeAfterDelete(dal::TDataSet* DataSet) { LogAfterDelete(DataSet); }
    void cdsCustoRentabilidadeLoteAfterOpen(dal::TDataSet* DataSet) { PlanejamentoAfterOpen(DataSet); }
    void cdsCustoRentabilidadeLoteBeforePost(dal::TDataSet* DataSet) { PlanejamentoBeforePost(DataSet, kChaveLote); }
    void cdsCustoRentabilidadeLoteAfterPost(dal::TDataSet* DataSet) { PlanejamentoAfterPost(DataSet); }
    void cdsCustoRentabilidadeLoteAfterCancel(dal::TDataSet* DataSet) { PlanejamentoAfterCancel(DataSet); }
    void cdsCustoRentabilidadeLoteBeforeDelete(dal::TDataSet* DataSet) { LogBeforeDelete(DataSet); }
    void cdsCustoRentabilidadeLoteAfterDelete(dal::TDataSet* DataSet) { LogAfterDelete(DataSet); }

private:
    void DataModuleCreate();
    void InstalaEventos();
    void PreparaCamposPecas();
    void PreparaCamposMensagens();
    // The quantity available of an item at a dealer, as the availability texts ask for it.
    static double Disponivel(int empresa, int revenda, int item, const QString& opcao);
    static void TextoDisponivel(double disponivel, QString& Text);
    // The part list's calculated step for the current row.
    void CalculaLinhaSelPeca(dal::TDataSet* DataSet);

    // The planning tables' key fields, in the order a post tests them for a value.
    static const QStringList kChavePlano, kChaveLote;
    // The change-log pattern: the log of a post (written with its apply), the snapshot before a delete, the
    // apply and log after it.
    void LogBeforePost(dal::TDataSet* DataSet);
    void LogBeforeDelete(dal::TDataSet* DataSet);
    void LogAfterDelete(dal::TDataSet* DataSet);
    void PlanejamentoAfterOpen(dal::TDataSet* DataSet);
    // A record with an empty key field is refused silently; otherwise the change log of the post.
    void PlanejamentoBeforePost(dal::TDataSet* DataSet, const QStringList& chave);
    void PlanejamentoAfterPost(dal::TDataSet* DataSet);
    void PlanejamentoAfterCancel(dal::TDataSet* DataSet);

    // The two forwards to the server module.
    void AtualizaSelPeca(double& pGiroIdeal, double& pPrecoReal, double& pPrecoCusto, double& pDisponivel,
                         int& pPrazoEntrega, QString& pClABC123, QString& pTemPromocao, int pItemEstoque,
                         int pItemEstoqueSubstituto, bool pPreco, const QString& pValorizacao,
                         const QString& pPromocoes, double pPctPolitica1Gar, double pPctPolitica2Gar,
                         double pPctPolitica3Gar, double pPctPolitica4Gar, double pValPreco);
    void RetornaPercAcrePartilha(int pCFOP, const QString& pUFCliente, double& pPercAcrescimoPartilha);

    QPointer<cnx::TdmConexao> conexao_;
};

// The one parts-selection client module of the program (null until the main window creates it).
extern TdmGeralBD* dmGeralBD;
