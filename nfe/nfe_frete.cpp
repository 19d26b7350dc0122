/*
 * Setters of the transport group that clean what they store: names and addresses go through
 * TextoLimpo, IE through SemBrancos.
 */
#include "nfe/nfe_frete.h"

#include "nfe/nfe_setter_rules.h"

namespace nfe {

void TFrete::set_xMun(const QString& value) {
    FxMun = TextoLimpo(value);
}
void TFrete::set_xEnder(const QString& value) {
    FxEnder = TextoLimpo(value);
}
void TFrete::set_xNome(const QString& value) {
    FxNome = TextoLimpo(value);
}
void TFrete::set_IE(const QString& value) {
    FIE = SemBrancos(value);
}

// An empty carrier number keeps the one already set.
void TFrete::set_CNPFCPF(const QString& value) {
    if (SoBrancos(value)) return;
    // The width, 14 or 11, is read from TipoPessoa at the moment of the call, so changing
    // TipoPessoa later does not resize a number already stored.
    FCNPFCPF = NumeroFiscal(value, FTipoPessoa == TTipoPessoa::tpPessoaJuridica ? 14 : 11);
}

} // namespace nfe
