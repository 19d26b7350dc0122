#include "data/general/dm_geral_bd.h"

#include "connection/sql_dataset_tarnek.h"
#include "data/general/client_data_sets.h"

using namespace dal;

TdmGeralBD* dmGeralBD = nullptr;

namespace {

// The client data sets bound to a provider (in component order) and their parameters; each opens through
// the module's before-open step instead of the standard handlers.
const QList<TClientDataSetDecl>& ClientDataSets() {
    static const QList<TClientDataSetDecl> lista{
        {"cdsRevenda", false, false, {"EMPRESA", "ITEM_ESTOQUE"}},
        {"cdsDetPeca", false, false, {"EMPRESA", "REVENDA", "ITEM_ESTOQUE"}},
        {"cdsAlternativa", false, false, {"EMPRESA", "ITEM_ESTOQUE"}},
        {"cdsSelPeca", false, false},
        {"cdsKitCon", false, false, {"EMPRESA", "KIT"}},
        {"cdsMensagemRec", false, false, {"DataIni", "Usuario"}},
        {"cdsMensagemEnv", false, false, {"DataIni", "Usuario"}},
        {"cdsPrecoRegiao", false, false},
        {"cdsObjetivoDepartamento", false, false},
        {"cdscustoRentabilidade", false, false},
        {"cdsCustoRentabilidadeLote", false, false},
        {"sdsMensagemRec2", true, false},
        {"sdsSelPeca2", true, false},
        {"sdsItensPromo", true, false},
        {"sdsAux", true, false},
    };
    return lista;
}

} // namespace

TdmGeralBD::TdmGeralBD(QObject* owner, cnx::TdmConexao* conexao)
    : TDataModule(owner, QStringLiteral("dmGeralBD")), conexao_(conexao) {
    CriaClientDataSets(*this, ClientDataSets());
    for (const TClientDataSetDecl& d : ClientDataSets())
        FindComponentAs<TClientDataSet>(d.Name)->BeforeOpen = [this](TDataSet* dataSet) { cdsPadraoBeforeOpen(dataSet); };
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
