// ICMS of the items: each CST and CSOSN gives its group with its elements, the values that groups take
// from other members, the relieved-ICMS total, unknown codes, and the destination-state group.

#include <gtest/gtest.h>

#include "nfe/xml/nfe_serializer.h"
#include "writer_test_support.h"

namespace nfewriter {
namespace {

using namespace nfe;

// Every member that some group reads, set to a value above zero.
void Preenche(TIcms& icms, const QString& cst) {
    // pCredSN and vCredICMSSN are not set here, although kSNComST expects both; the Simples
    // Nacional groups take those values from pICMS and vICMS, as the next test shows. motDesICMS
    // and vICMSDeson feed the ICMS40 group.
    icms.set_orig(QStringLiteral("0"));
    icms.set_CST(cst);
    icms.set_modBC(TModDetBaseCalculoICMS::miValorOperacao);
    icms.set_pRedBC(10);
    icms.set_vBC(100);
    icms.set_pICMS(18);
    icms.set_vICMS(18);
    icms.set_modBCST(TModDetBaseCalculoICMSST::msMargemValorAgregado);
    icms.set_pMVAST(40);
    icms.set_pRedBCST(5);
    icms.set_vBCST(140);
    icms.set_pICMSST(18);
    icms.set_vICMSST(7.2);
    icms.set_vBCSTRet(50);
    icms.set_vICMSSTRet(9);
    icms.set_motDesICMS(QStringLiteral("9"));
    icms.set_vICMSDeson(3);
}

// One group row: layout, emitter CRT, the code put in the CST member, the group name expected as
// the only child of ICMS, and that group's children in order.
struct CasoICMS {
    TVersao versao;
    const char* crt;
    const char* cst;
    const char* grupo;
    const char* filhos;
};

class GrupoICMSTest : public ::testing::TestWithParam<CasoICMS> {};

// The code always goes through set_CST, and Simples Nacional groups write it back under CSOSN; the
// last check reads it from whichever element the group prefix selects.
TEST_P(GrupoICMSTest, CodeSelectsItsGroupWithItsElements) {
    const CasoICMS& c = GetParam();
    auto nota = NotaBase(c.versao);
    nota->Emitente().set_CRT(QLatin1String(c.crt));
    Preenche(nota->Produtos()[0].Imposto().ICMS(), QLatin1String(c.cst));
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/ICMS")).toStdString(), c.grupo);
    EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/ICMS/") + QLatin1String(c.grupo)).toStdString(), c.filhos);
    const QString codigo =
        QLatin1String(c.grupo).startsWith(QLatin1String("ICMSSN")) ? QStringLiteral("CSOSN") : QStringLiteral("CST");
    EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/ICMS/%1/%2").arg(QLatin1String(c.grupo), codigo)).toStdString(),
              c.cst);
}

// Child lists shared by several rows. kProprio has no pRedBC although Preenche sets it, so groups
// 00 and 10 leave the reduction out. kSN202 is kSNComST without the credit pair.
const char* const kProprio = "orig,CST,modBC,vBC,pICMS,vICMS";
const char* const kComST = "orig,CST,modBC,vBC,pICMS,vICMS,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST";
const char* const kSNComST = "orig,CSOSN,modBCST,vBCST,pICMSST,vICMSST,pCredSN,vCredICMSSN";
const char* const kSN202 = "orig,CSOSN,modBCST,vBCST,pICMSST,vICMSST";
constexpr auto V200 = TVersao::tv200;
constexpr auto V300 = TVersao::tv300;
constexpr auto V310 = TVersao::tv310;

// Codes 40 and 41 share ICMS40. In 3.10 that group writes vICMSDeson, while 3.00 for code 50 and
// 2.00 for 41 write vICMS in the same position. ICMS90 puts vBC before pRedBC, the reverse of
// groups 20, 51 and 70, and ICMS60 carries only the retained pair. In the Simples Nacional rows
// below, an empty or "03" CRT counts as Simples Nacional, 103, 300 and 400 fall into ICMSSN102,
// and 203 falls into ICMSSN202.
INSTANTIATE_TEST_SUITE_P(
    RegimeNormal, GrupoICMSTest,
    ::testing::Values(CasoICMS{V310, "3", "00", "ICMS00", kProprio}, CasoICMS{V200, "3", "00", "ICMS00", kProprio},
                      CasoICMS{V310, "3", "10", "ICMS10", kComST}, CasoICMS{V300, "3", "10", "ICMS10", kComST},
                      CasoICMS{V310, "3", "20", "ICMS20", "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS"},
                      CasoICMS{V310, "3", "30", "ICMS30", "orig,CST,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST"},
                      CasoICMS{V310, "3", "40", "ICMS40", "orig,CST,vICMSDeson,motDesICMS"},
                      CasoICMS{V310, "3", "41", "ICMS40", "orig,CST,vICMSDeson,motDesICMS"},
                      CasoICMS{V300, "3", "50", "ICMS40", "orig,CST,vICMS,motDesICMS"},
                      CasoICMS{V200, "3", "41", "ICMS40", "orig,CST,vICMS,motDesICMS"},
                      CasoICMS{V310, "3", "51", "ICMS51", "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS"},
                      CasoICMS{V310, "3", "60", "ICMS60", "orig,CST,vBCSTRet,vICMSSTRet"},
                      CasoICMS{V310, "3", "70", "ICMS70",
                               "orig,CST,modBC,pRedBC,vBC,pICMS,vICMS,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST"},
                      CasoICMS{V200, "3", "90", "ICMS90",
                               "orig,CST,modBC,vBC,pRedBC,pICMS,vICMS,modBCST,pMVAST,pRedBCST,vBCST,pICMSST,vICMSST"}));

// Every regime code other than "3" exactly is Simples Nacional.
INSTANTIATE_TEST_SUITE_P(SimplesNacional, GrupoICMSTest,
                         ::testing::Values(CasoICMS{V310, "1", "101", "ICMSSN101", "orig,CSOSN,pCredSN,vCredICMSSN"},
                                           CasoICMS{V200, "2", "101", "ICMSSN101", "orig,CSOSN,pCredSN,vCredICMSSN"},
                                           CasoICMS{V310, "", "102", "ICMSSN102", "orig,CSOSN"},
                                           CasoICMS{V310, "03", "103", "ICMSSN102", "orig,CSOSN"},
                                           CasoICMS{V300, "1", "300", "ICMSSN102", "orig,CSOSN"},
                                           CasoICMS{V310, "1", "400", "ICMSSN102", "orig,CSOSN"},
                                           CasoICMS{V310, "1", "201", "ICMSSN201", kSNComST},
                                           CasoICMS{V310, "1", "202", "ICMSSN202", kSN202},
                                           CasoICMS{V310, "1", "203", "ICMSSN202", kSN202},
                                           CasoICMS{V310, "1", "500", "ICMSSN500", "orig,CSOSN,vBCSTRet,vICMSSTRet"},
                                           CasoICMS{V200, "1", "900", "ICMSSN900", kSNComST}));

// ICMSSN101 takes its credit rate and amount from pICMS and vICMS, so 1.25 and 12.50 are written,
// not the 9 and 99 set in pCredSN and vCredICMSSN. Item 2 has no pICMS or vICMS, so ICMSSN201
// writes the credit pair as 0.00 despite the same setters; msPauta comes out as 3.
TEST(ICMSTest, SimplesNacionalValuesComeFromTheMembersTheLayoutNames) {
    auto nota = NotaBase(TVersao::tv310);
    nota->Emitente().set_CRT(QStringLiteral("1"));
    TIcms& sn101 = nota->Produtos()[0].Imposto().ICMS();
    sn101.set_CST(QStringLiteral("101"));
    sn101.set_pICMS(1.25);
    sn101.set_vICMS(12.5);
    sn101.set_pCredSN(9);
    sn101.set_vCredICMSSN(99);
    TIcms& sn201 = NovoItem(*nota, QStringLiteral("P2")).Imposto().ICMS();
    sn201.set_CST(QStringLiteral("201"));
    sn201.set_modBC(TModDetBaseCalculoICMS::miValorOperacao);
    sn201.set_modBCST(TModDetBaseCalculoICMSST::msPauta);
    sn201.set_pCredSN(9);
    sn201.set_vCredICMSSN(99);
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Texto(QStringLiteral("det[1]/imposto/ICMS/ICMSSN101/pCredSN")), QStringLiteral("1.25"));
    EXPECT_EQ(d.Texto(QStringLiteral("det[1]/imposto/ICMS/ICMSSN101/vCredICMSSN")), QStringLiteral("12.50"));
    EXPECT_EQ(d.Texto(QStringLiteral("det[2]/imposto/ICMS/ICMSSN201/modBCST")), QStringLiteral("3"));
    EXPECT_EQ(d.Texto(QStringLiteral("det[2]/imposto/ICMS/ICMSSN201/pCredSN")), QStringLiteral("0.00"));
    EXPECT_EQ(d.Texto(QStringLiteral("det[2]/imposto/ICMS/ICMSSN201/vCredICMSSN")), QStringLiteral("0.00"));
}

