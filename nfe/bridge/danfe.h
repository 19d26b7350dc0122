#pragma once

// The bridge to the DANFE module (lib<NomeModulo>.so, by default TarnekZovNfeDanfe): fill the properties, then
// Imprime prints and SalvaPDF writes a PDF. A consumer invoice whose DANFE the NF-e module already returned as
// a base64 PDF (PdfDanfe) skips the module: the PDF is written as it stands.

#include <QString>

#include "nfe/bridge/nfe_objeto.h"
#include "nfe/bridge/nfe_param.h"

namespace nfe {

inline constexpr const char* kModuloDanfe = "TarnekZovNfeDanfe";

// The printing road of a dealership.
enum class TTipoIntegracaoNFe { tiBrisar, tiSivorn };

// The module's two exports. The block's NFe stream holds the document as UTF-8, its Logotipo stream the logo's
// bytes (the text's characters taken one byte each).
extern "C" {
using TImprimeDanfeModulo = void(TDanfeParam* Param);
using TGravaDanfeModulo = void(TDanfeParam* Param, const QString& Pasta, QString& Arquivo);
}

class TDanfe {
#define NFE_TDANFE_FIELDS(P, S, R)                                                                                     \
    P(QString, NFe)                                                                                                    \
    P(int, CasasDecimais)                                                                                              \
    P(bool, ImprimeSeparadorMilhar)                                                                                    \
    R(bool, ImprimeDireto)                                                                                             \
    P(bool, ValorLiquido)                                                                                              \
    P(QString, MarcaDagua)                                                                                             \
    P(TTipoIntegracaoNFe, TipoIntegracaoNFe)                                                                           \
    P(QString, Logotipo)                                                                                               \
    P(bool, ImpMarcaAguaReimpNF)                                                                                       \
    P(QString, PdfDanfe)                                                                                               \
    P(QString, ChaveNfe)                                                                                               \
    P(QString, NomeModulo)                                                                                             \
    P(QString, RegimeEspecialST)                                                                                       \
    P(bool, Utiliza4DecimaisPecas)                                                                                     \
    P(bool, ImpMarcaAguaCancelada)
    NFE_BRIDGE_DECLARE(NFE_TDANFE_FIELDS)

    TDanfe();

    QString sPbUsuario;
    rtl::TDateTime tPbDataHora = 0;

    // Prints. With PdfDanfe: writes it to <program folder>/NFCeDanfe/<ChaveNfe>-nfe.pdf (folder made, file
    // replaced) and opens it with the desktop's default application; a PdfDanfe that is not base64, a key that
    // is not 44 digits or a file that cannot be written raises rtl::Exception. Otherwise calls the module's
    // "ImprimeDanfe"; a module that does not load or lacks the function prints nothing, silently, while a failure
    // of the module itself (no printer, say) raises rtl::Exception with the module's text.
    void Imprime();
    // Writes the PDF into Pasta; Arquivo is its full name, empty when nothing was written. The base64 road
    // raises as in Imprime; the module road ("GravaDanfe") is silent only when the module is missing and raises
    // the module's own failure.
    void SalvaPDF(const QString& Pasta, QString& Arquivo);

private:
    QString Modulo() const;
    QString GravaPdfDanfe(const QString& Pasta) const;
    void PreencheParam(TDanfeParam& param, bool impressao) const;
};

} // namespace nfe
