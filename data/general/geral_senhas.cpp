/*
 * Deciphers the stored password and compares the plain texts, ignoring case only under policy 0.
 */
#include "data/general/geral_senhas.h"

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

bool SenhaConfere(const QString& senhaArmazenada, const QString& senhaDigitada, int criterioSeguranca) {
    QString armazenada;
    try {
        // Only EConvertError is caught here; any other exception from DeCript reaches the caller.
        armazenada = DeCript(senhaArmazenada);
    } catch (const rtl::EConvertError&) {
        return false;
    }
    if (criterioSeguranca == 0) return rtl::AnsiUpperCase(armazenada) == rtl::AnsiUpperCase(senhaDigitada);
    return armazenada == senhaDigitada;
}
