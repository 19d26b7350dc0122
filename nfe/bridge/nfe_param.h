#pragma once

// The parameter blocks handed to the XML generator module (TNfeParam) and to the DANFE module (TDanfeParam).
// Both cross only into this system's own modules, so they are plain structures rather than the original
// fixed binary layout; field names, order and defaults are kept.

#include <QByteArray>
#include <QString>

#include "platform/rtl/date_time.h"

namespace nfe {

// A short text: at most 255 characters, held in windows-1252 (a character that code page lacks becomes "?").
class TTextoCurto {
public:
    TTextoCurto() = default;
    TTextoCurto(const QString& texto) { *this = texto; } // NOLINT: assigned like a text
    TTextoCurto& operator=(const QString& texto);
    QString Texto() const;
    operator QString() const { return Texto(); } // NOLINT: read like a text
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};

struct TNfeParam {
    rtl::TDateTime DataHora = 0;
    int Revenda = -1;
    TTextoCurto EntradaSaida;
    TTextoCurto TipoNota;
    int NroNota = -1;
    TTextoCurto Serie;
    int Empresa = -1;
    TTextoCurto TipoPeca;
    TTextoCurto TipoMarca;
    TTextoCurto TipoTransacao;
    int Formulario = -1;
    bool ValorLiquido = false;
    int Contato = -1;
    TTextoCurto Marca;
    bool ImpTitulosVlrProporcional = false;
    TTextoCurto CodigoMD5;
    TTextoCurto Origem;
    TTextoCurto SerieNotaCupom;
    int CodCFONFCupom = 0;
    int NumeroNotaCupom = 0;
    TTextoCurto OSSelecIVECO;
    bool NotaCupom = false;
    bool GeraNFSeAposCupom = false;
    bool ImprimeVlrLiquidoFCX = false;
};

// Its three streams are byte buffers, created empty with the block and freed with it.
struct TDanfeParam {
    bool ImprimeDireto = false;
    QByteArray MarcaDagua;
    bool ImpMarcaAguaReimpNF = false;
    bool ImprimeSeparadorMilhar = true;
    QByteArray Logotipo;
    bool ValorLiquido = false;
    int CasasDecimais = 2;
    QByteArray NFe;
    rtl::TDateTime DataHora = 0;
    TTextoCurto Usuario;
    TTextoCurto RegimeEspecialST;
    bool Utiliza4DecimaisPecas = false;
    bool ImpMarcaAguaCancelada = false;
};

} // namespace nfe
