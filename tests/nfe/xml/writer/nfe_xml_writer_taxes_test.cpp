// IPI and import tax, PIS and COFINS code selection, and ISSQN items in place of ICMS.

#include <gtest/gtest.h>

#include "writer_test_support.h"

namespace nfewriter {
namespace {

using namespace nfe;

// One IPI case. The CST is assigned only when cst is non-null, vIPI is always assigned, ipi lists
// the expected children of IPI, and vIPIEscrito is the expected IPITrib/vIPI text, or nullptr to
// skip that check.
struct CasoIPI {
    const char* cst; // nullptr: never assigned
    double vIPI;
    const char* cfop;
    const char* ipi; // children of IPI; nullptr: no IPI
    const char* vIPIEscrito;
};

class IPITest : public ::testing::TestWithParam<CasoIPI> {};

TEST_P(IPITest, GroupAndSubGroupByCode) {
    const CasoIPI& c = GetParam();
    auto nota = NotaBase(TVersao::tv310);
    TProduto& p = nota->Produtos()[0];
    p.set_CFOP(QLatin1String(c.cfop));
    if (c.cst) p.Imposto().IPI().set_CST(QLatin1String(c.cst));
    p.Imposto().IPI().set_vIPI(c.vIPI);
    const Documento d = Escrito(*nota);
    // ASSERT ends the case when the presence of the IPI group is wrong, so the children are never
    // read from a missing or unexpected group.
    ASSERT_EQ(d.Tem(QStringLiteral("det/imposto/IPI")), c.ipi != nullptr);
    if (!c.ipi) return;
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/IPI")).toStdString(), c.ipi);
    // No case sets cEnq, so the group is expected to carry "999".
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/IPI/cEnq")), QStringLiteral("999"));
    if (c.vIPIEscrito) {
        EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/IPI/IPITrib/vIPI")).toStdString(), c.vIPIEscrito);
    }
}

// A never-assigned CST and an empty assigned CST differ. With vIPI 3, the first writes no IPI and
// the second writes IPITrib with "3.00". Under CFOP 3102 a group appears with only cEnq. CST 00
// and 49 with a zero value write nothing, yet 00 with 12.5 writes "12.50". CST 99 with vIPI 10
// expects "0.00", while 52 and 05 give IPINT.
INSTANTIATE_TEST_SUITE_P(
    Casos, IPITest,
    ::testing::Values(CasoIPI{nullptr, 0, "5102", nullptr, nullptr}, CasoIPI{nullptr, 3, "5102", nullptr, nullptr},
                      CasoIPI{nullptr, 0, "3102", "cEnq", nullptr}, CasoIPI{"50", 0, "5102", "cEnq,IPITrib", "0.00"},
                      CasoIPI{"00", 0, "5102", nullptr, nullptr}, CasoIPI{"49", 0, "5102", nullptr, nullptr},
                      CasoIPI{"00", 12.5, "5102", "cEnq,IPITrib", "12.50"},
                      CasoIPI{"99", 10, "5102", "cEnq,IPITrib", "0.00"},
                      CasoIPI{"52", 0, "5102", "cEnq,IPINT", nullptr}, CasoIPI{"05", 0, "5102", "cEnq,IPINT", nullptr},
                      CasoIPI{"", 3, "5102", "cEnq,IPITrib", "3.00"}));

// Layout 2.00 with every head element set. qSelo 0.4 is expected as "0". vII 0.0001 still writes
// the full II group, with vII "0.00". IPI and II are expected between ICMS and PIS.
TEST(IPITest, HeadElementsAndImportTax) {
    auto nota = NotaBase(TVersao::tv200);
    TProduto& p = nota->Produtos()[0];
    TIPI& ipi = p.Imposto().IPI();
    ipi.set_CST(QStringLiteral("50"));
    ipi.set_clEnq(QStringLiteral("A1"));
    ipi.set_CNPJProd(QStringLiteral("76543210000198"));
    ipi.set_cSelo(QStringLiteral("S1"));
    ipi.set_qSelo(0.4);
    ipi.set_cEnq(QStringLiteral("301"));
    p.Imposto().II().set_vII(0.0001);
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/IPI")), QStringLiteral("clEnq,CNPJProd,cSelo,qSelo,cEnq,IPITrib"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/IPI/qSelo")), QStringLiteral("0"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/IPI/cEnq")), QStringLiteral("301"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/II")), QStringLiteral("vBC,vDespAdu,vII,vIOF"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/II/vII")), QStringLiteral("0.00"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto")), QStringLiteral("ICMS,IPI,II,PIS,COFINS"));
}

