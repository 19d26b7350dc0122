/*
 * Thin wrappers that give each invoice setter rule one name, passing the fixed arguments the
 * shared text utilities expect.
 */
#include "nfe/nfe_setter_rules.h"

#include "utilities/zubo_utils.h"

namespace nfe {

QString TextoLimpo(const QString& value) {
    return LimpaTextoXML(value, QString(), false);
}

QString NumeroFiscal(const QString& value, int width) {
    return CompletaTexto(value, width, true, QLatin1Char('0'));
}

bool SoBrancos(const QString& value) {
    return RemoveEspacos(value).isEmpty();
}

QString SemBrancos(const QString& value) {
    return RemoveEspacos(value);
}

} // namespace nfe
