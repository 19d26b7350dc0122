// IPI and import tax (II) of an item.

#include "nfe/xml/nfe_xml_writer.h"
#include "nfe/xml/nfe_xml_writer_format.h"
#include "platform/rtl/sysutils.h"

namespace nfe::escrita {

namespace {

// Taxed codes (IPITrib).
bool Tributado(const QString& cst) {
    return Um(cst, {"00", "49", "50", "99"});
}
// Non-taxed codes (IPINT). 05 is a published non-taxed code (exit with suspension).
bool NaoTributado(const QString& cst) {
    return Um(cst, {"01", "02", "03", "04", "05", "51", "52", "53", "54", "55"});
}

// An entry from abroad (CFOP 3xxx) always carries the IPI and II groups.
bool Importacao(const TProduto& produto) {
    return produto.CFOP().startsWith(QLatin1Char('3'));
}

} // namespace

void EscritorNFe::IPIToXML(Elemento& imposto, const TProduto& produto) {
    const TIPI& ipi = produto.Imposto().IPI();
    const QString& cst = ipi.CST();
    // The group is written for a filled CST with a nonzero vIPI, for any import, for a non-taxed
    // code, or for CST 50 even with zero vIPI; CST 00 with zero vIPI outside an import writes
    // nothing.
    const bool grupo = (!rtl::Trim(cst).isEmpty() && ipi.vIPI() != 0) || Importacao(produto) || NaoTributado(cst) ||
                       cst == QLatin1String("50");
    if (!grupo) return;
    Elemento& IPI = imposto.Filho(u"IPI");
    Grava(IPI, u"clEnq", ipi.clEnq(), !ipi.clEnq().isEmpty());
    Grava(IPI, u"CNPJProd", ipi.CNPJProd(), !ipi.CNPJProd().isEmpty());
    Grava(IPI, u"cSelo", ipi.cSelo(), !ipi.cSelo().isEmpty());
    Grava(IPI, u"qSelo", Numero(ipi.qSelo(), padrao::kInteiro), ipi.qSelo() > 0);
    // An empty cEnq is written as 999.
    Grava(IPI, u"cEnq", ipi.cEnq().isEmpty() ? QStringLiteral("999") : ipi.cEnq());
    if (Tributado(cst)) {
        Elemento& trib = IPI.Filho(u"IPITrib");
        Grava(trib, u"CST", cst);
        Grava(trib, u"vBC", Valor(ipi.vBC()));
        Grava(trib, u"pIPI", Valor(ipi.pIPI()));
        // CST 99 writes vIPI as 0.00 whatever the stored value.
        Grava(trib, u"vIPI", cst == QLatin1String("99") ? QStringLiteral("0.00") : Valor(ipi.vIPI()));
    } else if (NaoTributado(cst)) {
        // The path creates IPINT and its CST in one step. A CST in neither list, such as a blank
        // one on an import, leaves IPI with only its header fields.
        Grava(IPI, u"IPINT/CST", cst);
    }
}

void EscritorNFe::IIToXML(Elemento& imposto, const TProduto& produto) {
    const TII& ii = produto.Imposto().II();
    // II is left out only when vII is exactly zero and the CFOP does not start with 3.
    if (ii.vII() == 0 && !Importacao(produto)) return;
    Elemento& II = imposto.Filho(u"II");
    Grava(II, u"vBC", Valor(ii.vBC()));
    Grava(II, u"vDespAdu", Valor(ii.vDespAdu()));
    Grava(II, u"vII", Valor(ii.vII()));
    Grava(II, u"vIOF", Valor(ii.vIOF()));
}

} // namespace nfe::escrita
