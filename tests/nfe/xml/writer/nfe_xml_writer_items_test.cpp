// Items: product group per layout, import declaration, vehicle, fuel and the item's additional information.

#include <gtest/gtest.h>

#include "writer_test_support.h"

namespace nfewriter {
namespace {

using namespace nfe;

// Checks how the writer turns each product of a note into a det element: the numbering and order,
// the prod children each layout allows, required values, number formats, and the optional import
// declaration, vehicle, fuel and free-text groups. Each test builds a note with NotaBase, changes
// the model, and reads the XML through Escrito or Escreve, whose Documento answers path queries
// such as det[2]/prod/cProd and lists an element's child names as comma-joined text. Escreve also
// reports failure and an error message, which the tests use for values a layout requires. The note
// from NotaBase already holds one item whose code is P1, so any added item starts at position 2.
TEST(ItemTest, OneDetPerItemNumberedInListOrder) {
    // An empty product list writes no det at all, not even an empty one.
    auto vazia = NotaBase(TVersao::tv310);
    vazia->Produtos().Clear();
    EXPECT_FALSE(Escrito(*vazia).Tem(QStringLiteral("det")));

    auto nota = NotaBase(TVersao::tv310);
    // NovoItem appends after the base item, so the three dets must hold P1, P2 and P3 in that
    // order, with nItem 1 to 3.
    NovoItem(*nota, QStringLiteral("P2"));
    NovoItem(*nota, QStringLiteral("P3"));
    const Documento d = Escrito(*nota);
    for (int i = 1; i <= 3; ++i) {
        const QString det = QStringLiteral("det[%1]").arg(i);
        EXPECT_EQ(d.No(det).attribute(QStringLiteral("nItem")), QString::number(i));
        EXPECT_EQ(d.Texto(det + QStringLiteral("/prod/cProd")), QStringLiteral("P%1").arg(i));
        // With no optional data set, each det holds just prod and imposto.
        EXPECT_EQ(d.Filhos(det), QStringLiteral("prod,imposto"));
    }
}

// One layout case: its version, the prod children expected in order, and the expected vUnCom text,
// whose number of decimals depends on the layout.
struct CasoProduto {
    TVersao versao;
    const char* filhos;
    const char* vUnCom;
};

class ProdutoTest : public ::testing::TestWithParam<CasoProduto> {};

TEST_P(ProdutoTest, ElementsConditionsAndFormatsPerLayout) {
    auto nota = NotaBase(GetParam().versao);
    TProduto& p = nota->Produtos()[0];
    // The empty code causes the failure checked below. The other values test formats and
    // omissions: a blank EXTIPI, a zero qTrib and a freight that rounds to zero.
    p.set_cProd(QString());
    p.set_CEST(QStringLiteral("0107500"));
    p.set_EXTIPI(QStringLiteral("   "));
    p.set_qCom(2.5);
    p.set_vUnCom(10);
    p.set_qTrib(0);
    p.set_vFrete(0.004);
    p.set_indTot(0);
    // The product code is required: without it no layout is written.
    const Escrita semCodigo = Escreve(*nota);
    EXPECT_FALSE(semCodigo.ok);
    EXPECT_TRUE(semCodigo.erro.contains(QStringLiteral("prod/cProd está vazio no item 1")))
        << semCodigo.erro.toStdString();
    // Restoring the code lets the same note be written.
    p.set_cProd(QStringLiteral("P1"));
    const Escrita e = Escreve(*nota);
    ASSERT_TRUE(e.ok);
    const Documento d(e.xml);
    // In all three cases qTrib, set to zero, is absent. CEST appears only in 3.10. The blank
    // EXTIPI is written from 3.00 on and dropped in 2.00.
    EXPECT_EQ(d.Filhos(QStringLiteral("det/prod")).toStdString(), GetParam().filhos);
    // qCom keeps four decimals: 2.5 becomes 2.5000.
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/qCom")), QStringLiteral("2.5000"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/vUnCom")).toStdString(), GetParam().vUnCom);
    // A freight of 0.004 rounds to 0.00 and is still written, unlike the zero qTrib.
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/vFrete")), QStringLiteral("0.00"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/indTot")), QStringLiteral("1"));
    // Empty barcodes are written as empty elements rather than left out.
    EXPECT_TRUE(e.xml.contains(QLatin1String("<cEAN></cEAN>")));
    EXPECT_TRUE(e.xml.contains(QLatin1String("<cEANTrib></cEANTrib>")));
}

