// The parts-selection module pair as the start-up creates it: pairing by name and the design texts of its
// data sets on the schema.
#include "connection/sql_dataset_tarnek.h"
#include "data/general/dm_geral.h"
#include "data/general/dm_geral_bd.h"
#include "platform/data/provider.h"
#include "tests/data/general/fixture.h"

using namespace dal;

namespace {

// Before each test the general client module is built on the fixture's connection and must
// connect. It is destroyed before the base teardown, so it goes before the connection it was
// handed.
class GeralBD : public GeralFixture {
protected:
    void SetUp() override {
        GeralFixture::SetUp();
        geral = std::make_unique<TdmGeral>(nullptr, conexao.get());
        ASSERT_TRUE(geral->ConexaoOK());
    }
    void TearDown() override {
        geral.reset();
        GeralFixture::TearDown();
    }
    std::unique_ptr<TdmGeral> geral;
};

TEST_F(GeralBD, CreationPairsEveryDataSetWithItsProvider) {
    TdmGeralBD bd(nullptr, conexao.get());
    // Creating the module registers it as dmGeralBD, next to its server module. dtsspreparados
    // starts false.
    EXPECT_EQ(dmGeralBD, &bd);
    EXPECT_EQ(dmGeralBDServer, bd.dmGeralBDServer);
    EXPECT_FALSE(bd.dtsspreparados);
    // Each client data set must end up with the provider of the paired name. cdsPrecoRegiao is
    // expected to have none.
    const std::pair<TClientDataSet*, const char*> casos[] = {
        {bd.cdsRevenda, "dspRevenda"},
        {bd.cdsSelPeca, "dspSelPeca"},
        {bd.cdscustoRentabilidade, "dspCustoRentabilidade"},
        {bd.cdsCustoRentabilidadeLote, "dspCustoRentabilidadeLote"},
        {bd.sdsSelPeca2, "dspSelPeca2"},
        {bd.sdsAux, "dspAux"},
    };
    for (const auto& [ds, provedor] : casos) {
        SCOPED_TRACE(ds->objectName().toStdString());
        ASSERT_NE(ds->Provider(), nullptr);
        EXPECT_EQ(ds->Provider()->objectName(), provedor);
    }
    EXPECT_EQ(bd.cdsPrecoRegiao->Provider(), nullptr);
    // The auxiliary set runs on the fixture connection's SQLConnection with the client-server
    // technology.
    EXPECT_EQ(bd.sdsAux->SQLConnection(), conexao->SQLConnection);
    EXPECT_EQ(bd.sdsAux->Tecnologia(), cnx::tClientServer);
}

// Every design text opens on the schema through its client data set.
TEST_F(GeralBD, DesignTextsOpenOnTheSchema) {
    // Item 77 is deleted first, so the count query finds exactly one row. QTD_CONTABIL 4 is
    // expected back as DISPONIVEL.
    Executa({"delete from PEC_ITEM_REVENDA where EMPRESA = 1 and ITEM_ESTOQUE = 77",
             "insert into PEC_ITEM_ESTOQUE (EMPRESA, ITEM_ESTOQUE, ITEM_ESTOQUE_PUB) values (1, 77, 'A-77')",
             "insert into PEC_ITEM_REVENDA (EMPRESA, REVENDA, ITEM_ESTOQUE, QTD_CONTABIL) values (1, 2, 77, 4)"});
    TdmGeralBD bd(nullptr, conexao.get());
    bd.cdsRevenda->Params().ParamByName("EMPRESA")->SetAsInteger(1);
    bd.cdsRevenda->Params().ParamByName("ITEM_ESTOQUE")->SetAsInteger(77);
    bd.cdsRevenda->Open();
    ASSERT_EQ(bd.cdsRevenda->RecordCount(), 1);
    EXPECT_EQ(bd.cdsRevenda->FieldByName("DISPONIVEL")->AsFloat(), 4);
    bd.cdsDetPeca->Params().ParamByName("EMPRESA")->SetAsInteger(1);
    bd.cdsDetPeca->Params().ParamByName("REVENDA")->SetAsInteger(2);
    bd.cdsDetPeca->Params().ParamByName("ITEM_ESTOQUE")->SetAsInteger(77);
    bd.cdsDetPeca->Open();
    EXPECT_EQ(bd.cdsDetPeca->RecordCount(), 1);
    for (TClientDataSet* ds : {bd.cdsAlternativa, bd.cdsKitCon}) {
        // Every parameter gets 1 whatever its name; the check is only that the text opens.
        for (int i = 0; i < ds->Params().Count(); ++i)
            ds->Params()[i]->SetAsInteger(1);
        EXPECT_NO_THROW(ds->Open()) << ds->objectName().toStdString();
    }
    for (TClientDataSet* ds : {bd.cdsMensagemRec, bd.cdsMensagemEnv}) {
        ds->Params().ParamByName("DataIni")->SetAsDateTime(1);
        ds->Params().ParamByName("Usuario")->SetAsInteger(1);
        EXPECT_NO_THROW(ds->Open()) << ds->objectName().toStdString();
    }
    // The part list opens with the full column set its run-time fields need.
    bd.cdsSelPeca->CommandText = TdmGeralBDServer::TextoSelPeca("where PIE.EMPRESA = -1");
    for (TClientDataSet* ds :
         {bd.cdsSelPeca, bd.cdsObjetivoDepartamento, bd.cdscustoRentabilidade, bd.cdsCustoRentabilidadeLote}) {
        ds->Open();
        EXPECT_TRUE(ds->IsEmpty()) << ds->objectName().toStdString();
    }
    EXPECT_NE(bd.cdsSelPeca->FindField("PCT_DESCONTO_VENDA"), nullptr);
}

} // namespace
