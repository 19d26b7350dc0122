/*
 * Answers whether a child element must carry a non-empty value under a given parent, using a fixed
 * table that pairs each parent name with a blank-separated list of child names. The lookup walks
 * the table in order, stops at the first row whose parent matches, and splits that row's names on
 * blanks to compare each with the asked child. A parent missing from the table, or a child missing
 * from its parent's list, is reported as not required.
 */
#include "nfe/xml/nfe_xml_writer_required.h"

namespace nfe::escrita {

namespace {

// One table row: the parent element's name and, in one string, the children of it that must not be
// empty.
struct Obrigatorios {
    // Matched exactly and case-sensitively against the asked parent, as is each child name.
    QStringView pai;
    QStringView nomes; // separated by blanks
};

// From the published layout 3.10 schema: under each element, the children that must be present (minOccurs
// not 0; inside an optional sequence, once the writer has begun it) and whose type refuses an empty text.
// Layouts 2.00 and 3.00 use the same names for the same groups.
constexpr Obrigatorios kObrigatorios[] = {
    {u"COFINSAliq", u"CST pCOFINS vBC vCOFINS"},
    {u"COFINSNT", u"CST"},
    {u"COFINSOutr", u"CST pCOFINS qBCProd vAliqProd vBC vCOFINS"},
    {u"COFINSQtde", u"CST qBCProd vAliqProd vCOFINS"},
    {u"COFINSST", u"pCOFINS qBCProd vAliqProd vBC vCOFINS"},
    {u"DI", u"UFDesemb cExportador dDI dDesemb nDI tpIntermedio tpViaTransp xLocDesemb"},
    {u"ICMS00", u"CST modBC orig pICMS vBC vICMS"},
    {u"ICMS10", u"CST modBC modBCST orig pICMS pICMSST vBC vBCST vICMS vICMSST"},
    {u"ICMS20", u"CST modBC motDesICMS orig pICMS pRedBC vBC vICMS vICMSDeson"},
    {u"ICMS30", u"CST modBCST motDesICMS orig pICMSST vBCST vICMSDeson vICMSST"},
    {u"ICMS40", u"CST motDesICMS orig vICMSDeson"},
    {u"ICMS51", u"CST orig"},
    {u"ICMS60", u"CST orig vBCSTRet vICMSSTRet"},
    {u"ICMS70", u"CST modBC modBCST motDesICMS orig pICMS pICMSST pRedBC vBC vBCST vICMS vICMSDeson vICMSST"},
    {u"ICMS90", u"CST modBC modBCST motDesICMS orig pICMS pICMSST vBC vBCST vICMS vICMSDeson vICMSST"},
    {u"ICMSPart", u"CST UFST modBC modBCST orig pBCOp pICMS pICMSST vBC vBCST vICMS vICMSST"},
    {u"ICMSSN101", u"CSOSN orig pCredSN vCredICMSSN"},
    {u"ICMSSN102", u"CSOSN orig"},
    {u"ICMSSN201", u"CSOSN modBCST orig pCredSN pICMSST vBCST vCredICMSSN vICMSST"},
    {u"ICMSSN202", u"CSOSN modBCST orig pICMSST vBCST vICMSST"},
    {u"ICMSSN500", u"CSOSN orig vBCSTRet vICMSSTRet"},
    {u"ICMSSN900", u"CSOSN modBC modBCST orig pCredSN pICMS pICMSST vBC vBCST vCredICMSSN vICMS vICMSST"},
    {u"ICMSST", u"CST orig vBCSTDest vBCSTRet vICMSSTDest vICMSSTRet"},
    {u"ICMSTot", u"vBC vBCST vCOFINS vDesc vFrete vICMS vICMSDeson vII vIPI vNF vOutro vPIS vProd vST vSeg"},
    {u"ICMSUFDest", u"pFCPUFDest pICMSInter pICMSInterPart pICMSUFDest vBCUFDest vFCPUFDest "
                    u"vICMSUFDest vICMSUFRemet"},
    {u"II", u"vBC vDespAdu vII vIOF"},
    {u"IPI", u"cEnq vIPIDevol"},
    {u"IPINT", u"CST"},
    {u"IPITrib", u"CST pIPI qUnid vBC vIPI vUnid"},
    {u"ISSQN", u"cListServ cMunFG indISS indIncentivo vAliq vBC vISSQN"},
    {u"ISSQNtot", u"dCompet"},
    {u"NFref", u"refCTe refNFe"},
    {u"PISAliq", u"CST pPIS vBC vPIS"},
    {u"PISNT", u"CST"},
    {u"PISOutr", u"CST pPIS qBCProd vAliqProd vBC vPIS"},
    {u"PISQtde", u"CST qBCProd vAliqProd vPIS"},
    {u"PISST", u"pPIS qBCProd vAliqProd vBC vPIS"},
    {u"adi", u"cFabricante nAdicao nSeqAdic"},
    {u"autXML", u"CNPJ CPF"},
    {u"comb", u"UFCons cProdANP"},
    {u"dest", u"CNPJ CPF indIEDest"},
    {u"dup", u"vDup"},
    {u"emit", u"CNPJ CPF CRT IE xNome"},
    {u"enderDest", u"UF cMun nro xBairro xLgr xMun"},
    {u"enderEmit", u"CEP UF cMun nro xBairro xLgr xMun"},
    {u"entrega", u"CPF UF cMun nro xBairro xLgr xMun"},
    {u"exporta", u"UFSaidaPais xLocExporta"},
    {u"ide", u"cDV cMunFG cNF cUF dhCont dhEmi finNFe idDest indFinal indPag indPres "
             u"mod nNF natOp procEmi serie tpAmb tpEmis tpImp tpNF verProc xJust"},
    {u"obsCont", u"xTexto"},
    {u"obsFisco", u"xTexto"},
    {u"pag", u"tPag vPag"},
    {u"prod", u"CFOP NCM cProd indTot nRECOPI qCom qTrib uCom uTrib vProd vUnCom vUnTrib xProd"},
    {u"reboque", u"UF placa"},
    {u"refECF", u"mod nCOO nECF"},
    {u"refNF", u"AAMM CNPJ cUF mod nNF serie"},
    {u"refNFP", u"AAMM CNPJ CPF IE cUF mod nNF serie"},
    {u"retTransp", u"CFOP cMunFG pICMSRet vBCRet vICMSRet vServ"},
    {u"retirada", u"CPF UF cMun nro xBairro xLgr xMun"},
    {u"transp", u"modFrete"},
    {u"transporta", u"CNPJ CPF"},
    {u"veicProd", u"CMT VIN anoFab anoMod cCor cCorDENATRAN cMod chassi cilin condVeic "
                  u"dist espVeic lota nMotor nSerie pesoB pesoL pot tpComb tpOp tpPint "
                  u"tpRest tpVeic xCor"},
    {u"veicTransp", u"UF placa"},
};

} // namespace

// Only the first row with a matching parent is consulted, because that row's scan always returns.
// A second row with the same parent would never be read. For example, ("PISNT", "CST") gives true,
// ("PISNT", "vBC") gives false, and ("XYZ", "CST") runs off the table and gives false.
bool ElementoObrigatorio(QStringView pai, QStringView nome) {
    for (const Obrigatorios& o : kObrigatorios) {
        if (o.pai != pai) continue;
        // SkipEmptyParts keeps doubled or trailing blanks from yielding an empty token, which
        // would otherwise make an empty nome count as required.
        for (QStringView n : o.nomes.tokenize(u' ', Qt::SkipEmptyParts))
            if (n == nome) return true;
        // The parent is listed but this child is not, so it may be empty.
        return false;
    }
    // The parent is not listed at all, so none of its children are checked.
    return false;
}

} // namespace nfe::escrita
