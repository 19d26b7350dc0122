// PIS and COFINS of an item, each with its tax-substitution group.

#include "nfe/xml/nfe_xml_writer.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "platform/rtl/sysutils.h"

namespace nfe::escrita {

namespace {

// The situation codes written in the "other operations" form. The code is searched in this text as a
// substring, so a fragment of it (a single digit, say) also selects that form.
const QString kOutrasOperacoes =
    QStringLiteral("49,50,51,52,53,54,55,56,60,61,62,63,64,65,66,67,70,71,72,73,74,75,98,99");

enum class Forma { Nenhuma, Aliquota, NaoTributada, NaoTributada04, Outras };

// The first rule that applies decides; only the emptiness test trims.
Forma Seleciona(const QString& cst) {
    if (rtl::Trim(cst).isEmpty()) return Forma::Nenhuma;
    if (Um(cst, {"01", "02"})) return Forma::Aliquota;
    if (Um(cst, {"04", "05", "06", "07", "08", "09"})) return Forma::NaoTributada;
    if (kOutrasOperacoes.contains(cst)) return Forma::Outras;
    // Quantity-based and unknown codes are written as not taxed.
    return Forma::NaoTributada04;
}

} // namespace

void EscritorNFe::PISCOFINSToXML(Elemento& imposto, const TImposto& I) {
    static const QString kPIS = QStringLiteral("PIS");
    static const QString kCOFINS = QStringLiteral("COFINS");
    const TPIS& pis = I.Pis();
    ContribuicaoToXML(imposto, kPIS, pis.CST(), pis.vBC(), pis.pPIS(), pis.vPIS());
    const TPISST& pisST = I.PisST();
    ContribuicaoSTToXML(imposto, kPIS, pisST.vBC(), pisST.pPIS(), pisST.vPIS());
    const TCOFINS& cofins = I.Cofins();
    ContribuicaoToXML(imposto, kCOFINS, cofins.CST(), cofins.vBC(), cofins.pCOFINS(), cofins.vCOFINS());
    const TCOFINSST& cofinsST = I.CofinsST();
    ContribuicaoSTToXML(imposto, kCOFINS, cofinsST.vBC(), cofinsST.pCOFINS(), cofinsST.vCOFINS());
}

void EscritorNFe::ContribuicaoToXML(Elemento& imposto, const QString& sigla, const QString& cst, double vBC,
                                    double aliquota, double valor) {
    const Forma forma = Seleciona(cst);
    if (forma == Forma::Nenhuma) return;
    Elemento& grupo = imposto.Filho(sigla);
    if (forma == Forma::NaoTributada || forma == Forma::NaoTributada04) {
        Grava(grupo.Filho(QString(sigla + QLatin1String("NT"))), u"CST",
              forma == Forma::NaoTributada ? cst : QStringLiteral("04"));
        return;
    }
    Elemento& g =
        grupo.Filho(QString(sigla + (forma == Forma::Aliquota ? QLatin1String("Aliq") : QLatin1String("Outr"))));
    Grava(g, u"CST", cst);
    Grava(g, u"vBC", Valor(vBC));
    Grava(g, QString(QLatin1Char('p') + sigla), Valor(aliquota));
    Grava(g, QString(QLatin1Char('v') + sigla), Valor(valor));
}

void EscritorNFe::ContribuicaoSTToXML(Elemento& imposto, const QString& sigla, double vBC, double aliquota,
                                      double valor) {
    if (!NaoZero(vBC) && !NaoZero(aliquota) && !NaoZero(valor)) return;
    Elemento& g = imposto.Filho(QString(sigla + QLatin1String("ST")));
    Grava(g, u"vBC", Valor(vBC));
    Grava(g, QString(QLatin1Char('p') + sigla), Valor(aliquota));
    Grava(g, QString(QLatin1Char('v') + sigla), Valor(valor));
}

} // namespace nfe::escrita
