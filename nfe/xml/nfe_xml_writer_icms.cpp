// ICMS of an item: the groups of the normal regime chosen by CST, those of Simples Nacional chosen by CSOSN,
// and, in 3.10, the ICMS for the destination state.

#include <initializer_list>

#include "nfe/xml/nfe_xml_writer.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "platform/rtl/exceptions.h"

namespace nfe::escrita {

namespace {

enum class Forma {
    Origem,   // orig, as stored
    Codigo,   // CST or CSOSN, as stored
    ModBC,    // ordinal of TIcms.modBC, one digit
    ModBCST,  // ordinal of TIcms.modBCST, one digit
    Valor,    // "0.00", always
    Positivo, // "0.00", only when above zero
    ZeroFixo, // the fixed text "0.00"
};

using Leitura = const double& (TIcms::*)() const;

struct Campo {
    const char16_t* nome;
    Forma forma;
    Leitura valor = nullptr;
};

struct Grupo {
    const char16_t* nome;
    std::initializer_list<const char*> codigos;
    std::initializer_list<Campo> campos;
};

constexpr Campo kOrig{u"orig", Forma::Origem};
constexpr Campo kCST{u"CST", Forma::Codigo};
constexpr Campo kCSOSN{u"CSOSN", Forma::Codigo};
constexpr Campo kModBC{u"modBC", Forma::ModBC};
constexpr Campo kModBCST{u"modBCST", Forma::ModBCST};
// Simples Nacional keeps the base mode of its ST base in modBC.
constexpr Campo kModBCSTSimples{u"modBCST", Forma::ModBC};
constexpr Campo kVBC{u"vBC", Forma::Valor, &TIcms::vBC};
constexpr Campo kPICMS{u"pICMS", Forma::Valor, &TIcms::pICMS};
constexpr Campo kVICMS{u"vICMS", Forma::Valor, &TIcms::vICMS};
constexpr Campo kPRedBC{u"pRedBC", Forma::Valor, &TIcms::pRedBC};
constexpr Campo kPMVAST{u"pMVAST", Forma::Positivo, &TIcms::pMVAST};
constexpr Campo kPRedBCST{u"pRedBCST", Forma::Positivo, &TIcms::pRedBCST};
constexpr Campo kVBCST{u"vBCST", Forma::Valor, &TIcms::vBCST};
constexpr Campo kPICMSST{u"pICMSST", Forma::Valor, &TIcms::pICMSST};
constexpr Campo kVICMSST{u"vICMSST", Forma::Valor, &TIcms::vICMSST};
constexpr Campo kVBCSTRet{u"vBCSTRet", Forma::Valor, &TIcms::vBCSTRet};
constexpr Campo kVICMSSTRet{u"vICMSSTRet", Forma::Valor, &TIcms::vICMSSTRet};
constexpr Campo kPCredSNFixo{u"pCredSN", Forma::ZeroFixo};
constexpr Campo kVCredICMSSNFixo{u"vCredICMSSN", Forma::ZeroFixo};

// ICMS40 (CST 40, 41, 50) differs by layout and is written by ICMS40ToXML after orig and CST.
const Grupo kGruposNormais[] = {
    {u"ICMS00", {"00"}, {kOrig, kCST, kModBC, kVBC, kPICMS, kVICMS}},
    {u"ICMS10",
     {"10"},
     {kOrig, kCST, kModBC, kVBC, kPICMS, kVICMS, kModBCST, kPMVAST, kPRedBCST, kVBCST, kPICMSST, kVICMSST}},
    {u"ICMS20", {"20"}, {kOrig, kCST, kModBC, kPRedBC, kVBC, kPICMS, kVICMS}},
    {u"ICMS30", {"30"}, {kOrig, kCST, kModBCST, kPMVAST, kPRedBCST, kVBCST, kPICMSST, kVICMSST}},
    {u"ICMS40", {"40", "41", "50"}, {kOrig, kCST}},
    {u"ICMS51",
     {"51"},
     {kOrig,
      kCST,
      kModBC,
      {u"pRedBC", Forma::Positivo, &TIcms::pRedBC},
      {u"vBC", Forma::Positivo, &TIcms::vBC},
      {u"pICMS", Forma::Positivo, &TIcms::pICMS},
      {u"vICMS", Forma::Positivo, &TIcms::vICMS}}},
    {u"ICMS60", {"60"}, {kOrig, kCST, kVBCSTRet, kVICMSSTRet}},
    {u"ICMS70",
     {"70"},
     {kOrig, kCST, kModBC, kPRedBC, kVBC, kPICMS, kVICMS, kModBCST, kPMVAST, kPRedBCST, kVBCST, kPICMSST, kVICMSST}},
    // vBC before pRedBC, as the published group has it.
    {u"ICMS90",
     {"90"},
     {kOrig,
      kCST,
      kModBC,
      kVBC,
      {u"pRedBC", Forma::Positivo, &TIcms::pRedBC},
      kPICMS,
      kVICMS,
      kModBCST,
      kPMVAST,
      kPRedBCST,
      kVBCST,
      kPICMSST,
      kVICMSST}},
};

// CSOSN 203 (not taxed, with ST) shares the published group of 202.
const Grupo kGruposSimples[] = {
    {u"ICMSSN101",
     {"101"},
     {kOrig, kCSOSN, {u"pCredSN", Forma::Valor, &TIcms::pICMS}, {u"vCredICMSSN", Forma::Valor, &TIcms::vICMS}}},
    {u"ICMSSN102", {"102", "103", "300", "400"}, {kOrig, kCSOSN}},
    {u"ICMSSN201",
     {"201"},
     {kOrig, kCSOSN, kModBCSTSimples, kVBCST, kPICMSST, kVICMSST, kPCredSNFixo, kVCredICMSSNFixo}},
    {u"ICMSSN202", {"202", "203"}, {kOrig, kCSOSN, kModBCSTSimples, kVBCST, kPICMSST, kVICMSST}},
    {u"ICMSSN500", {"500"}, {kOrig, kCSOSN, kVBCSTRet, kVICMSSTRet}},
    {u"ICMSSN900",
     {"900"},
     {kOrig, kCSOSN, kModBCSTSimples, kVBCST, kPICMSST, kVICMSST, kPCredSNFixo, kVCredICMSSNFixo}},
};

const Grupo* Procura(const Grupo* inicio, const Grupo* fim, const QString& codigo) {
    for (const Grupo* g = inicio; g != fim; ++g)
        for (const char* c : g->codigos)
            if (codigo == QLatin1String(c)) return g;
    return nullptr;
}

QString Texto(const Campo& campo, const TIcms& icms) {
    switch (campo.forma) {
    case Forma::Origem:
        return icms.orig();
    case Forma::Codigo:
        return icms.CST();
    case Forma::ModBC:
        return QString::number(static_cast<int>(icms.modBC()));
    case Forma::ModBCST:
        return QString::number(static_cast<int>(icms.modBCST()));
    case Forma::Valor:
    case Forma::Positivo:
        return Valor((icms.*campo.valor)());
    case Forma::ZeroFixo:
        return QStringLiteral("0.00");
    }
    return {};
}

} // namespace

// Goods get one ICMS group; a code that has none is an error, since the document would lack its ICMS.
void EscritorNFe::ICMSToXML(Elemento& imposto, const TProduto& produto, int item) {
    const TIcms& icms = produto.Imposto().ICMS();
    const bool normal = nota_.Emitente().CRT() == QLatin1String("3");
    Elemento& ICMS = imposto.Filho(u"ICMS");
    const bool escrito = normal ? ICMSNormalToXML(ICMS, icms) : ICMSSimplesToXML(ICMS, icms);
    if (!escrito)
        throw rtl::Exception(
            QStringLiteral("Item %1 (%2): %3 \"%4\" sem grupo de ICMS correspondente no XML da NF-e")
                .arg(item)
                .arg(produto.cProd(), normal ? QStringLiteral("CST") : QStringLiteral("CSOSN"), icms.CST()));
}

bool EscritorNFe::ICMSSimplesToXML(Elemento& ICMS, const TIcms& icms) {
    const Grupo* g = Procura(std::begin(kGruposSimples), std::end(kGruposSimples), icms.CST());
    if (!g) return false;
    Elemento& grupo = ICMS.Filho(g->nome);
    for (const Campo& c : g->campos)
        Grava(grupo, c.nome, Texto(c, icms));
    return true;
}

bool EscritorNFe::ICMSNormalToXML(Elemento& ICMS, const TIcms& icms) {
    const Grupo* g = Procura(std::begin(kGruposNormais), std::end(kGruposNormais), icms.CST());
    if (!g) return false;
    Elemento& grupo = ICMS.Filho(g->nome);
    for (const Campo& c : g->campos)
        if (c.forma != Forma::Positivo || (icms.*c.valor)() > 0) Grava(grupo, c.nome, Texto(c, icms));
    if (QStringView(g->nome) == u"ICMS40") ICMS40ToXML(grupo, icms);
    return true;
}

// The relieved amount of ICMS40: vICMS in 2.00 and 3.00, vICMSDeson in 3.10 (from the item's vICMSDeson when
// set, else from its vICMS); 3.00 and 3.10 add the item's vICMS to this write's relieved total.
void EscritorNFe::ICMS40ToXML(Elemento& grupo, const TIcms& icms) {
    if (!L310()) {
        if (icms.vICMS() <= 0) return;
        Grava(grupo, u"vICMS", Valor(icms.vICMS()));
    } else {
        if (icms.vICMS() <= 0 && icms.vICMSDeson() <= 0) return;
        Grava(grupo, u"vICMSDeson", Valor(icms.vICMSDeson() > 0 ? icms.vICMSDeson() : icms.vICMS()));
    }
    Grava(grupo, u"motDesICMS", icms.motDesICMS());
    if (!L200()) desoneradoItens_ += icms.vICMS();
}

void EscritorNFe::ICMSUFDestToXML(Elemento& imposto, const TICMSUFDest& uf) {
    if (!NaoZero(uf.pICMSUFDest())) return;
    Elemento& g = imposto.Filho(u"ICMSUFDest");
    Grava(g, u"vBCUFDest", Valor(uf.vBCUFDest()));
    Grava(g, u"pFCPUFDest", Valor(uf.pFCPUFDest()));
    Grava(g, u"pICMSUFDest", Valor(uf.pICMSUFDest()));
    Grava(g, u"pICMSInter", Valor(uf.pICMSInter()));
    Grava(g, u"pICMSInterPart", Valor(uf.pICMSInterPart()));
    Grava(g, u"vFCPUFDest", Valor(uf.vFCPUFDest()));
    Grava(g, u"vICMSUFDest", Valor(uf.vICMSUFDest()));
    Grava(g, u"vICMSUFRemet", Valor(uf.vICMSUFRemet()));
}

} // namespace nfe::escrita