// The vUnCom of 10 is expected with five decimals in 2.00 and 3.00, and with ten in 3.10.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ProdutoTest,
    ::testing::Values(
        CasoProduto{TVersao::tv200,
                    "cProd,cEAN,xProd,NCM,CFOP,uCom,qCom,vUnCom,vProd,cEANTrib,uTrib,vUnTrib,vFrete,indTot",
                    "10.00000"},
        CasoProduto{TVersao::tv300,
                    "cProd,cEAN,xProd,NCM,EXTIPI,CFOP,uCom,qCom,vUnCom,vProd,cEANTrib,uTrib,vUnTrib,vFrete,indTot",
                    "10.00000"},
        CasoProduto{TVersao::tv310,
                    "cProd,cEAN,xProd,NCM,CEST,EXTIPI,CFOP,uCom,qCom,vUnCom,vProd,cEANTrib,uTrib,vUnTrib,vFrete,"
                    "indTot",
                    "10.0000000000"}));

// Fills in the declaration number, the clearance place, state and date, and one addition. dDI,
// vAFRMM, CNPJ, UFTerceiro and vDescDI are left as the model has them.
void Declaracao(TDI& di) {
    di.set_nDI(QStringLiteral("1512345678"));
    di.set_xLocDesemb(QStringLiteral("Paranaguá"));
    di.set_UFDesemb(QStringLiteral("PR"));
    di.set_dDesemb(rtl::EncodeDate(2015, 5, 5));
    di.set_tpViaTransp(QStringLiteral("1"));
    di.set_tpIntermedio(QStringLiteral("1"));
    di.set_cExportador(QStringLiteral("EXP-1"));
    di.set_nAdicao(1);
    di.set_nSeqAdic(2);
    di.set_cFabricante(QStringLiteral("FAB-9"));
}

TEST(ItemTest, ImportDeclarationPerLayout) {
    auto v200 = NotaBase(TVersao::tv200);
    TProduto& p200 = v200->Produtos()[0];
    Declaracao(p200.DI());
    p200.set_xPed(QStringLiteral("PED-1"));
    const Documento d200 = Escrito(*v200);
    // Layout 2.00 has no transport, intermediary, CNPJ or third-state elements, even though
    // tpViaTransp and tpIntermedio are set.
    EXPECT_EQ(d200.Filhos(QStringLiteral("det/prod/DI")),
              QStringLiteral("nDI,dDI,xLocDesemb,UFDesemb,dDesemb,cExportador,adi"));
    // dDI is not set in this test, so this is the text the writer gives the model's unset date.
    EXPECT_EQ(d200.Texto(QStringLiteral("det/prod/DI/dDI")), QStringLiteral("1899-12-30"));
    // Accents are stripped: Paranaguá is written as Paranagua.
    EXPECT_EQ(d200.Texto(QStringLiteral("det/prod/DI/xLocDesemb")), QStringLiteral("Paranagua"));
    EXPECT_EQ(d200.Filhos(QStringLiteral("det/prod/DI/adi")), QStringLiteral("nAdicao,nSeqAdic,cFabricante"));
    // DI follows indTot, and xPed comes after DI.
    EXPECT_TRUE(d200.Filhos(QStringLiteral("det/prod")).endsWith(QLatin1String("indTot,DI,xPed")));

    auto v310 = NotaBase(TVersao::tv310);
    Declaracao(v310->Produtos()[0].DI());
    const Documento d310 = Escrito(*v310);
    EXPECT_EQ(d310.Filhos(QStringLiteral("det/prod/DI")),
              QStringLiteral("nDI,dDI,xLocDesemb,UFDesemb,dDesemb,tpViaTransp,vAFRMM,tpIntermedio,CNPJ,UFTerceiro,"
                             "cExportador,adi"));
    // With tpViaTransp exactly 1, vAFRMM is written even at zero.
    EXPECT_EQ(d310.Texto(QStringLiteral("det/prod/DI/vAFRMM")), QStringLiteral("0.00"));
    EXPECT_EQ(d310.Texto(QStringLiteral("det/prod/DI/tpIntermedio")), QStringLiteral("3"));
    EXPECT_EQ(d310.Texto(QStringLiteral("det/prod/DI/CNPJ")), QStringLiteral("98765432000198"));
    EXPECT_EQ(d310.Texto(QStringLiteral("det/prod/DI/UFTerceiro")), QStringLiteral("SP"));

    // The charge only for sea transport, written exactly "1".
    v310->Produtos()[0].DI().set_tpViaTransp(QStringLiteral("01"));
    // vDescDI goes inside adi and is formatted with two decimals.
    v310->Produtos()[0].DI().set_vDescDI(5);
    const Documento outro = Escrito(*v310);
    // The value 01 is not taken as 1, so vAFRMM disappears.
    EXPECT_FALSE(outro.Tem(QStringLiteral("det/prod/DI/vAFRMM")));
    EXPECT_EQ(outro.Texto(QStringLiteral("det/prod/DI/adi/vDescDI")), QStringLiteral("5.00"));

    // All three of number, place and state are needed.
    v310->Produtos()[0].DI().set_UFDesemb(QString());
    // Clearing only the state drops the whole DI group, not just UFDesemb.
    EXPECT_FALSE(Escrito(*v310).Tem(QStringLiteral("det/prod/DI")));
}