// Every item has zero vBC, pICMS and vICMS, and the test checks which zeros each group still
// writes. ICMS10 keeps them and writes its never-set vBCST, pICMSST and vICMSST, but drops the
// negative pMVAST and the unset pRedBCST. ICMS51 drops all three. ICMS70 writes pRedBC as 0.00,
// where ICMS90 leaves it out. ICMS40 keeps only orig and CST.
TEST(ICMSTest, ElementsWrittenOnlyAboveZero) {
    auto nota = NotaBase(TVersao::tv310);
    // Appends an item whose product code is also its CST, sets that CST, zeroes the three own-ICMS
    // values, and returns the ICMS for further setters.
    auto item = [&](const char* cst) -> TIcms& {
        TIcms& icms = NovoItem(*nota, QLatin1String(cst)).Imposto().ICMS();
        icms.set_CST(QLatin1String(cst));
        icms.set_vBC(0);
        icms.set_pICMS(0);
        icms.set_vICMS(0);
        return icms;
    };
    // With the base item removed, the appended items are det[1] to det[6] in call order.
    nota->Produtos().Clear();
    item("10").set_pMVAST(-5);
    item("51");
    item("70");
    item("90");
    item("40");
    item("30").set_pMVAST(0.004);
    const Escrita e = Escreve(*nota);
    ASSERT_TRUE(e.ok) << e.erro.toStdString();
    const Documento d(e.xml);
    EXPECT_EQ(d.Filhos(QStringLiteral("det[1]/imposto/ICMS/ICMS10")),
              QStringLiteral("orig,CST,modBC,vBC,pICMS,vICMS,modBCST,vBCST,pICMSST,vICMSST"));
    EXPECT_EQ(d.Filhos(QStringLiteral("det[2]/imposto/ICMS/ICMS51")), QStringLiteral("orig,CST,modBC"));
    EXPECT_EQ(d.Texto(QStringLiteral("det[3]/imposto/ICMS/ICMS70/pRedBC")), QStringLiteral("0.00"));
    EXPECT_FALSE(d.Tem(QStringLiteral("det[4]/imposto/ICMS/ICMS90/pRedBC")));
    EXPECT_EQ(d.Filhos(QStringLiteral("det[5]/imposto/ICMS/ICMS40")), QStringLiteral("orig,CST"));
    // A margin that rounds to 0.00 is written and then taken out of the text.
    EXPECT_FALSE(d.Tem(QStringLiteral("det[6]/imposto/ICMS/ICMS30/pMVAST")));
    // No pMVAST appears anywhere in the text: neither the negative one of item 1 nor the 0.004 of
    // item 6.
    EXPECT_FALSE(e.xml.contains(QLatin1String("pMVAST")));
}

