/*
 * Turns the program's parameters into a TLinhaComando: each "/KEY=value" is matched by its key in
 * capitals. The scheduled process is read by a separate scan, which the main window also calls,
 * and two bare parameters can stand for a login.
 */
#include "shell/linha_comando.h"

#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

TLinhaComando TLinhaComando::Le(const QStringList& parametros) {
    TLinhaComando l;
    for (const QString& parametro : parametros) {
        // The key is matched in capitals, but the value keeps the parameter's own case.
        const QString chave = ExtraiParte(rtl::UpperCase(parametro), 1, QLatin1Char('='));
        const QString valor = ExtraiParte(parametro, 2, QLatin1Char('='));
        // Only /USU and /SEN trim the key. " /emp=1" gives the key " /EMP", which matches none of
        // the other keys, so it is ignored.
        if (chave.trimmed() == QLatin1String("/USU"))
            l.Usuario = rtl::AnsiUpperCase(ExtraiParte(rtl::Trim(parametro), 2, QLatin1Char('=')));
        else if (chave.trimmed() == QLatin1String("/SEN"))
            l.Senha = rtl::AnsiUpperCase(ExtraiParte(rtl::Trim(parametro), 2, QLatin1Char('=')));
        else if (chave == QLatin1String("/EMP"))
            l.Empresa = valor;
        else if (chave == QLatin1String("/REV"))
            l.Revenda = valor;
        else if (chave == QLatin1String("/MEN"))
            l.Menu = valor;
    }
    l.Processo = LeProcessoAutomatico(parametros);
    return l;
}

QString LeProcessoAutomatico(const QStringList& parametros) {
    QString processo;
    for (const QString& parametro : parametros) {
        // Matches "/PRO" anywhere in the parameter, in any case, and a later match replaces an
        // earlier one. A bare "/PRO" with no "=" is kept whole.
        if (!rtl::UpperCase(parametro).contains(QLatin1String("/PRO"))) continue;
        const int igual = parametro.indexOf(QLatin1Char('='));
        processo = igual < 0 ? parametro : parametro.mid(igual + 1);
    }
    return processo;
}

bool ParametrosSoltos(const QStringList& parametros, QString& usuario, QString& senha) {
    // Exactly two parameters are needed; one or three return false, and the outputs are left
    // unchanged.
    if (parametros.size() != 2) return false;
    for (const QString& p : parametros)
        if (p.startsWith(QLatin1Char('/'))) return false;
    usuario = parametros.at(0);
    senha = parametros.at(1);
    return true;
}
