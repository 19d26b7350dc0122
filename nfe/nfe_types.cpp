/*
 * Maps the invoice enumerations to the published tpEmis digit and to their declared names. Every
 * EnumName overload relies on NameOf, which looks the value's ordinal up in an array written in
 * the enum's declaration order, so each array must keep that order.
 */
#include "nfe/nfe_types.h"

#include <array>

namespace nfe {

namespace {

// The ordinal is cast to size_t, so a negative or too-large value fails the bound check and comes
// back as its number: an ordinal of -1 gives "-1".
template <size_t N, class E> QString NameOf(const std::array<const char*, N>& names, E value) {
    const auto index = static_cast<size_t>(value);
    return index < N ? QString::fromLatin1(names[index]) : QString::number(static_cast<int>(value));
}

} // namespace

// The switch chooses by enumerator, not by ordinal: feContingenciaFSDA, ordinal 6, gives 5, and
// feSVCAN, ordinal 4, gives 6.
int CodigoFormaEmissao(TFormaEmissao value) {
    switch (value) {
    case TFormaEmissao::feNormal:
        return 1;
    case TFormaEmissao::feContingenciaOFF:
        return 2;
    case TFormaEmissao::feContingenciaSCAN:
        return 3;
    case TFormaEmissao::feDPEC:
        return 4;
    case TFormaEmissao::feContingenciaFSDA:
        return 5;
    case TFormaEmissao::feSVCAN:
        return 6;
    case TFormaEmissao::feSVCRS:
        return 7;
    case TFormaEmissao::feContingenciaOffLineNFCe:
        return 9;
    }
    // Reached only for a value outside the enumeration, which is then reported as normal emission
    // (1).
    return 1;
}

QString EnumName(TVersao v) {
    return NameOf<4>({"tv110", "tv200", "tv300", "tv310"}, v);
}
QString EnumName(TFormaPagamento v) {
    return NameOf<3>({"fpAVista", "fpAPrazo", "fpOutros"}, v);
}
QString EnumName(TTipoNota v) {
    return NameOf<2>({"tnEntrada", "tnSaida"}, v);
}
QString EnumName(TTipoImpressao v) {
    return NameOf<2>({"tiRetrato", "tiPaisagem"}, v);
}
// The names follow the declaration order, with FSDA after SVCRS, not the order of the tpEmis
// digits.
QString EnumName(TFormaEmissao v) {
    return NameOf<8>({"feNormal", "feContingenciaOFF", "feContingenciaSCAN", "feDPEC", "feSVCAN", "feSVCRS",
                      "feContingenciaFSDA", "feContingenciaOffLineNFCe"},
                     v);
}
QString EnumName(TTipoAmbiente v) {
    return NameOf<2>({"taProducao", "taHomologacao"}, v);
}
QString EnumName(TFinalidade v) {
    return NameOf<4>({"fnNormal", "fnComplementar", "fnAjuste", "fnDevolucaoRetorno"}, v);
}
QString EnumName(TProcessoEmissao v) {
    return NameOf<4>({"peAplicativoContribuinte", "peAvusaFisco", "peAvulsaSiteFisco", "peAvulsaAplicativoFisco"}, v);
}
QString EnumName(TModDetBaseCalculoICMS v) {
    return NameOf<4>({"miMargemValorAgregado", "miPauta", "miPrecoTabelado", "miValorOperacao"}, v);
}
QString EnumName(TModDetBaseCalculoICMSST v) {
    return NameOf<6>(
        {"msPrecoTabelado", "msListaNegativa", "msListaPositiva", "msListaNeutra", "msMargemValorAgregado", "msPauta"},
        v);
}
QString EnumName(TTipoPessoa v) {
    return NameOf<3>({"tpPessoaJuridica", "tpPessoaFisica", "tpOutros"}, v);
}
QString EnumName(TModalidadeFrete v) {
    return NameOf<3>({"pcEmitente", "pcDestinatario", "pcSemFrete"}, v);
}
QString EnumName(TTipoOperacaoVeic v) {
    return NameOf<4>({"toVendaConcessionaria", "toFaturamentoDireto", "toVendaDireta", "toOutros"}, v);
}

} // namespace nfe