// cst is assigned to both PIS and COFINS. forma is the suffix of their child group, and escrito is
// the CST text expected inside it.
struct CasoPIS {
    const char* cst;
    const char* forma; // PIS child; nullptr: no PIS
    const char* escrito;
};

class PISTest : public ::testing::TestWithParam<CasoPIS> {};

// vBC is set on PIS only, yet both contributions expect the same form. The child group name is the
// prefix plus forma, e.g. "PIS" + "Aliq" = "PISAliq". NT groups expect only CST; the others expect
// CST, vBC, the rate and the value.
TEST_P(PISTest, CodeSelectsTheFormForPisAndCofinsAlike) {
    const CasoPIS& c = GetParam();
    auto nota = NotaBase(TVersao::tv300);
    TImposto& I = nota->Produtos()[0].Imposto();
    I.Pis().set_CST(QLatin1String(c.cst));
    I.Pis().set_vBC(0);
    I.Cofins().set_CST(QLatin1String(c.cst));
    const Documento d = Escrito(*nota);
    for (const QString& sigla : {QStringLiteral("PIS"), QStringLiteral("COFINS")}) {
        ASSERT_EQ(d.Tem(QStringLiteral("det/imposto/") + sigla), c.forma != nullptr) << c.cst;
        if (!c.forma) continue;
        const QString forma = sigla + QLatin1String(c.forma);
        EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/") + sigla), forma);
        EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/%1/%2/CST").arg(sigla, forma)).toStdString(), c.escrito);
        // For COFINS this gives "CST,vBC,pCOFINS,vCOFINS".
        const QString valores = QStringLiteral("CST,vBC,p%1,v%1").arg(sigla);
        EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/%1/%2").arg(sigla, forma)),
                  QLatin1String(c.forma) == QLatin1String("NT") ? QStringLiteral("CST") : valores);
    }
}

// Empty and blank CSTs write no group. CST 03, 57, 76 and " 01" all expect NT with CST "04", so
// the leading space is not trimmed. The single digit "5" expects Outr and keeps "5".
INSTANTIATE_TEST_SUITE_P(Casos, PISTest,
                         ::testing::Values(CasoPIS{"", nullptr, nullptr}, CasoPIS{"  ", nullptr, nullptr},
                                           CasoPIS{"01", "Aliq", "01"}, CasoPIS{"02", "Aliq", "02"},
                                           CasoPIS{"07", "NT", "07"}, CasoPIS{"03", "NT", "04"},
                                           CasoPIS{"49", "Outr", "49"}, CasoPIS{"50", "Outr", "50"},
                                           CasoPIS{"99", "Outr", "99"}, CasoPIS{"57", "NT", "04"},
                                           CasoPIS{"76", "NT", "04"}, CasoPIS{"5", "Outr", "5"},
                                           CasoPIS{" 01", "NT", "04"}));

TEST(PISTest, ContributionsAreDecidedEachOnItsOwn) {
    auto nota = NotaBase(TVersao::tv310);
    TImposto& I = nota->Produtos()[0].Imposto();
    I.Cofins().set_CST(QString());
    I.PisST().set_vBC(0.0005);
    I.CofinsST().set_pCOFINS(7.6);
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto")), QStringLiteral("ICMS,PIS,COFINSST"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/COFINSST")), QStringLiteral("vBC,pCOFINS,vCOFINS"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/COFINSST/pCOFINS")), QStringLiteral("7.60"));
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/COFINSST/vBC")), QStringLiteral("0.00"));

    // Once PisST gets a rate it appears, placed between PIS and COFINSST.
    I.PisST().set_pPIS(1.65);
    EXPECT_EQ(Escrito(*nota).Filhos(QStringLiteral("det/imposto")), QStringLiteral("ICMS,PIS,PISST,COFINSST"));
}

