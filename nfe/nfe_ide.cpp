/*
 * Setters of the identification group that pass natOp and xJust through TextoLimpo.
 */
#include "nfe/nfe_ide.h"

#include "nfe/nfe_setter_rules.h"

namespace nfe {

void TIde::set_natOp(const QString& value) {
    FnatOp = TextoLimpo(value);
}
void TIde::set_xJust(const QString& value) {
    FxJust = TextoLimpo(value);
}

} // namespace nfe
