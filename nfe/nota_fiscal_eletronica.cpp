/*
 * Sets the invoice's defaults, builds the access key when it is read, and keeps the two
 * additional-information texts cleaned and on one line.
 */
#include "nfe/nota_fiscal_eletronica.h"

#include "nfe/nfe_setter_rules.h"

namespace nfe {

TNotaFiscalEletronica::TNotaFiscalEletronica() {
    FImpCRT = QStringLiteral("N");
}

const QString& TNotaFiscalEletronica::ChaveDeAcesso() {
    // GeraChave keeps a stored key, so only an empty key is built here. Its EConvertError reaches
    // the caller.
    GeraChave();
    return FChaveDeAcesso;
}

namespace {

// Free texts of the additional information are kept on one line.
QString TextoAdicional(const QString& value) {
    QString text = TextoLimpo(value);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    return text;
}

} // namespace

void TNotaFiscalEletronica::set_infAdFisco(const QString& value) {
    FinfAdFisco = TextoAdicional(value);
}
void TNotaFiscalEletronica::set_infCpl(const QString& value) {
    FinfCpl = TextoAdicional(value);
}

} // namespace nfe
