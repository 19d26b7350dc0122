#include "data/general/dm_geral_bd.h"

#include "connection/sql_dataset_tarnek.h"

using namespace dal;

TdmGeralBD* dmGeralBD = nullptr;

namespace {

// The client data sets bound to a provider (in component order) and their parameters.
struct TDeclaracao {
    const char* Name;
    bool Dml;
    QStringList Params;
};

const QList<TDeclaracao>& ClientDataSets() {
    static const QList<TDeclaracao> lista{
        {"cdsRevenda", false, {"EMPRESA", "ITEM_ESTOQUE"}},
        {"cdsDetPeca", false, {"EMPRESA", "REVENDA", "ITEM_ESTOQUE"}},
        {"cdsAlternativa", false, {"EMPRESA", "ITEM_ESTOQUE"}},
        {"cdsSelPeca", false, {}},
        {"cdsKitCon", false, {"EMPRESA", "KIT"}},
        {"cdsMensagemRec", false, {"DataIni", "Usuario"}},
        {"cdsMensagemEnv", false, {"DataIni", "Usuario"}},
        {"cdsPrecoRegiao", false, {}},
        {"cdsObjetivoDepartamento", false, {}},
        {"cdscustoRentabilidade", false, {}},
        {"cdsCustoRentabilidadeLote", false, {}},
        {"sdsMensagemRec2", true, {}},
        {"sdsSelPeca2", true, {}},
        {"sdsItensPromo", true, {}},
        {"sdsAux", true, {}},
    };
    return lista;
}

} // namespace

TdmGeralBD::TdmGeralBD(QObject* owner, cnx::TdmConexao* conexao)
    : TDataModule(owner, QStringLiteral("dmGeralBD")), conexao_(conexao) {
    for (const TDeclaracao& d : ClientDataSets()) {
        TClientDataSet* ds = d.Dml ? static_cast<TClientDataSet*>(Create<cnx::TSQLDataSetTarnek>(QLatin1String(d.Name)))
                                   : Create<TClientDataSet>(QLatin1String(d.Name));
        for (const QString& p : d.Params)
            ds->Params().CreateParam(ftUnknown, p);
        ds->BeforeOpen = [this](TDataSet* dataSet) { cdsPadraoBeforeOpen(dataSet); };
    }
    auto cds = [this](const char* nome) { return FindComponentAs<TClientDataSet>(QLatin1String(nome)); };
    auto sds = [this](const char* nome) { return FindComponentAs<cnx::TSQLDataSetTarnek>(QLatin1String(nome)); };
    cdsRevenda = cds("cdsRevenda");
    cdsDetPeca = cds("cdsDetPeca");
    cdsAlternativa = cds("cdsAlternativa");
    cdsSelPeca = cds("cdsSelPeca");
    cdsKitCon = cds("cdsKitCon");
    cdsMensagemRec = cds("cdsMensagemRec");
    cdsMensagemEnv = cds("cdsMensagemEnv");
    cdsPrecoRegiao = cds("cdsPrecoRegiao");
    cdsObjetivoDepartamento = cds("cdsObjetivoDepartamento");
    cdscustoRentabilidade = cds("cdscustoRentabilidade");
    cdsCustoRentabilidadeLote = cds("cdsCustoRentabilidadeLote");
    sdsMensagemRec2 = sds("sdsMensagemRec2");
    sdsSelPeca2 = sds("sdsSelPeca2");
    sdsItensPromo = sds("sdsItensPromo");
    sdsAux = sds("sdsAux");

    CreateAsInstance(dmGeralBD, this, [this] { DataModuleCreate(); });
}

TdmGeralBD::~TdmGeralBD() {
    if (dmGeralBD == this) dmGeralBD = nullptr;
}

void TdmGeralBD::DataModuleCreate() {
    TSQLConnection* conexao = conexao_ ? conexao_->SQLConnection : nullptr;
    dmGeralBDServer = new TdmGeralBDServer(this, conexao);
    PairWithServer(this, dmGeralBDServer, conexao, TNameCase::IgnoreCase);
    dtsspreparados = false;
    Promocoes.clear();
    Validades.clear();
    sPbValorizacao.clear();
    dPbPctPolitica1Gar = dPbPctPolitica2Gar = dPbPctPolitica3Gar = dPbPctPolitica4Gar = 0;
    iPvItemEstoque = 0;
    dPvDisponivel = 0;
    dPvPrecoCusto = 0;
}

// The part lists' run-time fields (availability, real price, cost, classification) come with the part-list
// services; until then the lists open with the fields of their query.
void TdmGeralBD::PreparaCampos() {}

void TdmGeralBD::cdsPadraoBeforeOpen(TDataSet* DataSet) {
    PreparaCampos();
    BindToServerProvider(static_cast<TClientDataSet*>(DataSet), dmGeralBDServer, TNameCase::IgnoreCase);
}
