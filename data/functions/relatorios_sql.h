#pragma once

// Small pieces shared by the report SQL builders of the general-functions client module.

#include <QString>

namespace relatorios {

// The six invoice key columns of alias a equal to those of alias b, joined by "AND" (or the given word).
inline QString LigaNota(const QString& a, const QString& b, const QString& e = QStringLiteral("AND")) {
    static const char* const colunas[] = {"EMPRESA",           "REVENDA",        "NUMERO_NOTA_FISCAL",
                                          "SERIE_NOTA_FISCAL", "TIPO_TRANSACAO", "CONTADOR"};
    QString texto;
    for (const char* c : colunas) {
        if (!texto.isEmpty()) texto += QLatin1Char(' ') + e + QLatin1Char(' ');
        texto +=
            a + QLatin1Char('.') + QLatin1String(c) + QStringLiteral(" = ") + b + QLatin1Char('.') + QLatin1String(c);
    }
    return texto;
}

// " <prefix>(<list>)" when the list is not empty, else nothing: the list goes in unchanged.
inline QString Lista(const QString& prefixo, const QString& lista) {
    return lista.isEmpty() ? QString() : prefixo + QLatin1Char('(') + lista + QLatin1Char(')');
}

} // namespace relatorios
