// Reading step of the item taxes (imposto): ICMS, IPI, PIS, COFINS, their ST forms and ISSQN.

#include <initializer_list>

#include "nfe/xml/nfe_xml_reader.h"
#include "nfe/xml/nfe_xml_reader_nodes.h"
#include "platform/rtl/sysutils.h"

namespace nfe::leitura {

namespace {

// What one ICMS group writes into the item's ICMS.
enum Campo : unsigned {
    // Each flag is one bit. A group's field set is the bitwise or of its flags, and LeGrupoICMS
    // tests them one by one.
    cCST = 1u << 0,
    cOrig = 1u << 1,
    cModBC = 1u << 2,
    cPRedBC = 1u << 3,
    cVBC = 1u << 4,
    cPICMS = 1u << 5,
    cVICMS = 1u << 6,
    cModBCST = 1u << 7,
    cPMVAST = 1u << 8,
    cPRedBCST = 1u << 9,
    cVBCST = 1u << 10,
    cPICMSST = 1u << 11,
    cVICMSST = 1u << 12,
    cVBCSTRet = 1u << 13,
    cVICMSSTRet = 1u << 14,
    cPCredSN = 1u << 15,
    cVCredICMSSN = 1u << 16,
    cModBCSTEmModBC = 1u << 17, // the simple-national groups keep their modBCST in modBC
    cDesoneracao = 1u << 18,    // the relief rule of ICMS40
};

// The fields of the operation's own ICMS: code, origin, base mode, base, rate and value.
constexpr unsigned kProprio = cCST | cOrig | cModBC | cVBC | cPICMS | cVICMS;
// The fields of the substitution ICMS: mode, margin, base reduction, base, rate and value.
constexpr unsigned kST = cModBCST | cPMVAST | cPRedBCST | cVBCST | cPICMSST | cVICMSST;

// One row of the ICMS reading: the element name, the child that holds its code, and the fields it
// writes.
struct GrupoICMS {
    const char16_t* nome;
    const char16_t* chave; // CST, or CSOSN for the simple-national groups
    unsigned campos;
};

constexpr GrupoICMS kICMS00{u"ICMS00", u"CST", kProprio};
constexpr GrupoICMS kICMS10{u"ICMS10", u"CST", kProprio | kST};
constexpr GrupoICMS kICMS20{u"ICMS20", u"CST", kProprio | cPRedBC};
constexpr GrupoICMS kICMS30{u"ICMS30", u"CST", cCST | cOrig | kST};
// Under layout 3.10, ICMS40 also reads the relief value and the reason.
constexpr GrupoICMS kICMS40{u"ICMS40", u"CST", cCST | cOrig | cDesoneracao};
// The 2.00 form of ICMS40 reads only the code and the origin.
constexpr GrupoICMS kICMS40Leiaute200{u"ICMS40", u"CST", cCST | cOrig};
constexpr GrupoICMS kICMS51{u"ICMS51", u"CST", kProprio | cPRedBC};
constexpr GrupoICMS kICMS60{u"ICMS60", u"CST", cCST | cOrig | cVBCSTRet | cVICMSSTRet};
constexpr GrupoICMS kICMS70{u"ICMS70", u"CST", kProprio | cPRedBC | kST};
constexpr GrupoICMS kICMS90{u"ICMS90", u"CST", kProprio | cPRedBC | kST};
constexpr GrupoICMS kSN101{u"ICMSSN101", u"CSOSN", cCST | cOrig | cPCredSN | cVCredICMSSN};
constexpr GrupoICMS kSN102{u"ICMSSN102", u"CSOSN", cCST | cOrig};
// The simple-national ST groups read no margin and no base reduction. Their modBCST goes into
// modBC through the table in ModBC.
constexpr GrupoICMS kSN201{u"ICMSSN201", u"CSOSN",
                           cCST | cOrig | cVBCST | cPICMSST | cVICMSST | cPCredSN | cVCredICMSSN | cModBCSTEmModBC};
constexpr GrupoICMS kSN202{u"ICMSSN202", u"CSOSN", cCST | cOrig | cVBCST | cPICMSST | cVICMSST | cModBCSTEmModBC};
constexpr GrupoICMS kSN500{u"ICMSSN500", u"CSOSN", cCST | cOrig | cVBCSTRet | cVICMSSTRet};
constexpr GrupoICMS kSN900{u"ICMSSN900", u"CSOSN",
                           cCST | cOrig | cVBC | cPICMS | cVBCST | cPICMSST | cVICMSST | cPCredSN | cVCredICMSSN |
                               cModBCSTEmModBC};

// Every group present is read in this order, a later one overwriting what an earlier one wrote.
// Layout 2.00 tests ICMS40 first and reads only its code and origin.
constexpr std::initializer_list<GrupoICMS> kOrdem310 = {kICMS00, kICMS10, kICMS20, kICMS30, kICMS40,
                                                        kICMS51, kICMS60, kICMS70, kICMS90, kSN101,
                                                        kSN102,  kSN201,  kSN202,  kSN500,  kSN900};
// Because ICMS40 comes first here, any other group present after it overwrites its code and
// origin.
constexpr std::initializer_list<GrupoICMS> kOrdem200 = {
    kICMS40Leiaute200, kICMS00, kICMS10, kICMS20, kICMS30, kICMS51, kICMS60, kICMS70,
    kICMS90,           kSN101,  kSN102,  kSN201,  kSN202,  kSN500,  kSN900};

// Codes 0 to 2 map one to one; any other text, "3" and empty included, gives miValorOperacao.
TModDetBaseCalculoICMS ModBC(const QString& c) {
    if (c == QLatin1String("0")) return TModDetBaseCalculoICMS::miMargemValorAgregado;
    if (c == QLatin1String("1")) return TModDetBaseCalculoICMS::miPauta;
    return c == QLatin1String("2") ? TModDetBaseCalculoICMS::miPrecoTabelado : TModDetBaseCalculoICMS::miValorOperacao;
}

// Example: "3" gives msListaNeutra. The text "5", empty text or a padded " 3" match no index and
// give msPauta.
TModDetBaseCalculoICMSST ModBCST(const QString& c) {
    static const TModDetBaseCalculoICMSST valores[] = {
        TModDetBaseCalculoICMSST::msPrecoTabelado, TModDetBaseCalculoICMSST::msListaNegativa,
        TModDetBaseCalculoICMSST::msListaPositiva, TModDetBaseCalculoICMSST::msListaNeutra,
        TModDetBaseCalculoICMSST::msMargemValorAgregado};
    // Each index i is compared to its decimal text, so "0" to "4" select valores[0] to valores[4].
    for (int i = 0; i < 5; ++i)
        if (c == QString::number(i)) return valores[i];
    return TModDetBaseCalculoICMSST::msPauta;
}

// A group counts as present when its key element holds more than blanks.
bool Presente(const QDomElement& grupo, QStringView chave) {
    // Trimming is needed because CarregaDocumento keeps blank text; without it, a key made of
    // spaces would count as present.
    return !rtl::Trim(Texto(grupo, chave)).isEmpty();
}

// Only the flagged fields are written, and the rest keep what an earlier group or the defaults
// left. This is what lets a later group overwrite only part of an earlier one.
void LeGrupoICMS(const Grupo& g, const GrupoICMS& grupo, TIcms& icms) {
    const unsigned campos = grupo.campos;
    auto num = [&](QStringView nome) { return Numero(Texto(g, nome)); };
    // The code comes from the group's key element, CST or CSOSN, and goes into the same CST field
    // either way.
    if (campos & cCST) icms.set_CST(Texto(g, grupo.chave));
    if (campos & cOrig) icms.set_orig(Texto(g, u"orig"));
    if (campos & cModBC) icms.set_modBC(ModBC(Texto(g, u"modBC")));
    // No group carries both cModBC and this flag, so modBC is written at most once per group.
    if (campos & cModBCSTEmModBC) icms.set_modBC(ModBC(Texto(g, u"modBCST")));
    if (campos & cPRedBC) icms.set_pRedBC(num(u"pRedBC"));
    if (campos & cVBC) icms.set_vBC(num(u"vBC"));
    if (campos & cPICMS) icms.set_pICMS(num(u"pICMS"));
    if (campos & cVICMS) icms.set_vICMS(num(u"vICMS"));
    if (campos & cModBCST) icms.set_modBCST(ModBCST(Texto(g, u"modBCST")));
    if (campos & cPMVAST) icms.set_pMVAST(num(u"pMVAST"));
    if (campos & cPRedBCST) icms.set_pRedBCST(num(u"pRedBCST"));
    if (campos & cVBCST) icms.set_vBCST(num(u"vBCST"));
    if (campos & cPICMSST) icms.set_pICMSST(num(u"pICMSST"));
    if (campos & cVICMSST) icms.set_vICMSST(num(u"vICMSST"));
    if (campos & cVBCSTRet) icms.set_vBCSTRet(num(u"vBCSTRet"));
    if (campos & cVICMSSTRet) icms.set_vICMSSTRet(num(u"vICMSSTRet"));
    if (campos & cPCredSN) icms.set_pCredSN(num(u"pCredSN"));
    if (campos & cVCredICMSSN) icms.set_vCredICMSSN(num(u"vCredICMSSN"));
    // Example: a vICMSDeson of 12.50 stores 12.5 and reads motDesICMS. An absent or malformed
    // value, or one not above zero, stores 0 and leaves motDesICMS untouched.
    if (campos & cDesoneracao) {
        const double desonerado = num(u"vICMSDeson");
        if (desonerado <= 0) {
            icms.set_vICMSDeson(0);
        } else {
            icms.set_vICMSDeson(desonerado);
            icms.set_motDesICMS(Texto(g, u"motDesICMS"));
        }
    }
}

// Base, rate (p + tax) and value (v + tax) of a PIS or COFINS group.
template <class G>
void LeValores(const QDomElement& g, const QString& tributo, G& destino, void (G::*aliquota)(const double&),
               void (G::*valor)(const double&)) {
    // Example: tributo "COFINS" reads vBC, pCOFINS and vCOFINS. G needs only set_vBC; the rate and
    // value setters come as member pointers, so TPIS, TCOFINS and their ST types share this code.
    destino.set_vBC(Numero(Texto(g, u"vBC")));
    (destino.*aliquota)(Numero(Texto(g, QString(QLatin1Char('p') + tributo))));
    (destino.*valor)(Numero(Texto(g, QString(QLatin1Char('v') + tributo))));
}

// PIS and COFINS: the rate variant, the non-taxed variant (code only), then the "other" variant.
template <class G>
void LeContribuicao(const QDomElement& grupo, const QString& tributo, G& destino, void (G::*aliquota)(const double&),
                    void (G::*valor)(const double&)) {
    // Example: tributo "PIS" looks for PISAliq, PISNT and PISOutr, in that order. Each variant
    // present writes CST, so a later variant's code overwrites an earlier one.
    for (const char* variante : {"Aliq", "NT", "Outr"}) {
        const QDomElement g = Filho(grupo, QString(tributo + QLatin1String(variante)));
        // A variant counts only when its CST holds more than blanks.
        if (!Presente(g, u"CST")) continue;
        destino.set_CST(Texto(g, u"CST"));
        // qstrcmp compares the C strings, so only NT skips the base, rate and value.
        if (qstrcmp(variante, "NT") != 0) LeValores(g, tributo, destino, aliquota, valor);
    }
}

} // namespace

// A null ICMS element gives an empty list, so no group is present and icms keeps its values.
void LeitorNFe::LeICMS(const QDomElement& ICMS, TIcms& icms) {
    const Grupo grupos(ICMS);
    // The order table follows leiaute_; kOrdem200 shows how ICMS40 is handled under 2.00.
    for (const GrupoICMS& grupo : leiaute_ == Leiaute::v310 ? kOrdem310 : kOrdem200) {
        const QDomElement g = Filho(grupos, grupo.nome);
        // Presence is judged by the group's own key: CST for the regular groups and CSOSN for the
        // simple-national ones.
        if (Presente(g, grupo.chave)) LeGrupoICMS(Grupo(g), grupo, icms);
    }
}

void LeitorNFe::LeImposto(const QDomElement& elemento, TImposto& destino) {
    const Grupo imposto(elemento);
    LeICMS(Filho(imposto, u"ICMS"), destino.ICMS());

    const QDomElement IPI = Filho(imposto, u"IPI");
    TIPI& ipi = destino.IPI();
    // When its CST is not blank, IPITrib gives the code, base, rate and value.
    if (const QDomElement g = Filho(IPI, u"IPITrib"); Presente(g, u"CST")) {
        ipi.set_CST(Texto(g, u"CST"));
        ipi.set_vBC(Numero(Texto(g, u"vBC")));
        ipi.set_pIPI(Numero(Texto(g, u"pIPI")));
        ipi.set_vIPI(Numero(Texto(g, u"vIPI")));
    }
    // IPINT is tested after IPITrib, so when both are present its code is the one kept. With
    // neither present, the IPI keeps its values.
    if (const QDomElement g = Filho(IPI, u"IPINT"); Presente(g, u"CST")) ipi.set_CST(Texto(g, u"CST"));

    // PIS and COFINS share LeContribuicao; only the tax name and the rate and value setters
    // differ.
    LeContribuicao(Filho(imposto, u"PIS"), QStringLiteral("PIS"), destino.Pis(), &TPIS::set_pPIS, &TPIS::set_vPIS);
    LeContribuicao(Filho(imposto, u"COFINS"), QStringLiteral("COFINS"), destino.Cofins(), &TCOFINS::set_pCOFINS,
                   &TCOFINS::set_vCOFINS);
    // Read for every item; absent groups give zeros.
    LeValores(Filho(imposto, u"PISST"), QStringLiteral("PIS"), destino.PisST(), &TPISST::set_pPIS, &TPISST::set_vPIS);
    LeValores(Filho(imposto, u"COFINSST"), QStringLiteral("COFINS"), destino.CofinsST(), &TCOFINSST::set_pCOFINS,
              &TCOFINSST::set_vCOFINS);
    // ISSQN is read for every item; without the element, all its values are empty or zero.
    const QDomElement ISSQN = Filho(imposto, u"ISSQN");
    TISSQN& issqn = destino.ISSQN();
    issqn.set_vBC(Numero(Texto(ISSQN, u"vBC")));
    issqn.set_vAliq(Numero(Texto(ISSQN, u"vAliq")));
    issqn.set_vISSQN(Numero(Texto(ISSQN, u"vISSQN")));
    issqn.set_cMunFG(Inteiro(Texto(ISSQN, u"cMunFG")));
    issqn.set_cListServ(Texto(ISSQN, u"cListServ"));
}

} // namespace nfe::leitura