// Each row uses CST 40 with motDesICMS 9. 3.10 writes vICMSDeson and falls back to vICMS when it
// is 0 (12.5 with 0 gives 12.50). 3.00 and 2.00 write vICMS, and 3.00 with vICMS 0 drops both the
// value and motDesICMS, although vICMSDeson is 3.
TEST(ICMSTest, RelievedAmountPerLayout) {
    struct {
        TVersao versao;
        double vICMS, vICMSDeson;
        const char* filhos;
        const char* valor; // text of the value element
    } casos[] = {
        {TVersao::tv310, 12.5, 3, "orig,CST,vICMSDeson,motDesICMS", "3.00"},
        {TVersao::tv310, 12.5, 0, "orig,CST,vICMSDeson,motDesICMS", "12.50"},
        {TVersao::tv310, 0, 3, "orig,CST,vICMSDeson,motDesICMS", "3.00"},
        {TVersao::tv300, 0, 3, "orig,CST", nullptr},
        {TVersao::tv300, 5, 3, "orig,CST,vICMS,motDesICMS", "5.00"},
        {TVersao::tv200, 12.5, 3, "orig,CST,vICMS,motDesICMS", "12.50"},
    };
    for (const auto& c : casos) {
        auto nota = NotaBase(c.versao);
        TIcms& icms = nota->Produtos()[0].Imposto().ICMS();
        icms.set_CST(QStringLiteral("40"));
        icms.set_vICMS(c.vICMS);
        icms.set_vICMSDeson(c.vICMSDeson);
        icms.set_motDesICMS(QStringLiteral("9"));
        const Documento d = Escrito(*nota);
        const QString grupo = QStringLiteral("det/imposto/ICMS/ICMS40");
        EXPECT_EQ(d.Filhos(grupo).toStdString(), c.filhos);
        if (c.valor) {
            // The value element has a different name in each layout, so its name is taken from the
            // third child listed.
            const QString valor = d.Filhos(grupo).section(QLatin1Char(','), 2, 2);
            EXPECT_EQ(d.Texto(grupo + QLatin1Char('/') + valor).toStdString(), c.valor);
        }
    }
}