// One service case. filhos is nullptr when the item is expected to stay a goods item with ICMS,
// and cauda holds the texts expected after the five base children.
struct CasoISSQN {
    TVersao versao;
    const char* crt;
    double vBC, vISSQN, vDeducao;
    const char* cListServ;
    const char* cSitTrib;
    int indISS, indIncentivo;
    const char* filhos; // children of ISSQN; nullptr: a goods item
    const char* cauda;  // texts of the elements after cListServ, joined by ","
};

class ISSQNTest : public ::testing::TestWithParam<CasoISSQN> {};

TEST_P(ISSQNTest, ServiceItemsGetISSQNInPlaceOfICMS) {
    const CasoISSQN& c = GetParam();
    auto nota = NotaBase(c.versao);
    nota->Emitente().set_CRT(QLatin1String(c.crt));
    TISSQN& s = nota->Produtos()[0].Imposto().ISSQN();
    s.set_vBC(c.vBC);
    s.set_vISSQN(c.vISSQN);
    s.set_vDeducao(c.vDeducao);
    s.set_cListServ(QLatin1String(c.cListServ));
    s.set_cSitTrib(QLatin1String(c.cSitTrib));
    s.set_indISS(c.indISS);
    s.set_indIncentivo(c.indIncentivo);
    s.set_cMunFG(12345);
    s.set_vAliq(5);
    // Regimes other than "3" get ICMS CST 102 on the item, so the goods case has an ICMS to write
    // under either regime.
    if (QLatin1String(c.crt) != QLatin1String("3")) nota->Produtos()[0].Imposto().ICMS().set_CST(QStringLiteral("102"));
    const Documento d = Escrito(*nota);
    if (!c.filhos) {
        EXPECT_FALSE(d.Tem(QStringLiteral("det/imposto/ISSQN")));
        EXPECT_TRUE(d.Tem(QStringLiteral("det/imposto/ICMS")));
        return;
    }
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto")), QStringLiteral("ISSQN,PIS,COFINS"));
    const QString filhos = d.Filhos(QStringLiteral("det/imposto/ISSQN"));
    EXPECT_EQ(filhos.toStdString(), c.filhos);
    // cMunFG 12345 is expected zero-padded to seven digits.
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/ISSQN/cMunFG")), QStringLiteral("0012345"));
    QStringList cauda;
    // mid(5) skips vBC through cListServ. Only what follows is compared, e.g.
    // "vDeducao,indISS,indIncentivo" reads "12.50,1,2".
    for (const QString& nome : filhos.split(QLatin1Char(',')).mid(5))
        cauda << d.Texto(QStringLiteral("det/imposto/ISSQN/") + nome);
    EXPECT_EQ(cauda.join(QLatin1Char(',')).toStdString(), c.cauda);
}

// Used when a 2.00 item with zero values and no situation writes no cSitTrib.
const char* const kBase = "vBC,vAliq,vISSQN,cMunFG,cListServ";

