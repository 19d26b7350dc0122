// The items (det): product data with the import declaration, new-vehicle and fuel groups, the order of the
// tax groups inside imposto, and the item's additional information.

#include "nfe/xml/nfe_xml_writer.h"
#include "nfe/xml/nfe_xml_writer_format.h"

namespace nfe::escrita {

namespace {

QString TextoTpOp(TTipoOperacaoVeic v) {
    switch (v) {
    case TTipoOperacaoVeic::toVendaConcessionaria:
        return QStringLiteral("1");
    case TTipoOperacaoVeic::toFaturamentoDireto:
        return QStringLiteral("2");
    case TTipoOperacaoVeic::toVendaDireta:
        return QStringLiteral("3");
    case TTipoOperacaoVeic::toOutros:
        return QStringLiteral("0");
    }
    return {};
}

// The empty-value marker: the text repair turns "<cEAN>-</cEAN>" into an empty element.
QString OuMarcador(const QString& valor) {
    return valor.isEmpty() ? QStringLiteral("-") : valor;
}

} // namespace

void EscritorNFe::DetToXML() {
    const auto& produtos = nota_.Produtos();
    const int n = produtos.Count();
    for (int i = 0; i < n; ++i) {
        const TProduto& produto = produtos[i];
        item_ = i + 1;
        Elemento& det = infNFe_->Adiciona(u"det");
        det.DefineAtributo(u"nItem", Inteiro(i + 1));
        ProdutoToXML(det, produto);
        ImpostoToXML(det, produto, i + 1);
        // infAdProd is exempt from the 2.00 blank rule, and only written when it is not blank.
        if (NaoBranco(produto.infAdProd())) GravaSempre(det, u"infAdProd", Limpo(produto.infAdProd()));
    }
    item_ = 0;
}

void EscritorNFe::ProdutoToXML(Elemento& det, const TProduto& p) {
    Elemento& prod = det.Filho(u"prod");
    const char* unitario = L310() ? padrao::k10Casas : padrao::k5Casas;
    Grava(prod, u"cProd", p.cProd());
    Grava(prod, u"cEAN", OuMarcador(p.cEAN()));
    Grava(prod, u"xProd", p.xProd());
    Grava(prod, u"NCM", p.NCM());
    if (L310()) Grava(prod, u"CEST", p.CEST(), !p.CEST().isEmpty());
    Grava(prod, u"EXTIPI", p.EXTIPI(), !p.EXTIPI().isEmpty());
    Grava(prod, u"CFOP", p.CFOP());
    Grava(prod, u"uCom", p.uCom());
    Grava(prod, u"qCom", Numero(p.qCom(), padrao::k4Casas), p.qCom() > 0);
    Grava(prod, u"vUnCom", Numero(p.vUnCom(), unitario));
    Grava(prod, u"vProd", Valor(p.vProd()));
    Grava(prod, u"cEANTrib", OuMarcador(p.cEANTrib()));
    Grava(prod, u"uTrib", p.uTrib());
    Grava(prod, u"qTrib", Numero(p.qTrib(), padrao::k4Casas), p.qTrib() > 0);
    Grava(prod, u"vUnTrib", Numero(p.vUnTrib(), unitario));
    Grava(prod, u"vFrete", Valor(p.vFrete()), p.vFrete() > 0);
    Grava(prod, u"vSeg", Valor(p.vSeg()), p.vSeg() > 0);
    Grava(prod, u"vDesc", Valor(p.vDesc()), p.vDesc() > 0);
    Grava(prod, u"vOutro", Valor(p.vOutro()), p.vOutro() > 0);
    // Every item counts in the invoice total.
    Grava(prod, u"indTot", QStringLiteral("1"));
    const TDI& di = p.DI();
    if (!di.nDI().isEmpty() && !di.xLocDesemb().isEmpty() && !di.UFDesemb().isEmpty()) DIToXML(prod, di);
    Grava(prod, u"xPed", p.xPed(), !p.xPed().isEmpty());
    Grava(prod, u"nItemPed", p.nItemPed(), !p.nItemPed().isEmpty());
    Grava(prod, u"nFCI", p.nFCI(), !p.nFCI().isEmpty());
    if (!p.veicProd().chassi().isEmpty()) VeiculoToXML(prod, p.veicProd());
    if (!p.cProdANP().isEmpty()) {
        Grava(prod, u"comb/cProdANP", p.cProdANP());
        Grava(prod, u"comb/UFCons", nota_.Destinatario().enderDest().UF());
    }
}

// One declaration with its single addition.
void EscritorNFe::DIToXML(Elemento& prod, const TDI& di) {
    Elemento& DI = prod.Filho(u"DI");
    Grava(DI, u"nDI", di.nDI());
    Grava(DI, u"dDI", Data(di.dDI()));
    Grava(DI, u"xLocDesemb", Limpo(di.xLocDesemb()));
    Grava(DI, u"UFDesemb", di.UFDesemb());
    Grava(DI, u"dDesemb", Data(di.dDesemb()));
    if (L310()) {
        Grava(DI, u"tpViaTransp", di.tpViaTransp());
        // The merchant-marine charge belongs to sea transport (mode 1).
        Grava(DI, u"vAFRMM", Valor(di.vAFRMM()), Le(DI, u"tpViaTransp") == QLatin1String("1"));
        // The issuer imports on its own account: intermediation 3 with the issuer's CNPJ and state.
        Grava(DI, u"tpIntermedio", QStringLiteral("3"));
        Grava(DI, u"CNPJ", Le(*infNFe_, u"emit/CNPJ"));
        Grava(DI, u"UFTerceiro", Le(*infNFe_, u"emit/enderEmit/UF"));
    }
    Grava(DI, u"cExportador", di.cExportador());
    Elemento& adi = DI.Filho(u"adi");
    Grava(adi, u"nAdicao", Inteiro(di.nAdicao()));
    Grava(adi, u"nSeqAdic", Inteiro(di.nSeqAdic()));
    Grava(adi, u"cFabricante", di.cFabricante());
    Grava(adi, u"vDescDI", Valor(di.vDescDI()), di.vDescDI() > 0);
}

void EscritorNFe::VeiculoToXML(Elemento& prod, const TVeiculos& v) {
    Elemento& veic = prod.Filho(u"veicProd");
    const QString tpOp = TextoTpOp(v.tpOp());
    Grava(veic, u"tpOp", tpOp, !tpOp.isEmpty());
    Grava(veic, u"chassi", v.chassi());
    Grava(veic, u"cCor", v.cCor());
    Grava(veic, u"xCor", v.xCor());
    Grava(veic, u"pot", v.pot());
    Grava(veic, u"cilin", v.CM3());
    Grava(veic, u"pesoL", v.pesoL());
    Grava(veic, u"pesoB", v.pesoB());
    Grava(veic, u"nSerie", v.nSerie());
    Grava(veic, u"tpComb", v.tpComb());
    Grava(veic, u"nMotor", v.nMotor());
    Grava(veic, u"CMT", v.CMKG());
    Grava(veic, u"dist", v.dist());
    Grava(veic, u"anoMod", Numero(v.anoMod(), padrao::k4Digitos));
    Grava(veic, u"anoFab", Numero(v.anoFab(), padrao::k4Digitos));
    Grava(veic, u"tpPint", v.tpPint());
    Grava(veic, u"tpVeic", Inteiro(v.tpVeic()));
    Grava(veic, u"espVeic", Inteiro(v.espVeic()));
    Grava(veic, u"VIN", v.VIN());
    Grava(veic, u"condVeic", Inteiro(v.condVeic()));
    Grava(veic, u"cMod", v.cMod());
    Grava(veic, u"cCorDENATRAN", v.cCorDENATRAN());
    Grava(veic, u"lota", Inteiro(v.lota()));
    Grava(veic, u"tpRest", Inteiro(v.tpRest()));
}

// The tax groups in document order: ICMS (goods) or, after IPI and II, ISSQN (services); then PIS, PISST,
// COFINS, COFINSST and, in 3.10, the destination-state ICMS. Each group touches imposto when written.
void EscritorNFe::ImpostoToXML(Elemento& det, const TProduto& produto, int item) {
    Elemento& imposto = det.Filho(u"imposto");
    const TImposto& I = produto.Imposto();
    const bool servico = ItemDeServico(I.ISSQN());
    if (!servico) ICMSToXML(imposto, produto, item);
    IPIToXML(imposto, produto);
    IIToXML(imposto, produto);
    if (servico) ISSQNToXML(imposto, I.ISSQN());
    PISCOFINSToXML(imposto, I);
    if (L310()) ICMSUFDestToXML(imposto, I.ICMSUFDest());
}

} // namespace nfe::escrita
