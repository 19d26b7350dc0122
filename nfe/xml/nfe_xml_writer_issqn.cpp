// ISSQN of a service item, which takes the place of the ICMS group.

#include "nfe/xml/nfe_xml_writer.h"
#include "nfe/xml/nfe_xml_writer_format.h"

namespace nfe::escrita {

// Strings count as filled as stored, blanks included; the regime plays no part.
bool EscritorNFe::ItemDeServico(const TISSQN& s) {
    return NaoZero(s.vBC()) || NaoZero(s.vISSQN()) || !s.cListServ().isEmpty() || !s.cSitTrib().isEmpty();
}

void EscritorNFe::ISSQNToXML(Elemento& imposto, const TISSQN& s) {
    // Whether the item has a base or a value, rather than only a service code or situation.
    const bool tributado = NaoZero(s.vBC()) || NaoZero(s.vISSQN());
    Elemento& g = imposto.Filho(u"ISSQN");
    Grava(g, u"vBC", Valor(s.vBC()));
    Grava(g, u"vAliq", Valor(s.vAliq()));
    Grava(g, u"vISSQN", Valor(s.vISSQN()));
    Grava(g, u"cMunFG", Numero(s.cMunFG(), padrao::k7Digitos));
    Grava(g, u"cListServ", s.cListServ());
    if (!L310()) {
        // Layouts 2.00 and 3.00 both close the group with the tax situation: N (normal) or I (exempt) for a
        // taxed item, the stored situation otherwise.
        const QString cSitTrib = !tributado        ? s.cSitTrib()
                                 : s.vISSQN() != 0 ? QStringLiteral("N")
                                                   : QStringLiteral("I");
        Grava(g, u"cSitTrib", cSitTrib);
        return;
    }
    Grava(g, u"vDeducao", Valor(s.vDeducao()), s.vDeducao() > 0 && tributado);
    if (s.indISS() == 0) {
        // Not filled: due (1), or not due (3) under Simples Nacional; no tax incentive.
        Grava(g, u"indISS", nota_.Emitente().CRT() == QLatin1String("1") ? QStringLiteral("3") : QStringLiteral("1"));
        Grava(g, u"indIncentivo", QStringLiteral("2"));
    } else {
        // The layout requires the incentive indicator: the item's own, "2" (none) when not filled.
        Grava(g, u"indISS", Numero(s.indISS(), padrao::kInteiro));
        Grava(g, u"indIncentivo", s.indIncentivo() != 0 ? Inteiro(s.indIncentivo()) : QStringLiteral("2"));
    }
}

} // namespace nfe::escrita
