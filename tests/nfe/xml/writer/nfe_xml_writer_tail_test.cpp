// The document tail: totals, transport, billing and payments, additional information, export and purchase.

#include <gtest/gtest.h>

#include "writer_test_support.h"

namespace nfewriter {
namespace {

using namespace nfe;

// Checks the elements written after the items: the ICMS, service and withheld totals, transport,
// instalments, consumer-invoice payments, joined observations with the DPEC registration, export
// and purchase. Each test builds a note with NotaBase, changes the model and reads the XML with
// Escrito. It compares element order through the comma-joined child lists of Filhos and values
// through Texto. Several tests switch the layout of the same note with set_Versao and write it
// again, so one model shows what differs between layouts.
TEST(TotalTest, TotalsAreTheModelsValues) {
    auto nota = NotaBase(TVersao::tv310);
    // vIPI is the model's total as set, not a sum over the items.
    nota->TotalICMS().set_vIPI(150.5);
    // An item's IPI code does not zero the invoice's IPI total.
    nota->Produtos()[0].Imposto().IPI().set_CST(QStringLiteral("99"));
    // vFCPUFDest of 0.0009 is not among the children checked below, while vICMSUFDest of 0.002 is
    // written as 0.00.
    nota->TotalICMS().set_vFCPUFDest(0.0009);
    nota->TotalICMS().set_vICMSUFDest(0.002);
    nota->TotalICMS().set_vICMSUFRemet(-1);
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Texto(QStringLiteral("total/ICMSTot/vIPI")), QStringLiteral("150.50"));
    EXPECT_EQ(d.Filhos(QStringLiteral("total/ICMSTot")),
              QStringLiteral("vBC,vICMS,vICMSDeson,vICMSUFDest,vICMSUFRemet,vBCST,vST,vProd,vFrete,vSeg,vDesc,vII,vIPI,"
                             "vPIS,vCOFINS,vOutro,vNF"));
    EXPECT_EQ(d.Texto(QStringLiteral("total/ICMSTot/vICMSUFDest")), QStringLiteral("0.00"));
    // Negative totals are written with their sign.
    EXPECT_EQ(d.Texto(QStringLiteral("total/ICMSTot/vICMSUFRemet")), QStringLiteral("-1.00"));

