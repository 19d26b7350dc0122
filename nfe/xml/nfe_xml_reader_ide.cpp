// Reading steps of the identification, issuer and recipient groups.

#include "nfe/xml/nfe_xml_reader.h"
#include "nfe/xml/nfe_xml_reader_nodes.h"

namespace nfe::leitura {

namespace {

// Code 0 is cash and 1 is deferred; any other text, empty included, gives fpOutros.
TFormaPagamento FormaPagamento(const QString& c) {
    if (c == u"0") return TFormaPagamento::fpAVista;
    return c == u"1" ? TFormaPagamento::fpAPrazo : TFormaPagamento::fpOutros;
}

// Example: "4" gives fnDevolucaoRetorno under layout 3.10 but fnAjuste under 2.00. The code "3",
// empty text and unknown codes all give fnAjuste too.
TFinalidade Finalidade(const QString& c, Leiaute leiaute) {
    if (c == u"1") return TFinalidade::fnNormal;
    if (c == u"2") return TFinalidade::fnComplementar;
    // Layout 2.00 knows the purposes 1 to 3 only.
    if (c == u"4" && leiaute == Leiaute::v310) return TFinalidade::fnDevolucaoRetorno;
    return TFinalidade::fnAjuste;
}

// Codes 0 to 2 map one to one; anything else, empty included, gives peAvulsaAplicativoFisco.
TProcessoEmissao ProcessoEmissao(const QString& c) {
    if (c == u"0") return TProcessoEmissao::peAplicativoContribuinte;
    if (c == u"1") return TProcessoEmissao::peAvusaFisco;
    return c == u"2" ? TProcessoEmissao::peAvulsaSiteFisco : TProcessoEmissao::peAvulsaAplicativoFisco;
}

// An unknown emission code leaves the value the invoice had.
void FormaEmissao(const QString& c, TIde& ide) {
    // Each code maps to one emission form; "8" and empty text have no entry.
    static const struct {
        const char16_t* codigo;
        TFormaEmissao valor;
    } mapa[] = {
        {u"1", TFormaEmissao::feNormal},
        {u"2", TFormaEmissao::feContingenciaOFF},
        {u"3", TFormaEmissao::feContingenciaSCAN},
        {u"4", TFormaEmissao::feDPEC},
        {u"5", TFormaEmissao::feContingenciaFSDA},
        {u"6", TFormaEmissao::feSVCAN},
        {u"7", TFormaEmissao::feSVCRS},
        {u"9", TFormaEmissao::feContingenciaOffLineNFCe},
    };
    // The first matching code sets tpEmis and ends the scan.
    for (const auto& m : mapa)
        if (c == QStringView(m.codigo)) {
            ide.set_tpEmis(m.valor);
            return;
        }
}

// Used for both the issuer and the recipient address. A null ender gives empty text, and cMun, CEP
// and cPais go through Inteiro, so they become 0.
void LeEndereco(const QDomElement& ender, TEndereco& e) {
    e.set_xLgr(Texto(ender, u"xLgr"));
    e.set_nro(Texto(ender, u"nro"));
    e.set_xCpl(Texto(ender, u"xCpl"));
    e.set_xBairro(Texto(ender, u"xBairro"));
    e.set_cMun(Inteiro(Texto(ender, u"cMun")));
    e.set_xMun(Texto(ender, u"xMun"));
    e.set_UF(Texto(ender, u"UF"));
    e.set_CEP(Inteiro(Texto(ender, u"CEP")));
    e.set_cPais(Inteiro(Texto(ender, u"cPais")));
    e.set_xPais(Texto(ender, u"xPais"));
    e.set_fone(Texto(ender, u"fone"));
}

} // namespace

void LeitorNFe::LeIde(const QDomElement& infNFe) {
    const QDomElement ide = Filho(infNFe, u"ide");
    TIde& I = nota_.Identificacao();
    // The layout picks the names of the date elements and, through Finalidade, whether code 4 is
    // known.
    const bool v310 = leiaute_ == Leiaute::v310;
    I.set_cUF(Inteiro(Texto(ide, u"cUF")));
    // cNF and nNF go through Numero rather than Inteiro, so they are parsed as decimal numbers and
    // malformed text gives 0.
    I.set_cNF(Numero(Texto(ide, u"cNF")));
    I.set_natOp(Texto(ide, u"natOp"));
    I.set_indPag(FormaPagamento(Texto(ide, u"indPag")));
    I.set_modNF(Texto(ide, u"mod"));
    I.set_serie(Inteiro(Texto(ide, u"serie")));
    I.set_nNF(Numero(Texto(ide, u"nNF")));
    // Layout 2.00 has the dates alone (dEmi, dSaiEnt; hSaiEnt is not read).
    I.set_dhEmi(DataHora(Texto(ide, v310 ? u"dhEmi" : u"dEmi")));
    I.set_dhSaiEnt(DataHora(Texto(ide, v310 ? u"dhSaiEnt" : u"dSaiEnt")));
    // Only the exact text "1" counts; any other value, empty included, gives tnEntrada. The same
    // rule holds for tpImp and tpAmb below.
    I.set_tpNF(Texto(ide, u"tpNF") == u"1" ? TTipoNota::tnSaida : TTipoNota::tnEntrada);
    I.set_cMunFG(Inteiro(Texto(ide, u"cMunFG")));
    I.set_tpImp(Texto(ide, u"tpImp") == u"1" ? TTipoImpressao::tiRetrato : TTipoImpressao::tiPaisagem);
    // tpEmis changes only for a code found in FormaEmissao's table.
    FormaEmissao(Texto(ide, u"tpEmis"), I);
    I.set_cDV(Inteiro(Texto(ide, u"cDV")));
    I.set_tpAmb(Texto(ide, u"tpAmb") == u"1" ? TTipoAmbiente::taProducao : TTipoAmbiente::taHomologacao);
    I.set_finNFe(Finalidade(Texto(ide, u"finNFe"), leiaute_));
    I.set_procEmi(ProcessoEmissao(Texto(ide, u"procEmi")));
    I.set_verProc(Texto(ide, u"verProc"));
    // dhCont goes through DataHora, so an absent element gives 0.
    I.set_dhCont(DataHora(Texto(ide, u"dhCont")));
    I.set_xJust(Texto(ide, u"xJust"));
    // Each NFref becomes one reference, appended in document order.
    for (const QDomElement& ref : Filhos(ide, u"NFref"))
        LeNFref(ref);
}

void LeitorNFe::LeNFref(const QDomElement& NFref) {
    // All four kinds of reference are read for every NFref, whichever one is present. The absent
    // kinds leave empty text and zero numbers.
    auto ref = std::make_unique<TNFref>();
    ref->set_refNFe(Texto(NFref, u"refNFe"));
    ref->set_refCTe(Texto(NFref, u"refCTe"));

    const QDomElement refNF = Filho(NFref, u"refNF");
    TRefNF& nf = ref->RefNF();
    nf.set_cUF(Inteiro(Texto(refNF, u"cUF")));
    nf.set_AAMM(Texto(refNF, u"AAMM"));
    nf.set_CNPJ(Texto(refNF, u"CNPJ"));
    nf.set_modelo(Texto(refNF, u"mod"));
    nf.set_serie(Inteiro(Texto(refNF, u"serie")));
    nf.set_nNF(Inteiro(Texto(refNF, u"nNF")));

    const QDomElement refNFP = Filho(NFref, u"refNFP");
    TRefNFP& nfp = ref->RefNFP();
    nfp.set_cUF(Inteiro(Texto(refNFP, u"cUF")));
    nfp.set_AAMM(Texto(refNFP, u"AAMM"));
    const QString cnpj = Texto(refNFP, u"CNPJ");
    // CNPJ wins when both are present; otherwise CPF is used, which may itself be empty.
    nfp.set_CNPJCPF(!cnpj.isEmpty() ? cnpj : Texto(refNFP, u"CPF"));
    const QString ie = Texto(refNFP, u"IE");
    // An empty IE leaves the value the reference already held.
    if (!ie.isEmpty()) nfp.set_IE(ie);
    nfp.set_modelo(Texto(refNFP, u"mod"));
    nfp.set_serie(Inteiro(Texto(refNFP, u"serie")));
    nfp.set_nNF(Inteiro(Texto(refNFP, u"nNF")));

    const QDomElement refECF = Filho(NFref, u"refECF");
    TRefECF& ecf = ref->RefECF();
    ecf.set_modelo(Texto(refECF, u"mod"));
    ecf.set_nECF(Texto(refECF, u"nECF"));
    ecf.set_nCOO(Texto(refECF, u"nCOO"));

    // The reference list of the identification takes ownership.
    nota_.Identificacao().NFref().Add(std::move(ref));
}

void LeitorNFe::LeEmit(const QDomElement& infNFe) {
    const QDomElement emitente = Filho(infNFe, u"emit");
    TEmitente& E = nota_.Emitente();
    E.set_CNPJ(Texto(emitente, u"CNPJ"));
    E.set_xNome(Texto(emitente, u"xNome"));
    E.set_xFant(Texto(emitente, u"xFant"));
    LeEndereco(Filho(emitente, u"enderEmit"), E.enderEmit());
    E.set_IE(Texto(emitente, u"IE"));
    E.set_IEST(Texto(emitente, u"IEST"));
    E.set_IM(Texto(emitente, u"IM"));
    E.set_CNAE(Texto(emitente, u"CNAE"));
    // CRT is stored as text, not mapped to a code.
    E.set_CRT(Texto(emitente, u"CRT"));
}

void LeitorNFe::LeDest(const QDomElement& infNFe) {
    const QDomElement dest = Filho(infNFe, u"dest");
    TDestinatario& D = nota_.Destinatario();
    // The kind of person is set first: the number is padded by it.
    const QString cnpj = Texto(dest, u"CNPJ");
    // An empty CNPJ marks a natural person even when CPF is empty as well.
    if (!cnpj.isEmpty()) {
        D.set_TipoPessoa(TTipoPessoa::tpPessoaJuridica);
        D.set_CNPJCPF(cnpj);
    } else {
        D.set_TipoPessoa(TTipoPessoa::tpPessoaFisica);
        D.set_CNPJCPF(Texto(dest, u"CPF"));
    }
    D.set_xNome(Texto(dest, u"xNome"));
    LeEndereco(Filho(dest, u"enderDest"), D.enderDest());
    D.set_IE(Texto(dest, u"IE"));
    D.set_ISUF(Texto(dest, u"ISUF"));
    D.set_Email(Texto(dest, u"email"));
}

// Each step reads one part of infNFe into nota_. LeIde and the ICMS reading choose elements by
// leiaute_, so leiaute_ must hold the layout before this call.
void LeitorNFe::LeInfNFe(const QDomElement& infNFe) {
    LeIde(infNFe);
    LeEmit(infNFe);
    LeDest(infNFe);
    LeDet(infNFe);
    LeTotal(infNFe);
    LeTransp(infNFe);
    LeCobr(infNFe);
    LeInfAdic(infNFe);
}

} // namespace nfe::leitura