// The total adds the items' vICMS to the model's value for the document only, so a second write of the same
// invoice gives the same document and the model keeps its total.
TEST(ICMSTest, RelievedTotalIsComputedPerWrite) {
    // No item sets vICMSDeson, so their vICMS values count: 0.5 in the model plus 1 and 2 gives
    // 3.50.
    auto nota = NotaBase(TVersao::tv310);
    nota->Produtos().Clear();
    for (double valor : {1.0, 2.0}) {
        TIcms& icms = NovoItem(*nota, QStringLiteral("P")).Imposto().ICMS();
        icms.set_CST(QStringLiteral("40"));
        icms.set_vICMS(valor);
        icms.set_motDesICMS(QStringLiteral("9"));
    }
    nota->TotalICMS().set_vICMSDeson(0.5);
    const Escrita primeira = Escreve(*nota);
    const Escrita segunda = Escreve(*nota);
    EXPECT_EQ(Documento(primeira.xml).Texto(QStringLiteral("total/ICMSTot/vICMSDeson")), QStringLiteral("3.50"));
    EXPECT_EQ(primeira.xml, segunda.xml);
    EXPECT_EQ(nota->TotalICMS().vICMSDeson(), 0.5);
}

// The first item always gets a code valid for the regime, so the failure is reported for item 2,
// named with its product code. A one-character code is padded, 4 becoming 04, and an empty CSOSN
// is reported as 00. The three-character 040 is refused rather than read as 40.
TEST(ICMSTest, CodeWithoutAGroupIsAWritingError) {
    const struct {
        const char* crt;
        const char* cst;
        const char* mensagem;
    } casos[] = {{"3", "101", "Item 2 (P2): CST \"101\""},
                 {"3", "040", "Item 2 (P2): CST \"040\""},
                 {"3", "4", "Item 2 (P2): CST \"04\""},
                 {"1", "00", "Item 2 (P2): CSOSN \"00\""},
                 {"1", "", "Item 2 (P2): CSOSN \"00\""}};
    for (const auto& c : casos) {
        auto nota = NotaBase(TVersao::tv310);
        nota->Emitente().set_CRT(QLatin1String(c.crt));
        nota->Produtos()[0].Imposto().ICMS().set_CST(
            nota->Emitente().CRT() == QLatin1String("3") ? QStringLiteral("00") : QStringLiteral("102"));
        NovoItem(*nota, QStringLiteral("P2")).Imposto().ICMS().set_CST(QLatin1String(c.cst));
        const Escrita e = Escreve(*nota);
        EXPECT_FALSE(e.ok) << c.cst;
        EXPECT_TRUE(e.xml.isEmpty());
        EXPECT_TRUE(e.erro.contains(QLatin1String(c.mensagem))) << e.erro.toStdString();
    }
    // A service item needs no ICMS group, whatever its CST.
    auto servico = NotaBase(TVersao::tv310);
    servico->Produtos()[0].Imposto().ICMS().set_CST(QStringLiteral("07"));
    // An ISSQN list-service code on the item lets the write succeed with CST 07, which has no row
    // in the group tables above.
    servico->Produtos()[0].Imposto().ISSQN().set_cListServ(QStringLiteral("14.01"));
    EXPECT_TRUE(Escreve(*servico).ok);
}

