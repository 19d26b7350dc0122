#pragma once

// Enumerations of the invoice model and the property macros its classes are declared with.

#include <QString>

#include "platform/rtl/date_time.h"

namespace nfe {

using rtl::TDateTime;

enum class TVersao { tv110, tv200, tv300, tv310 };
enum class TFormaPagamento { fpAVista, fpAPrazo, fpOutros };
enum class TTipoNota { tnEntrada, tnSaida };
enum class TTipoImpressao { tiRetrato, tiPaisagem };
// The last two values (published codes 5 and 9) follow the original six so that their ordinals stay put.
enum class TFormaEmissao {
    feNormal,
    feContingenciaOFF,
    feContingenciaSCAN,
    feDPEC,
    feSVCAN,
    feSVCRS,
    feContingenciaFSDA,
    feContingenciaOffLineNFCe
};
enum class TTipoAmbiente { taProducao, taHomologacao };
enum class TFinalidade { fnNormal, fnComplementar, fnAjuste, fnDevolucaoRetorno };
enum class TProcessoEmissao { peAplicativoContribuinte, peAvusaFisco, peAvulsaSiteFisco, peAvulsaAplicativoFisco };
enum class TModDetBaseCalculoICMS { miMargemValorAgregado, miPauta, miPrecoTabelado, miValorOperacao };
enum class TModDetBaseCalculoICMSST {
    msPrecoTabelado,
    msListaNegativa,
    msListaPositiva,
    msListaNeutra,
    msMargemValorAgregado,
    msPauta
};
enum class TTipoPessoa { tpPessoaJuridica, tpPessoaFisica, tpOutros };
enum class TModalidadeFrete { pcEmitente, pcDestinatario, pcSemFrete };
enum class TTipoOperacaoVeic { toVendaConcessionaria, toFaturamentoDireto, toVendaDireta, toOutros };

// The published tpEmis digit of an emission kind (1, 2, 3, 4, 6, 7, 5, 9); the key and the writers use it.
int CodigoFormaEmissao(TFormaEmissao value);

// Value names, as declared (for the model dump and messages).
QString EnumName(TVersao v);
QString EnumName(TFormaPagamento v);
QString EnumName(TTipoNota v);
QString EnumName(TTipoImpressao v);
QString EnumName(TFormaEmissao v);
QString EnumName(TTipoAmbiente v);
QString EnumName(TFinalidade v);
QString EnumName(TProcessoEmissao v);
QString EnumName(TModDetBaseCalculoICMS v);
QString EnumName(TModDetBaseCalculoICMSST v);
QString EnumName(TTipoPessoa v);
QString EnumName(TModalidadeFrete v);
QString EnumName(TTipoOperacaoVeic v);

} // namespace nfe

// Each class lists its stored values once, in declaration order, as NFE_<CLASS>_FIELDS(P, D, S):
//   P(type, name)  a value stored as given,
//   D(type, name)  a date-time stored as given (told apart from plain doubles for the dump),
//   S(type, name)  a value whose setter transforms it (the setter is defined in the class's .cpp).
// Every value gets a storage field F<name>, a reader name() and a writer set_name(); Visit hands each
// value with its name to a visitor, in declaration order.
#define NFE_FIELD(type, name)                                                                                          \
public:                                                                                                                \
    const type& name() const {                                                                                         \
        return F##name;                                                                                                \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    type F##name{};

#define NFE_PLAIN(type, name)                                                                                          \
    NFE_FIELD(type, name)                                                                                              \
public:                                                                                                                \
    void set_##name(const type& value) {                                                                               \
        F##name = value;                                                                                               \
    }

#define NFE_CUSTOM(type, name)                                                                                         \
    NFE_FIELD(type, name)                                                                                              \
public:                                                                                                                \
    void set_##name(const type& value);

#define NFE_VISIT_VALUE(type, name) visitor.Value(#name, F##name);
#define NFE_VISIT_DATE(type, name) visitor.Date(#name, F##name);

#define NFE_DECLARE_FIELDS(LIST)                                                                                       \
    LIST(NFE_PLAIN, NFE_PLAIN, NFE_CUSTOM)                                                                             \
public:                                                                                                                \
    template <class Visitor> void VisitValues(Visitor& visitor) const {                                                \
        LIST(NFE_VISIT_VALUE, NFE_VISIT_DATE, NFE_VISIT_VALUE)                                                         \
    }
