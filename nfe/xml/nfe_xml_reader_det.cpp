// Reading step of the items (det) with their product, import, vehicle and fuel groups.

#include "nfe/xml/nfe_xml_reader.h"
#include "nfe/xml/nfe_xml_reader_nodes.h"
#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

namespace nfe::leitura {

namespace {

// Reads only the first DI child of prod; when there is no DI, the declaration keeps the values it
// already had. Its dates go through Data, so anything but exactly YYYY-MM-DD gives 0. The
// exception thrown for a DI without adi leaves LeProduto and LeDet before the item is added to the
// invoice.
void LeDI(const Grupo& prod, TDI& di) {
    // Only the first declaration and its first addition are kept; a declaration must carry an addition.
    const QDomElement DI = Filho(prod, u"DI");
    if (DI.isNull()) return;
    di.set_nDI(Texto(DI, u"nDI"));
    di.set_dDI(Data(Texto(DI, u"dDI")));
    di.set_xLocDesemb(Texto(DI, u"xLocDesemb"));
    di.set_UFDesemb(Texto(DI, u"UFDesemb"));
    di.set_dDesemb(Data(Texto(DI, u"dDesemb")));
    di.set_cExportador(Texto(DI, u"cExportador"));
    const QDomElement adi = Filho(DI, u"adi");
    if (adi.isNull()) throw rtl::EListError(QStringLiteral("List index out of bounds (0)"));
    di.set_nAdicao(Inteiro(Texto(adi, u"nAdicao")));
    di.set_nSeqAdic(Inteiro(Texto(adi, u"nSeqAdic")));
    di.set_cFabricante(Texto(adi, u"cFabricante"));
    di.set_vDescDI(Numero(Texto(adi, u"vDescDI")));
}

// Read for every item: an item without veicProd gets zeros and tpOp toOutros.
void LeVeiculo(const Grupo& veicProd, TVeiculos& v) {
    // A code outside 0 to 3, such as 7, reaches the default and leaves tpOp as it was. An empty or
    // malformed tpOp becomes 0 through Inteiro and so gives toOutros.
    switch (Inteiro(Texto(veicProd, u"tpOp"))) {
    case 0:
        v.set_tpOp(TTipoOperacaoVeic::toOutros);
        break;
    case 1:
        v.set_tpOp(TTipoOperacaoVeic::toVendaConcessionaria);
        break;
    case 2:
        v.set_tpOp(TTipoOperacaoVeic::toFaturamentoDireto);
        break;
    case 3:
        v.set_tpOp(TTipoOperacaoVeic::toVendaDireta);
        break;
    default:
        break;
    }
    v.set_chassi(Texto(veicProd, u"chassi"));
    v.set_cCor(Texto(veicProd, u"cCor"));
    v.set_xCor(Texto(veicProd, u"xCor"));
    v.set_pot(Texto(veicProd, u"pot"));
    // Here the element names and the setter names differ: cilin feeds CM3, and CMT below feeds
    // CMKG.
    v.set_CM3(Texto(veicProd, u"cilin"));
    v.set_pesoL(Texto(veicProd, u"pesoL"));
    v.set_pesoB(Texto(veicProd, u"pesoB"));
    v.set_nSerie(Texto(veicProd, u"nSerie"));
    v.set_tpComb(Texto(veicProd, u"tpComb"));
    v.set_nMotor(Texto(veicProd, u"nMotor"));
    v.set_CMKG(Texto(veicProd, u"CMT"));
    v.set_dist(Texto(veicProd, u"dist"));
    // The years and the numeric codes below go through Inteiro, so an absent or malformed value
    // stores 0.
    v.set_anoMod(Inteiro(Texto(veicProd, u"anoMod")));
    v.set_anoFab(Inteiro(Texto(veicProd, u"anoFab")));
    v.set_tpPint(Texto(veicProd, u"tpPint"));
    v.set_tpVeic(Inteiro(Texto(veicProd, u"tpVeic")));
    v.set_espVeic(Inteiro(Texto(veicProd, u"espVeic")));
    v.set_VIN(Texto(veicProd, u"VIN"));
    v.set_condVeic(Inteiro(Texto(veicProd, u"condVeic")));
    v.set_cMod(Texto(veicProd, u"cMod"));
    v.set_cCorDENATRAN(Texto(veicProd, u"cCorDENATRAN"));
    v.set_lota(Inteiro(Texto(veicProd, u"lota")));
    v.set_tpRest(Inteiro(Texto(veicProd, u"tpRest")));
}

} // namespace

void LeitorNFe::LeDet(const QDomElement& infNFe) {
    // Items are appended in document order, one TProduto per det.
    for (const QDomElement& det : Filhos(infNFe, u"det")) {
        // An item without a product code is skipped.
        if (rtl::Trim(Texto(det, u"prod/cProd")).isEmpty()) continue;
        // The item joins the invoice only once all its groups are read.
        auto produto = std::make_unique<TProduto>();
        LeProduto(det, *produto);
        // The product list of the invoice takes ownership.
        nota_.Produtos().Add(std::move(produto));
    }
}

void LeitorNFe::LeProduto(const QDomElement& det, TProduto& p) {
    // Every prod value below is looked up in this one list; a det without prod gives an empty
    // list, so all values read as empty or zero.
    const Grupo prod(Filho(det, u"prod"));
    p.set_cProd(Texto(prod, u"cProd"));
    p.set_cEAN(Texto(prod, u"cEAN"));
    p.set_xProd(Texto(prod, u"xProd"));
    p.set_NCM(Texto(prod, u"NCM"));
    p.set_EXTIPI(Texto(prod, u"EXTIPI"));
    p.set_CFOP(Texto(prod, u"CFOP"));
    p.set_uCom(Texto(prod, u"uCom"));
    p.set_qCom(Numero(Texto(prod, u"qCom")));
    p.set_vUnCom(Numero(Texto(prod, u"vUnCom")));
    p.set_vProd(Numero(Texto(prod, u"vProd")));
    p.set_cEANTrib(Texto(prod, u"cEANTrib"));
    p.set_uTrib(Texto(prod, u"uTrib"));
    p.set_qTrib(Numero(Texto(prod, u"qTrib")));
    p.set_vUnTrib(Numero(Texto(prod, u"vUnTrib")));
    p.set_vFrete(Numero(Texto(prod, u"vFrete")));
    p.set_vSeg(Numero(Texto(prod, u"vSeg")));
    p.set_vDesc(Numero(Texto(prod, u"vDesc")));
    p.set_vOutro(Numero(Texto(prod, u"vOutro")));
    // When indTot is absent or malformed it becomes 1, unlike the other integers, which fall to 0.
    p.set_indTot(Inteiro(Texto(prod, u"indTot"), 1));
    p.set_xPed(Texto(prod, u"xPed"));
    p.set_nItemPed(Texto(prod, u"nItemPed"));
    // The import declaration and the vehicle are read from the same prod list.
    LeDI(prod, p.DI());
    p.set_nFCI(Texto(prod, u"nFCI"));
    // Without veicProd, the Grupo is built from a null element and holds no children.
    LeVeiculo(Grupo(Filho(prod, u"veicProd")), p.veicProd());
    // The two-step path takes comb from the prod list and then cProdANP below it. An empty value
    // leaves cProdANP as it was.
    const QString cProdANP = Texto(prod, u"comb/cProdANP");
    if (!cProdANP.isEmpty()) p.set_cProdANP(cProdANP);
    // The taxes and infAdProd are children of det itself, not of prod.
    LeImposto(Filho(det, u"imposto"), p.Imposto());
    p.set_infAdProd(Texto(det, u"infAdProd"));
}

} // namespace nfe::leitura
