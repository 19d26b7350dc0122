// The DANFE of an NF-e: printed after the invoice is issued, printed again with the reprint marks and the
// user's name and time, or saved as a PDF for the e-mail. Each call fills one bridge object and frees it.
#include "nfe/bridge/danfe.h"
#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "session/aplicacao.h"

using nfe::TDanfe;

namespace {

// Parts dealers print unit prices with four decimals and no thousands separator.
void CasasDaMarca(TDanfe& danfe) {
    // Any brand type other than "P", an empty one included, takes two decimals and the thousands
    // separator.
    const bool pecas = Aplicacao->TipoMarca() == QLatin1String("P");
    danfe.set_CasasDecimais(pecas ? 4 : 2);
    danfe.set_ImprimeSeparadorMilhar(!pecas);
}

// The key and the PDF are set only when non-empty, so otherwise the bridge keeps its own values;
// the XML is set on every call, empty or not. SalvarDanfePDF does not use this helper and sets the
// key and the PDF unconditionally.
void Documento(TDanfe& danfe, const QString& PChave, const QString& PPdfDanfe, const QString& PXml) {
    if (!PChave.isEmpty()) danfe.set_ChaveNfe(PChave);
    if (!PPdfDanfe.isEmpty()) danfe.set_PdfDanfe(PPdfDanfe);
    danfe.set_NFe(PXml);
}

}  // namespace

// Prints with the caller's net-value choice. CasasDaMarca runs after every other setter and just
// before Imprime, so in both print methods the decimal places and the separator follow the brand
// type.
void TdmNotaFiscalEletronica::ImprimeDanfe(const QString& PChave, nfe::TTipoIntegracaoNFe PTipoIntegracaoNFe,
                                           const QString& PXml, const QString& PLogo, const QString& PMarcaDagua,
                                           const QString& PPdfDanfe, bool PImpVlrLiquido,
                                           const QString& PRegimeEspecialST, bool PUtiliza4DecimaisPecas) {
    TDanfe danfe;
    Documento(danfe, PChave, PPdfDanfe, PXml);
    danfe.set_TipoIntegracaoNFe(PTipoIntegracaoNFe);
    danfe.set_Logotipo(PLogo);
    danfe.set_MarcaDagua(PMarcaDagua);
    danfe.set_NomeModulo(Aplicacao->ModuloDanfe());
    danfe.set_ValorLiquido(PImpVlrLiquido);
    danfe.set_RegimeEspecialST(PRegimeEspecialST);
    danfe.set_Utiliza4DecimaisPecas(PUtiliza4DecimaisPecas);
    CasasDaMarca(danfe);
    danfe.Imprime();
}

// Same setup as ImprimeDanfe, plus the current user's name and the time from Aplicacao in the
// bridge's fields, and the reprint and cancelled watermark flags.
void TdmNotaFiscalEletronica::ReImprimeDanfe(const QString& PChave, nfe::TTipoIntegracaoNFe PTipoIntegracaoNFe,
                                             const QString& PXml, const QString& PLogo, const QString& PMarcaDagua,
                                             const QString& PPdfDanfe, bool PImprimeMarcaReimpressao,
                                             const QString& PRegimeEspecialST, bool PUtiliza4DecimaisPecas,
                                             bool PImpMarcaAguaCancelada) {
    TDanfe danfe;
    Documento(danfe, PChave, PPdfDanfe, PXml);
    danfe.set_TipoIntegracaoNFe(PTipoIntegracaoNFe);
    danfe.set_Logotipo(PLogo);
    danfe.set_MarcaDagua(PMarcaDagua);
    danfe.set_NomeModulo(Aplicacao->ModuloDanfe());
    danfe.sPbUsuario = Aplicacao->NomeUsuario();
    danfe.tPbDataHora = Aplicacao->DataHora(false, true);
    danfe.set_ImpMarcaAguaReimpNF(PImprimeMarcaReimpressao);
    danfe.set_ImpMarcaAguaCancelada(PImpMarcaAguaCancelada);
    // A reprint never shows net values.
    danfe.set_ValorLiquido(false);
    danfe.set_RegimeEspecialST(PRegimeEspecialST);
    danfe.set_Utiliza4DecimaisPecas(PUtiliza4DecimaisPecas);
    CasasDaMarca(danfe);
    danfe.Imprime();
}

// Used by the e-mail path. Decimals are fixed at two with the separator, whatever the brand, and
// the logo is set only when given. vArqPdf is cleared before SalvaPDF, so a call that yields no
// file leaves it empty and EnviaEmailNFeEtapas attaches nothing.
void TdmNotaFiscalEletronica::SalvarDanfePDF(const QString& PXml, const QString& PPdfDanfe, const QString& PLogo,
                                             const QString& PChaveNFe, QString& vArqPdf) {
    TDanfe danfe;
    danfe.set_NFe(PXml);
    danfe.set_ChaveNfe(PChaveNFe);
    danfe.set_PdfDanfe(PPdfDanfe);
    if (!PLogo.isEmpty()) danfe.set_Logotipo(PLogo);
    danfe.set_NomeModulo(Aplicacao->ModuloDanfe());
    danfe.set_CasasDecimais(2);
    danfe.set_ImprimeSeparadorMilhar(true);
    vArqPdf.clear();
    danfe.SalvaPDF(Aplicacao->PastaPrograma(), vArqPdf);
}
