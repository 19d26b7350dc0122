/*
 * Setters that clean item and vehicle text with TextoLimpo. An NCM of nine or more characters is
 * cut to its first eight, so "12345678-9" becomes "12345678", and shorter values pass through
 * unchanged.
 */
#include "nfe/nfe_produto.h"

#include "nfe/nfe_setter_rules.h"

namespace nfe {

void TVeiculos::set_xCor(const QString& value) {
    FxCor = TextoLimpo(value);
}

void TProduto::set_xProd(const QString& value) {
    FxProd = TextoLimpo(value);
}
void TProduto::set_cProd(const QString& value) {
    FcProd = TextoLimpo(value);
}
void TProduto::set_NCM(const QString& value) {
    FNCM = value.length() >= 9 ? value.left(8) : value;
}
void TProduto::set_infAdProd(const QString& value) {
    FinfAdProd = TextoLimpo(value);
}
void TProduto::set_xPed(const QString& value) {
    FxPed = TextoLimpo(value);
}

} // namespace nfe