TEST(ItemTest, VehicleOnlyWithAChassis) {
    auto nota = NotaBase(TVersao::tv300);
    TVeiculos& v = nota->Produtos()[0].veicProd();
    v.set_xCor(QStringLiteral("Prata"));
    v.set_anoFab(99);
    v.set_tpOp(TTipoOperacaoVeic::toOutros);
    // Colour, year and operation type are set, but without a chassis no veicProd is written.
    EXPECT_FALSE(Escrito(*nota).Tem(QStringLiteral("det/prod/veicProd")));

    // With the chassis the group is written, and the layout wants every one of its values.
    v.set_chassi(QStringLiteral("9BWZZZ377VT004251"));
    // Once the group is written, the write fails on the first empty required value, cCor.
    const Escrita semCor = Escreve(*nota);
    EXPECT_FALSE(semCor.ok);
    EXPECT_TRUE(semCor.erro.contains(QStringLiteral("veicProd/cCor está vazio no item 1")))
        << semCor.erro.toStdString();
    // Each of these setters takes text. Setting all of them to 1 meets the layout's required
    // checks.
    for (auto set : {&TVeiculos::set_cCor, &TVeiculos::set_pot, &TVeiculos::set_CM3, &TVeiculos::set_pesoL,
                     &TVeiculos::set_pesoB, &TVeiculos::set_nSerie, &TVeiculos::set_tpComb, &TVeiculos::set_nMotor,
                     &TVeiculos::set_CMKG, &TVeiculos::set_dist, &TVeiculos::set_tpPint, &TVeiculos::set_VIN,
                     &TVeiculos::set_cMod, &TVeiculos::set_cCorDENATRAN})
        (v.*set)(QStringLiteral("1"));
    const Documento d = Escrito(*nota);
    // cilin, CMT, tpVeic, espVeic, condVeic, lota and tpRest are written even though this test
    // does not set them.
    EXPECT_EQ(d.Filhos(QStringLiteral("det/prod/veicProd")),
              QStringLiteral("tpOp,chassi,cCor,xCor,pot,cilin,pesoL,pesoB,nSerie,tpComb,nMotor,CMT,dist,anoMod,anoFab,"
                             "tpPint,tpVeic,espVeic,VIN,condVeic,cMod,cCorDENATRAN,lota,tpRest"));
    // toOutros is written as 0.
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/veicProd/tpOp")), QStringLiteral("0"));
    // Years are zero-padded to four digits: 99 becomes 0099, and the unset anoMod becomes 0000.
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/veicProd/anoFab")), QStringLiteral("0099"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/veicProd/anoMod")), QStringLiteral("0000"));
}

TEST(ItemTest, FuelGroupCarriesTheRecipientsState) {
    auto nota = NotaBase(TVersao::tv200);
    // UFCons is not set on the item; the expected MG comes from the recipient's address. The fuel
    // vICMS is set, yet in 2.00 only cProdANP and UFCons are expected.
    nota->Produtos()[0].set_cProdANP(QStringLiteral("320102001"));
    nota->Produtos()[0].Combustivel().set_vICMS(50);
    nota->Destinatario().enderDest().set_UF(QStringLiteral("MG"));
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Filhos(QStringLiteral("det/prod/comb")), QStringLiteral("cProdANP,UFCons"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/prod/comb/UFCons")), QStringLiteral("MG"));
}

TEST(ItemTest, AdditionalInformationOfTheItem) {
    auto nota = NotaBase(TVersao::tv200);
    // A blank text counts as empty, so no infAdProd is written.
    nota->Produtos()[0].set_infAdProd(QStringLiteral("   "));
    EXPECT_FALSE(Escrito(*nota).Tem(QStringLiteral("det/infAdProd")));

    nota->Produtos()[0].set_infAdProd(QStringLiteral("Peça genuína"));
    const Documento d = Escrito(*nota);
    // infAdProd follows imposto inside det.
    EXPECT_EQ(d.Filhos(QStringLiteral("det")), QStringLiteral("prod,imposto,infAdProd"));
    // Accents are stripped here as well.
    EXPECT_EQ(d.Texto(QStringLiteral("det/infAdProd")), QStringLiteral("Peca genuina"));
}

} // namespace
} // namespace nfewriter