    auto v200 = NotaBase(TVersao::tv200);
    // 2.00 has no vICMSDeson or interstate fields, even with vICMSUFDest set.
    v200->TotalICMS().set_vICMSUFDest(10);
    EXPECT_EQ(Escrito(*v200).Filhos(QStringLiteral("total/ICMSTot")),
              QStringLiteral("vBC,vICMS,vBCST,vST,vProd,vFrete,vSeg,vDesc,vII,vIPI,vPIS,vCOFINS,vOutro,vNF"));
}

TEST(TotalTest, ServiceAndWithheldTotals) {
    auto nota = NotaBase(TVersao::tv310);
    // vISS without vServ writes no ISSQNtot, and a withheld PIS of 0.0005 alone writes no retTrib.
    nota->TotalISSQN().set_vISS(10);
    nota->TotalRetencaoTributos().set_vRetPIS(0.0005);
    Documento d = Escrito(*nota);
    EXPECT_FALSE(d.Tem(QStringLiteral("total/ISSQNtot")));
    EXPECT_FALSE(d.Tem(QStringLiteral("total/retTrib")));

    // Setting vServ is what makes ISSQNtot appear.
    nota->TotalISSQN().set_vServ(100);
    nota->TotalISSQN().set_vISS(5);
    nota->TotalISSQN().set_vDeducao(2);
    nota->TotalRetencaoTributos().set_vIRRF(12);
    d = Escrito(*nota);
    EXPECT_EQ(d.Filhos(QStringLiteral("total/ISSQNtot")), QStringLiteral("vServ,vISS,dCompet,vDeducao"));
    EXPECT_EQ(d.Texto(QStringLiteral("total/ISSQNtot/dCompet")), QStringLiteral("2015-06-01"));
    // Only vIRRF is listed; the 0.0005 PIS still in the model is not written.
    EXPECT_EQ(d.Filhos(QStringLiteral("total/retTrib")), QStringLiteral("vIRRF"));
    EXPECT_EQ(d.Texto(QStringLiteral("total/retTrib/vIRRF")), QStringLiteral("12.00"));

    auto v300 = NotaBase(TVersao::tv300);
    v300->TotalISSQN().set_vServ(100);
    v300->TotalISSQN().set_vDeducao(2);
    // In 3.00 the group holds only vServ, so vDeducao is dropped.
    EXPECT_EQ(Escrito(*v300).Filhos(QStringLiteral("total/ISSQNtot")), QStringLiteral("vServ"));
}

TEST(TransporteTest, CarrierVehicleAndVolume) {
    auto nota = NotaBase(TVersao::tv200);
    TFrete& F = nota->Frete();
    // pcDestinatario is written as 1.
    F.set_modFrete(TModalidadeFrete::pcDestinatario);
    F.set_TipoPessoa(TTipoPessoa::tpPessoaFisica);
    // An individual carrier's number goes into CPF.
    F.set_CNPFCPF(QStringLiteral("12345678909"));
    F.set_xNome(QStringLiteral("José Transportes"));
    F.set_vServ(80);
    // With this blank plate and vServ, 2.00 writes neither veicTransp nor retTransp.
    F.set_placa(QStringLiteral("   "));
    F.set_pesoB(12.3456);
    const Documento d = Escrito(*nota);
    EXPECT_EQ(d.Filhos(QStringLiteral("transp")), QStringLiteral("modFrete,transporta,vol"));
    EXPECT_EQ(d.Texto(QStringLiteral("transp/modFrete")), QStringLiteral("1"));
    EXPECT_EQ(d.Filhos(QStringLiteral("transp/transporta")), QStringLiteral("CPF,xNome"));
    EXPECT_EQ(d.Texto(QStringLiteral("transp/transporta/xNome")), QStringLiteral("Jose Transportes"));
    EXPECT_EQ(d.Filhos(QStringLiteral("transp/vol")), QStringLiteral("pesoB"));
    // pesoB has three decimals: 12.3456 rounds to 12.346.
    EXPECT_EQ(d.Texto(QStringLiteral("transp/vol/pesoB")), QStringLiteral("12.346"));

    // A carrier of another kind of person has no number; no volume without data.
    F.set_TipoPessoa(TTipoPessoa::tpOutros);
    F.set_pesoB(0);
    F.set_placa(QStringLiteral("ABC1234"));
    F.set_UFPlaca(QStringLiteral("SP"));
    F.set_CFOP(QStringLiteral("5352"));
    // The same note is written again under 3.10.
    nota->set_Versao(TVersao::tv310);
    const Documento d310 = Escrito(*nota);
    // The zero pesoB leaves out vol, while retTransp and veicTransp now appear.
    EXPECT_EQ(d310.Filhos(QStringLiteral("transp")), QStringLiteral("modFrete,transporta,retTransp,veicTransp"));
    EXPECT_EQ(d310.Filhos(QStringLiteral("transp/transporta")), QStringLiteral("xNome"));
    EXPECT_EQ(d310.Filhos(QStringLiteral("transp/veicTransp")), QStringLiteral("placa,UF"));
    // cMunFG is not set here and is written as seven zero digits.
    EXPECT_EQ(d310.Texto(QStringLiteral("transp/retTransp/cMunFG")), QStringLiteral("0000000"));
}

TEST(CobrancaTest, InstalmentsSkipZeroValues) {
    auto nota = NotaBase(TVersao::tv300);
    // A positive, a zero and a negative value.
    for (double valor : {100.0, 0.0, -5.0}) {
        TTitulo& t = nota->Titulos().Add();
        // Count is read after Add, giving D1, D2 and D3.
        t.set_nDup(QStringLiteral("D%1").arg(nota->Titulos().Count()));
        t.set_dVenc(rtl::EncodeDate(2015, 7, 1));
        t.set_vDup(valor);
    }
    const Documento d = Escrito(*nota);
    // The zero instalment is skipped and the negative one kept, so dup[2] is D3.
    EXPECT_EQ(d.Conta(QStringLiteral("cobr"), QStringLiteral("dup")), 2);
    EXPECT_EQ(d.Texto(QStringLiteral("cobr/dup[2]/nDup")), QStringLiteral("D3"));
    EXPECT_EQ(d.Texto(QStringLiteral("cobr/dup[2]/vDup")), QStringLiteral("-5.00"));
    EXPECT_EQ(d.Texto(QStringLiteral("cobr/dup[1]/dVenc")), QStringLiteral("2015-07-01"));

    nota->Titulos().Clear();
    nota->Titulos().Add().set_vDup(0);
    // A list holding only a zero value writes no cobr at all.
    EXPECT_FALSE(Escrito(*nota).Tem(QStringLiteral("cobr")));
}

TEST(CobrancaTest, ConsumerInvoiceHasPaymentsInsteadOfTransportAndInstalments) {
    auto nota = NotaBase(TVersao::tv310);
    nota->Identificacao().set_modNF(QStringLiteral("65"));
    nota->Frete().set_xNome(QStringLiteral("Transportadora"));
    nota->Titulos().Add().set_vDup(100);
    TTPag& dinheiro = nota->Pag().Add();
    dinheiro.set_tPag(1);
    dinheiro.set_vPag(40);
    TTPag& cartao = nota->Pag().Add();
    cartao.set_tPag(3);
    cartao.set_vPag(60);
    cartao.card().set_CNPJ(QStringLiteral("12345678901"));
    cartao.card().set_tBand(2);
    cartao.card().set_cAut(QStringLiteral("A1B2"));
    const Documento d = Escrito(*nota);
    // For model 65 the carrier name is ignored: transp holds only modFrete, written as 9.
    EXPECT_EQ(d.Filhos(QStringLiteral("transp")), QStringLiteral("modFrete"));
    EXPECT_EQ(d.Texto(QStringLiteral("transp/modFrete")), QStringLiteral("9"));
    // The instalment of 100 is not written for model 65.
    EXPECT_FALSE(d.Tem(QStringLiteral("cobr")));
    // The payments follow transp, one pag per entry.
    EXPECT_TRUE(d.Filhos(QString()).endsWith(QLatin1String("total,transp,pag,pag")));
    EXPECT_EQ(d.Filhos(QStringLiteral("pag[1]")), QStringLiteral("tPag,vPag"));
    // tPag is zero-padded to two digits: 1 becomes 01, as the card's tBand 2 becomes 02.
    EXPECT_EQ(d.Texto(QStringLiteral("pag[1]/tPag")), QStringLiteral("01"));
    EXPECT_EQ(d.Filhos(QStringLiteral("pag[2]/card")), QStringLiteral("CNPJ,tBand,cAut"));
    // The 11-digit card CNPJ is left-padded with zeros to 14 characters.
    EXPECT_EQ(d.Texto(QStringLiteral("pag[2]/card/CNPJ")), QStringLiteral("00012345678901"));
    EXPECT_EQ(d.Texto(QStringLiteral("pag[2]/card/tBand")), QStringLiteral("02"));

    // Layout 2.00 knows model 55 only: instalments, no payments.
    nota->set_Versao(TVersao::tv200);
    const Documento d200 = Escrito(*nota);
    EXPECT_TRUE(d200.Tem(QStringLiteral("cobr/dup")));
    EXPECT_FALSE(d200.Tem(QStringLiteral("pag")));
}

TEST(InfAdicTest, ObservationsJoinedIntoOne) {
    for (TVersao versao : {TVersao::tv200, TVersao::tv310}) {
        auto nota = NotaBase(versao);
        for (const auto& [campo, texto] : {std::pair{"PDESC", "10"}, std::pair{"VDESC", "5,00"}}) {
            TObsCont& o = nota->ObsCont().Add();
            o.set_xCampo(QLatin1String(campo));
            o.set_xTexto(QLatin1String(texto));
        }
        nota->set_RegDpec(QStringLiteral("351150000012345"));
        const Documento d = Escrito(*nota);
        const bool l200 = versao == TVersao::tv200;
        // The two observations become one obsCont. The DPEC registration goes to obsFisco in 2.00
        // and to a second obsCont in 3.10.
        EXPECT_EQ(d.Filhos(QStringLiteral("infAdic")),
                  l200 ? QStringLiteral("obsCont,obsFisco") : QStringLiteral("obsCont,obsCont"));
        EXPECT_EQ(d.No(QStringLiteral("infAdic/obsCont")).attribute(QStringLiteral("xCampo")),
                  QStringLiteral("OBSZubo"));
        // Each pair is written as campo=texto, and the pairs are joined by semicolons.
        EXPECT_EQ(d.Texto(QStringLiteral("infAdic/obsCont/xTexto")), QStringLiteral("PDESC=10;VDESC=5,00"));
        const QString dpec = l200 ? QStringLiteral("infAdic/obsFisco") : QStringLiteral("infAdic/obsCont[2]");
        EXPECT_EQ(d.No(dpec).attribute(QStringLiteral("xCampo")), QStringLiteral("REGDPEC"));
        EXPECT_EQ(d.Texto(dpec + QStringLiteral("/xTexto")), QStringLiteral("351150000012345"));
    }
}

// The export group does not depend on the additional information; the DPEC registration does.
TEST(InfAdicTest, ExportWithoutAdditionalInformation) {
    // Expected exporta children per layout; 3.10 uses other element names.
    const struct {
        TVersao versao;
        const char* filhos;
    } casos[] = {{TVersao::tv200, "UFEmbarq,xLocEmbarq"},
                 {TVersao::tv300, "UFEmbarq,xLocEmbarq"},
                 {TVersao::tv310, "UFSaidaPais,xLocExporta"}};
    for (const auto& c : casos) {
        auto nota = NotaBase(c.versao);
        nota->set_RegDpec(QStringLiteral("351150000012345"));
        nota->Exporta().set_UFEmbarq(QStringLiteral("SP"));
        nota->Exporta().set_xLocEmbarq(QStringLiteral("Santos"));
        const Documento d = Escrito(*nota);
        // The DPEC registration alone does not create infAdic.
        EXPECT_FALSE(d.Tem(QStringLiteral("infAdic")));
        EXPECT_EQ(d.Filhos(QStringLiteral("exporta")).toStdString(), c.filhos);
        // exporta follows transp directly.
        EXPECT_TRUE(d.Filhos(QString()).contains(QLatin1String("transp,exporta")));
    }
}

TEST(CompraTest, PurchaseNoteOnlyIn310) {
    for (TVersao versao : {TVersao::tv300, TVersao::tv310}) {
        auto nota = NotaBase(versao);
        nota->set_xNEmp(QStringLiteral("EMP-1"));
        // infCpl makes infAdic present, so compra's place after it can be checked.
        nota->set_infCpl(QStringLiteral("Obs"));
        const Documento d = Escrito(*nota);
        // compra is written only in 3.10.
        EXPECT_EQ(d.Tem(QStringLiteral("compra/xNEmp")), versao == TVersao::tv310);
        if (versao == TVersao::tv310) {
            EXPECT_TRUE(d.Filhos(QString()).endsWith(QLatin1String("infAdic,compra")));
        }
    }
}

} // namespace
} // namespace nfewriter