// Without cListServ, even vBC 0.0009 keeps ICMS. A deduction of 12 is dropped with base 0 but
// written as 12.50 with base 100. An unfilled indISS expects 1 under regime 3 and 3 under regime
// 1. In 2.00, "N" with zero vISSQN expects "I", an empty situation with vISSQN 5 expects "N", and
// "R" stays as is. Layout 3.00 behaves like 2.00 here.
INSTANTIATE_TEST_SUITE_P(
    Casos, ISSQNTest,
    ::testing::Values(
        CasoISSQN{TVersao::tv310, "3", 0, 0, 0, "", "", 0, 0, nullptr, ""},
        CasoISSQN{TVersao::tv310, "3", 0.0009, 0, 0, "", "", 0, 0, nullptr, ""},
        // Only the service code: no deduction, the indicators replaced by the regime's defaults.
        CasoISSQN{TVersao::tv310, "3", 0, 0, 12, "14.01", "", 0, 0,
                  "vBC,vAliq,vISSQN,cMunFG,cListServ,indISS,indIncentivo", "1,2"},
        CasoISSQN{TVersao::tv310, "1", 0, 0, 0, "14.01", "", 0, 0,
                  "vBC,vAliq,vISSQN,cMunFG,cListServ,indISS,indIncentivo", "3,2"},
        CasoISSQN{TVersao::tv310, "3", 100, 5, 12.5, "14.01", "", 0, 0,
                  "vBC,vAliq,vISSQN,cMunFG,cListServ,vDeducao,indISS,indIncentivo", "12.50,1,2"},
        // A filled indicator stays, with the item's own incentive indicator ("2" when not filled).
        CasoISSQN{TVersao::tv310, "1", 100, 5, 0, "14.01", "", 4, 0,
                  "vBC,vAliq,vISSQN,cMunFG,cListServ,indISS,indIncentivo", "4,2"},
        CasoISSQN{TVersao::tv310, "3", 100, 5, 0, "14.01", "", 1, 1,
                  "vBC,vAliq,vISSQN,cMunFG,cListServ,indISS,indIncentivo", "1,1"},
        CasoISSQN{TVersao::tv200, "3", 100, 0, 0, "14.01", "N", 0, 0, "vBC,vAliq,vISSQN,cMunFG,cListServ,cSitTrib",
                  "I"},
        CasoISSQN{TVersao::tv200, "3", 100, 5, 0, "14.01", "", 0, 0, "vBC,vAliq,vISSQN,cMunFG,cListServ,cSitTrib", "N"},
        CasoISSQN{TVersao::tv200, "3", 0, 0, 0, "14.01", "R", 0, 0, "vBC,vAliq,vISSQN,cMunFG,cListServ,cSitTrib", "R"},
        CasoISSQN{TVersao::tv200, "3", 0, 0, 0, "14.01", "", 0, 0, kBase, ""},
        CasoISSQN{TVersao::tv300, "3", 100, 5, 0, "14.01", "", 0, 0, "vBC,vAliq,vISSQN,cMunFG,cListServ,cSitTrib",
                  "N"}));

// Only the 2.00 situation still makes a service item in 3.10; without its service code the layout refuses it.
TEST(ISSQNTest, ServiceItemWithoutItsServiceCodeIsNotWritten) {
    // Only cSitTrib is set, with no cListServ. The write is expected to fail with empty XML and an
    // error naming the element and item 1.
    auto nota = NotaBase(TVersao::tv310);
    nota->Produtos()[0].Imposto().ISSQN().set_cSitTrib(QStringLiteral("N"));
    const Escrita e = Escreve(*nota);
    EXPECT_FALSE(e.ok);
    EXPECT_TRUE(e.xml.isEmpty());
    EXPECT_TRUE(e.erro.contains(QStringLiteral("ISSQN/cListServ está vazio no item 1"))) << e.erro.toStdString();
}

// Neither IPI nor II is set on this item, yet CFOP 3949 is expected to bring both groups in ahead
// of ISSQN.
TEST(ISSQNTest, ServiceItemFromAbroadHasItsIpiAndIiFirst) {
    auto nota = NotaBase(TVersao::tv310);
    TProduto& p = nota->Produtos()[0];
    p.set_CFOP(QStringLiteral("3949"));
    p.Imposto().ISSQN().set_vBC(100);
    p.Imposto().ISSQN().set_cListServ(QStringLiteral("14.01"));
    EXPECT_EQ(Escrito(*nota).Filhos(QStringLiteral("det/imposto")), QStringLiteral("IPI,II,ISSQN,PIS,COFINS"));
}

} // namespace
} // namespace nfewriter
