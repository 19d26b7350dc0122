/*
 * Builds the invoices the writer tests and benchmark write. NotaBase fills identification, issuer,
 * recipient, one item from NovoItem and totals that match that single item. NotaCompleta starts
 * from NotaBase, overrides parts of it, replaces the item list with four varied items, and adds
 * transport, instalments and observations. Momento, Endereco and Contribuicoes are shared fillers,
 * so an address or a PIS/COFINS pair is set the same way wherever it appears. Each call returns a
 * new invoice that the caller owns through the unique_ptr.
 */
#include "writer_invoices.h"

namespace nfewriter {

using namespace nfe;

namespace {

// Adds the date and time parts into one TDateTime. Hour, minute and second default to 0, so
// Momento(y, m, d) is that day at midnight.
TDateTime Momento(int ano, int mes, int dia, int hora = 0, int minuto = 0, int segundo = 0) {
    return rtl::EncodeDate(ano, mes, dia) + rtl::EncodeTime(hora, minuto, segundo, 0);
}

// Fills the fields both addresses share. Neighbourhood, country code 1058 and country name are
// fixed here. No complement is set, so NotaCompleta adds xCpl to the issuer afterwards.
void Endereco(TEndereco& e, const QString& xLgr, const QString& nro, int cMun, const QString& xMun, const QString& UF,
              int CEP, const QString& fone) {
    e.set_xLgr(xLgr);
    e.set_nro(nro);
    e.set_xBairro(QStringLiteral("Centro"));
    e.set_cMun(cMun);
    e.set_xMun(xMun);
    e.set_UF(UF);
    e.set_CEP(CEP);
    e.set_cPais(1058);
    e.set_xPais(QStringLiteral("Brasil"));
    e.set_fone(fone);
}

// Sets PIS and COFINS under CST 01 on the same base. The amounts are derived at 1.65% and 7.6%, so
// base 100 gives 1.65 and 7.6, base 45000 gives 742.5 and 3420, and base 300 gives 4.95 and 22.8.
void Contribuicoes(TImposto& I, double base) {
    I.Pis().set_CST(QStringLiteral("01"));
    I.Pis().set_vBC(base);
    I.Pis().set_pPIS(1.65);
    I.Pis().set_vPIS(base * 0.0165);
    I.Cofins().set_CST(QStringLiteral("01"));
    I.Cofins().set_vBC(base);
    I.Cofins().set_pCOFINS(7.6);
    I.Cofins().set_vCOFINS(base * 0.076);
}

} // namespace

// Appends through Add and fills the new item as one unit at 100. Its ICMS is 18% of 100 = 18, and
// its PIS/COFINS come from Contribuicoes on base 100. Callers then overwrite only what differs.
TProduto& NovoItem(TNotaFiscalEletronica& nota, const QString& cProd) {
    TProduto& p = nota.Produtos().Add();
    p.set_cProd(cProd);
    p.set_xProd(QStringLiteral("Filtro de oleo"));
    p.set_NCM(QStringLiteral("84212300"));
    p.set_CFOP(QStringLiteral("5102"));
    p.set_uCom(QStringLiteral("UN"));
    p.set_qCom(1);
    p.set_vUnCom(100);
    p.set_vProd(100);
    p.set_uTrib(QStringLiteral("UN"));
    p.set_qTrib(1);
    p.set_vUnTrib(100);
    TIcms& icms = p.Imposto().ICMS();
    icms.set_orig(QStringLiteral("0"));
    icms.set_CST(QStringLiteral("00"));
    icms.set_modBC(TModDetBaseCalculoICMS::miValorOperacao);
    icms.set_vBC(100);
    icms.set_pICMS(18);
    icms.set_vICMS(18);
    Contribuicoes(p.Imposto(), 100);
    return p;
}

// TimeZone -3 is set on the invoice itself, next to the version. The totals at the end repeat the
// single item's values (vBC 100, vICMS 18, vPIS 1.65, vCOFINS 7.6), so the base invoice stays
// consistent.
std::unique_ptr<TNotaFiscalEletronica> NotaBase(TVersao versao) {
    auto nota = std::make_unique<TNotaFiscalEletronica>();
    nota->set_Versao(versao);
    nota->set_TimeZone(-3);
    TIde& I = nota->Identificacao();
    I.set_cUF(35);
    I.set_cNF(12345678);
    I.set_natOp(QStringLiteral("Venda de mercadoria"));
    I.set_indPag(TFormaPagamento::fpAPrazo);
    I.set_modNF(QStringLiteral("55"));
    I.set_serie(1);
    I.set_nNF(4321);
    I.set_dhEmi(Momento(2015, 6, 1, 10, 20, 30));
    I.set_tpNF(TTipoNota::tnSaida);
    I.set_cMunFG(3550308);
    I.set_tpEmis(TFormaEmissao::feNormal);
    I.set_tpAmb(TTipoAmbiente::taProducao);
    I.set_finNFe(TFinalidade::fnNormal);
    I.set_indFinal(QStringLiteral("0"));
    I.set_indPres(QStringLiteral("1"));
    I.set_procEmi(TProcessoEmissao::peAplicativoContribuinte);
    I.set_verProc(QStringLiteral("Pelmar 1.0"));

    TEmitente& E = nota->Emitente();
    E.set_CNPJ(QStringLiteral("98765432000198"));
    E.set_xNome(QStringLiteral("Concessionaria Exemplo Ltda"));
    E.set_xFant(QStringLiteral("Exemplo"));
    Endereco(E.enderEmit(), QStringLiteral("Avenida Paulista"), QStringLiteral("1000"), 3550308,
             QStringLiteral("Sao Paulo"), QStringLiteral("SP"), 1311000, QStringLiteral("1155550100"));
    E.set_IE(QStringLiteral("110042490114"));
    E.set_CRT(QStringLiteral("3"));

    TDestinatario& D = nota->Destinatario();
    D.set_TipoPessoa(TTipoPessoa::tpPessoaJuridica);
    D.set_CNPJCPF(QStringLiteral("87654321000198"));
    D.set_xNome(QStringLiteral("Oficina Modelo Ltda"));
    Endereco(D.enderDest(), QStringLiteral("Rua do Comercio"), QStringLiteral("25"), 3509502,
             QStringLiteral("Campinas"), QStringLiteral("SP"), 13035000, QStringLiteral("1955550199"));
    D.set_IE(QStringLiteral("637214006110"));
    D.set_Email(QStringLiteral("compras@modelo.example"));

    NovoItem(*nota, QStringLiteral("P1"));
    TTotalICMS& T = nota->TotalICMS();
    T.set_vBC(100);
    T.set_vICMS(18);
    T.set_vProd(100);
    T.set_vPIS(1.65);
    T.set_vCOFINS(7.6);
    T.set_vNF(100);
    return nota;
}

std::unique_ptr<TNotaFiscalEletronica> NotaCompleta(TVersao versao) {
    auto nota = NotaBase(versao);
    TIde& I = nota->Identificacao();
    I.set_dhSaiEnt(Momento(2015, 6, 1, 11, 0, 0));
    I.set_indFinal(QStringLiteral("1"));
    TNFref& r1 = I.NFref().Add();
    r1.set_refNFe(QStringLiteral("35150598765432000198550010000012341000012346"));
    TNFref& r2 = I.NFref().Add();
    r2.RefNF().set_cUF(35);
    r2.RefNF().set_AAMM(QStringLiteral("1505"));
    r2.RefNF().set_CNPJ(QStringLiteral("76543210000198"));
    r2.RefNF().set_modelo(QStringLiteral("01"));
    r2.RefNF().set_serie(1);
    r2.RefNF().set_nNF(100);

    nota->Emitente().enderEmit().set_xCpl(QStringLiteral("Bloco B"));
    nota->Emitente().set_IM(QStringLiteral("12345678"));
    nota->Emitente().set_CNAE(QStringLiteral("4511101"));

    // A final consumer in another state: interstate (idDest 2), with a delivery place in 3.10.
    TDestinatario& D = nota->Destinatario();
    // The recipient becomes a person with an 11-digit CPF and no IE. The address moves to RJ while
    // the issuer stays in SP. The name carries an "&", which XML text must escape.
    D.set_TipoPessoa(TTipoPessoa::tpPessoaFisica);
    D.set_CNPJCPF(QStringLiteral("12345678909"));
    D.set_xNome(QStringLiteral("Maria & Joao Silva"));
    D.set_IE(QString());
    D.enderDest().set_UF(QStringLiteral("RJ"));
    D.enderDest().set_xMun(QStringLiteral("Rio de Janeiro"));
    D.enderDest().set_cMun(3304557);
    D.enderDest().set_CEP(20040002);
    nota->AutXML().Add().set_CNPJCPF(QStringLiteral("11144477735"));

    // NotaBase already added item P1. Without this Clear it would stay in front of the four items
    // below, and every item position would shift.
    nota->Produtos().Clear();
    // 1: a new vehicle, with IPI and the ICMS of the destination state.
    TProduto& veiculo = NovoItem(*nota, QStringLiteral("VEI001"));
    veiculo.set_xProd(QStringLiteral("Automóvel Exemplo 1.0 Flex"));
    veiculo.set_NCM(QStringLiteral("87032100"));
    veiculo.set_CEST(QStringLiteral("0107500"));
    veiculo.set_CFOP(QStringLiteral("6102"));
    veiculo.set_vUnCom(45000);
    veiculo.set_vProd(45000);
    veiculo.set_vUnTrib(45000);
    veiculo.set_vFrete(150);
    veiculo.set_xPed(QStringLiteral("PED-77"));
    veiculo.set_nItemPed(QStringLiteral("1"));
    veiculo.set_infAdProd(QStringLiteral("Veículo novo; garantia de 3 anos"));
    TVeiculos& v = veiculo.veicProd();
    v.set_tpOp(TTipoOperacaoVeic::toVendaConcessionaria);
    v.set_chassi(QStringLiteral("9BWZZZ377VT004251"));
    v.set_cCor(QStringLiteral("01"));
    v.set_xCor(QStringLiteral("Branco Polar"));
    v.set_pot(QStringLiteral("75"));
    v.set_CM3(QStringLiteral("999"));
    v.set_pesoL(QStringLiteral("950.0000"));
    v.set_pesoB(QStringLiteral("1000.0000"));
    v.set_nSerie(QStringLiteral("123456789"));
    v.set_tpComb(QStringLiteral("16"));
    v.set_nMotor(QStringLiteral("ABC123456"));
    v.set_CMKG(QStringLiteral("1450.0000"));
    v.set_dist(QStringLiteral("2467"));
    v.set_anoMod(2015);
    v.set_anoFab(2015);
    v.set_tpPint(QStringLiteral("S"));
    v.set_tpVeic(6);
    v.set_espVeic(1);
    v.set_VIN(QStringLiteral("N"));
    v.set_condVeic(1);
    v.set_cMod(QStringLiteral("123456"));
    v.set_cCorDENATRAN(QStringLiteral("03"));
    v.set_lota(5);
    v.set_tpRest(0);
    // ICMS 12% of 45000 = 5400. The orig, CST and modBC values are still those from NovoItem.
    TIcms& i1 = veiculo.Imposto().ICMS();
    i1.set_vBC(45000);
    i1.set_pICMS(12);
    i1.set_vICMS(5400);
    TIPI& ipi = veiculo.Imposto().IPI();
    ipi.set_CST(QStringLiteral("50"));
    ipi.set_vBC(45000);
    // vIPI 3150 is 7% of the 45000 base.
    ipi.set_pIPI(7);
    ipi.set_vIPI(3150);
    Contribuicoes(veiculo.Imposto(), 45000);
    // vFCPUFDest 900 is 2% of 45000. The rate gap 18 - 12 = 6% of 45000 gives 2700, split by
    // pICMSInterPart 40 into 1080 for the destination and 1620 for the issuer's state.
    TICMSUFDest& uf = veiculo.Imposto().ICMSUFDest();
    uf.set_vBCUFDest(45000);
    uf.set_pFCPUFDest(2);
    uf.set_pICMSUFDest(18);
    uf.set_pICMSInter(12);
    uf.set_pICMSInterPart(40);
    uf.set_vFCPUFDest(900);
    uf.set_vICMSUFDest(1080);
    uf.set_vICMSUFRemet(1620);

    // 2: an imported part with its import declaration, ICMS with ST, IPI not taxed and import tax.
    TProduto& importado = NovoItem(*nota, QStringLiteral("PEC100"));
    importado.set_cEAN(QStringLiteral("7891234567895"));
    importado.set_cEANTrib(QStringLiteral("7891234567895"));
    importado.set_xProd(QStringLiteral("Modulo de injecao importado"));
    importado.set_NCM(QStringLiteral("84099190"));
    importado.set_EXTIPI(QStringLiteral("01"));
    importado.set_CFOP(QStringLiteral("6102"));
    importado.set_uCom(QStringLiteral("PC"));
    // 2.5 units at 120 give vProd 300, which is also the base that Contribuicoes receives below.
    importado.set_qCom(2.5);
    importado.set_vUnCom(120);
    importado.set_vProd(300);
    importado.set_uTrib(QStringLiteral("PC"));
    importado.set_qTrib(2.5);
    importado.set_vUnTrib(120);
    importado.set_vDesc(10);
    importado.set_nFCI(QStringLiteral("B01F70AF-10BF-4B1F-848C-65FF57F616FE"));
    TDI& di = importado.DI();
    di.set_nDI(QStringLiteral("1512345678"));
    di.set_dDI(rtl::EncodeDate(2015, 5, 2));
    di.set_xLocDesemb(QStringLiteral("Santos"));
    di.set_UFDesemb(QStringLiteral("SP"));
    di.set_dDesemb(rtl::EncodeDate(2015, 5, 5));
    di.set_tpViaTransp(QStringLiteral("1"));
    di.set_vAFRMM(12.5);
    di.set_cExportador(QStringLiteral("EXP-DE-77"));
    di.set_nAdicao(1);
    di.set_nSeqAdic(1);
    di.set_cFabricante(QStringLiteral("FAB-9"));
    di.set_vDescDI(5);
    TIcms& i2 = importado.Imposto().ICMS();
    i2.set_orig(QStringLiteral("1"));
    i2.set_CST(QStringLiteral("10"));
    i2.set_vBC(300);
    i2.set_pICMS(12);
    i2.set_vICMS(36);
    // The ST base is the value plus the 40% margin: 300 × 1.4 = 420. The ST amount is 18% of 420
    // minus the item's own ICMS: 75.6 - 36 = 39.6.
    i2.set_modBCST(TModDetBaseCalculoICMSST::msMargemValorAgregado);
    i2.set_pMVAST(40);
    i2.set_vBCST(420);
    i2.set_pICMSST(18);
    i2.set_vICMSST(39.6);
    // Only the IPI CST is set. Base, rate and value stay unset for this item.
    importado.Imposto().IPI().set_CST(QStringLiteral("53"));
    TII& ii = importado.Imposto().II();
    ii.set_vBC(250);
    ii.set_vDespAdu(20);
    ii.set_vII(35);
    ii.set_vIOF(2.5);
    Contribuicoes(importado.Imposto(), 300);

    // 3: a part with relieved ICMS, PIS not taxed, COFINS of other operations and PIS by substitution.
    TProduto& desonerado = NovoItem(*nota, QStringLiteral("PEC200"));
    desonerado.set_CFOP(QStringLiteral("6110"));
    // vICMS 12.5 here sits beside a zero base and rate, together with motDesICMS 9.
    TIcms& i3 = desonerado.Imposto().ICMS();
    i3.set_CST(QStringLiteral("40"));
    i3.set_vBC(0);
    i3.set_pICMS(0);
    i3.set_vICMS(12.5);
    i3.set_motDesICMS(QStringLiteral("9"));
    // The CSTs change while the PIS/COFINS amounts from NovoItem (1.65 and 7.6) remain set. PisST
    // is 1.65% of 100.
    desonerado.Imposto().Pis().set_CST(QStringLiteral("07"));
    desonerado.Imposto().Cofins().set_CST(QStringLiteral("99"));
    desonerado.Imposto().PisST().set_vBC(100);
    desonerado.Imposto().PisST().set_pPIS(1.65);
    desonerado.Imposto().PisST().set_vPIS(1.65);

    // 4: a service.
    TProduto& servico = NovoItem(*nota, QStringLiteral("SRV01"));
    servico.set_xProd(QStringLiteral("Revisao programada"));
    servico.set_NCM(QStringLiteral("00"));
    servico.set_CFOP(QStringLiteral("6933"));
    // The item keeps NovoItem's ICMS and PIS/COFINS values. ISSQN 5 is 5% of 100.
    TISSQN& iss = servico.Imposto().ISSQN();
    iss.set_vBC(100);
    iss.set_vAliq(5);
    iss.set_vISSQN(5);
    iss.set_cMunFG(3550308);
    iss.set_cListServ(QStringLiteral("14.01"));

    TTotalICMS& T = nota->TotalICMS();
    // The ICMS base and amount add up only items 1 and 2: 45000 + 300 = 45300 and 5400 + 36 =
    // 5436. vProd adds all four items: 45000 + 300 + 100 + 100 = 45500.
    T.set_vBC(45300);
    T.set_vICMS(5436);
    T.set_vBCST(420);
    T.set_vST(39.6);
    T.set_vProd(45500);
    T.set_vFrete(150);
    T.set_vDesc(10);
    T.set_vII(35);
    T.set_vIPI(3150);
    T.set_vPIS(752.4);
    T.set_vCOFINS(3465.6);
    T.set_vNF(48874.6);
    T.set_vFCPUFDest(900);
    T.set_vICMSUFDest(1080);
    T.set_vICMSUFRemet(1620);
    TTotalISSQN& S = nota->TotalISSQN();
    S.set_vServ(100);
    S.set_vBC(100);
    S.set_vISS(5);
    nota->TotalRetencaoTributos().set_vIRRF(1.5);

    TFrete& F = nota->Frete();
    F.set_modFrete(TModalidadeFrete::pcEmitente);
    F.set_TipoPessoa(TTipoPessoa::tpPessoaJuridica);
    F.set_CNPFCPF(QStringLiteral("11222333000181"));
    F.set_xNome(QStringLiteral("Transportadora Rapida Ltda"));
    F.set_IE(QStringLiteral("123456789"));
    F.set_xEnder(QStringLiteral("Rodovia Anhanguera km 10"));
    F.set_xMun(QStringLiteral("Sao Paulo"));
    F.set_UF(QStringLiteral("SP"));
    F.set_vServ(80);
    F.set_vBCRet(80);
    F.set_pICMSRet(12);
    F.set_vICMSRet(9.6);
    F.set_CFOP(QStringLiteral("5352"));
    F.set_cMunFG(3550308);
    F.set_placa(QStringLiteral("ABC1234"));
    F.set_UFPlaca(QStringLiteral("SP"));
    F.set_RNTC(QStringLiteral("12345678"));
    F.set_qVol(2);
    F.set_esp(QStringLiteral("CAIXA"));
    F.set_marca(QStringLiteral("EXEMPLO"));
    F.set_nVol(QStringLiteral("1"));
    F.set_pesoL(10.5);
    F.set_pesoB(12.3456);

    // The month is 6 + i, so the two due dates fall in consecutive months of the same year. Each
    // instalment is numbered 4321/1 or 4321/2, and the two amounts of 24437.3 add up to vNF
    // 48874.6.
    for (int i = 1; i <= 2; ++i) {
        TTitulo& t = nota->Titulos().Add();
        t.set_nDup(QStringLiteral("4321/%1").arg(i));
        t.set_dVenc(rtl::EncodeDate(2015, 6 + i, 1));
        t.set_vDup(24437.3);
    }
    nota->set_infAdFisco(QStringLiteral("Documento emitido por ME ou EPP"));
    // This text contains "<", which XML text must escape, like the "&" in the recipient's name.
    nota->set_infCpl(QStringLiteral("Pedido 77 <urgente>"));
    TObsCont& o1 = nota->ObsCont().Add();
    o1.set_xCampo(QStringLiteral("PDESC"));
    o1.set_xTexto(QStringLiteral("10"));
    TObsCont& o2 = nota->ObsCont().Add();
    o2.set_xCampo(QStringLiteral("VDESC"));
    o2.set_xTexto(QStringLiteral("5,00"));
    nota->Exporta().set_UFEmbarq(QStringLiteral("SP"));
    nota->Exporta().set_xLocEmbarq(QStringLiteral("Porto de Santos"));
    nota->set_xNEmp(QStringLiteral("EMP-2015-77"));
    return nota;
}

} // namespace nfewriter