// The rows trace where the group starts: 0 and 0.0005 give no group, while 0.002 gives one whose
// rate is written as 0.00, and a negative rate gives one too. 3.00 and 2.00 never write it.
TEST(ICMSUFDestTest, WrittenIn310WhenTheDestinationRateIsSet) {
    const struct {
        TVersao versao;
        double pICMSUFDest;
        const char* texto; // nullptr: no group
    } casos[] = {{TVersao::tv310, 0, nullptr},  {TVersao::tv310, 0.0005, nullptr}, {TVersao::tv310, 0.002, "0.00"},
                 {TVersao::tv310, -2, "-2.00"}, {TVersao::tv310, 18, "18.00"},     {TVersao::tv300, 18, nullptr},
                 {TVersao::tv200, 18, nullptr}};
    for (const auto& c : casos) {
        auto nota = NotaBase(c.versao);
        TICMSUFDest& uf = nota->Produtos()[0].Imposto().ICMSUFDest();
        uf.set_pICMSUFDest(c.pICMSUFDest);
        uf.set_vICMSUFDest(50);
        const Documento d = Escrito(*nota);
        ASSERT_EQ(d.Tem(QStringLiteral("det/imposto/ICMSUFDest")), c.texto != nullptr) << c.pICMSUFDest;
        if (!c.texto) continue;
        EXPECT_EQ(d.Texto(QStringLiteral("det/imposto/ICMSUFDest/pICMSUFDest")).toStdString(), c.texto);
        // Only the rate and vICMSUFDest are set, yet all eight children are written in this order,
        // and the group follows ICMS, PIS and COFINS inside imposto.
        EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto/ICMSUFDest")),
                  QStringLiteral("vBCUFDest,pFCPUFDest,pICMSUFDest,pICMSInter,pICMSInterPart,vFCPUFDest,vICMSUFDest,"
                                 "vICMSUFRemet"));
        EXPECT_EQ(d.Filhos(QStringLiteral("det/imposto")), QStringLiteral("ICMS,PIS,COFINS,ICMSUFDest"));
    }
}

} // namespace
} // namespace nfewriter
