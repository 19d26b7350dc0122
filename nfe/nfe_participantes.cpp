/*
 * Setters that normalise party data before it is stored. Names, address parts and e-mails go
 * through TextoLimpo, and tax numbers go through NumeroFiscal with a width chosen for each party.
 * The recipient's IE is passed through SemBrancos.
 */
#include "nfe/nfe_participantes.h"

#include "nfe/nfe_setter_rules.h"
#include "utilities/zubo_utils.h"

namespace nfe {

void TEndereco::set_xCpl(const QString& value) {
    FxCpl = TextoLimpo(value);
}
void TEndereco::set_nro(const QString& value) {
    Fnro = TextoLimpo(value);
}
void TEndereco::set_xLgr(const QString& value) {
    FxLgr = TextoLimpo(value);
}
void TEndereco::set_xMun(const QString& value) {
    FxMun = TextoLimpo(value);
}
void TEndereco::set_UF(const QString& value) {
    FUF = TextoLimpo(value);
}
void TEndereco::set_xBairro(const QString& value) {
    FxBairro = TextoLimpo(value);
}
void TEndereco::set_xPais(const QString& value) {
    FxPais = TextoLimpo(value);
}

void TEmitente::set_xNome(const QString& value) {
    FxNome = TextoLimpo(value);
}
void TEmitente::set_xFant(const QString& value) {
    FxFant = TextoLimpo(value);
}
void TEmitente::set_CNPJ(const QString& value) {
    FCNPJ = NumeroFiscal(value, 14);
}
void TEmitente::set_Email(const QString& value) {
    FEmail = TextoLimpo(value);
}

// The width depends on FTipoPessoa at the moment of the call: 14 only for tpPessoaJuridica, and 11
// for any other value. Changing TipoPessoa afterwards does not redo a number that is already
// stored.
void TDestinatario::set_CNPJCPF(const QString& value) {
    FCNPJCPF = NumeroFiscal(value, FTipoPessoa == TTipoPessoa::tpPessoaJuridica ? 14 : 11);
}
void TDestinatario::set_IE(const QString& value) {
    FIE = SemBrancos(value);
}
// The recipient's name may hold an ampersand; one standing between blanks is written as an entity.
void TDestinatario::set_xNome(const QString& value) {
    FxNome = LimpaTextoXML(value, QStringLiteral("&"), true);
}
void TDestinatario::set_Email(const QString& value) {
    FEmail = TextoLimpo(value);
}

// A value that SoBrancos accepts is ignored, and the previous CNPJCPF stays. Otherwise the length
// picks the width: "12345678901" (11 characters) gets 11, and a 14-digit string gets 14.
void TautXML::set_CNPJCPF(const QString& value) {
    if (SoBrancos(value)) return;
    FCNPJCPF = NumeroFiscal(value, value.length() <= 11 ? 11 : 14);
}

} // namespace nfe
