/*
 * Passes a positive number through unchanged; zero or any negative number raises EDatabaseError
 * naming TABELA.CAMPO.
 */
#include "data/general/numeracao.h"

#include "platform/rtl/exceptions.h"

int NumeroValido(int numero, const QString& tabela, const QString& campo) {
    if (numero > 0) return numero;
    throw rtl::EDatabaseError(QStringLiteral("Não foi possível buscar o próximo número de %1.%2.").arg(tabela, campo));
}
