#include "nfe/nfe_imposto.h"

#include "nfe/nfe_setter_rules.h"

namespace nfe {

// A three-character code is a CSOSN and stays; anything else is a two-digit situation.
void TIcms::set_CST(const QString& value) {
    FCST = value.length() == 3 ? value : NumeroFiscal(value, 2);
}

void TIPI::set_CST(const QString& value) {
    FCST = NumeroFiscal(value, 2);
}

} // namespace nfe
