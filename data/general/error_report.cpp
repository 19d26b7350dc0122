/*
 * Turns an error report into a JSON object whose members are all strings, and reads such an object
 * back over a previous report. Numbers are written as decimal text. On reading, a number may be a
 * JSON integer or text, and members with other names are skipped.
 */
#include "data/general/error_report.h"

#include <climits>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/sysutils.h"

TJSONValue MontaRelatorioErro(const TRelatorioErro& r) {
    TJSONValue o = TJSONValue::object();
    o["PForm"] = r.PForm.toStdString();
    o["PMens"] = r.PMens.toStdString();
    o["PSQL"] = r.PSQL.toStdString();
    o["PEmesage"] = r.PEmesage.toStdString();
    // The three numbers are stored as text, so PUsuario 42 becomes "42".
    o["PUsuario"] = QString::number(r.PUsuario).toStdString();
    o["PEmpresa"] = QString::number(r.PEmpresa).toStdString();
    o["PRevenda"] = QString::number(r.PRevenda).toStdString();
    return o;
}

namespace {

// A null member reads as an empty string rather than the text of the null.
QString Texto(const TJSONValue& valor) { return valor.is_null() ? QString() : JSONText(valor); }

int Inteiro(const TJSONValue& valor) {
    if (valor.is_number_integer()) {
        const auto n = valor.get<long long>();
        if (n >= INT_MIN && n <= INT_MAX) return int(n);
    }
    // Text, or an integer outside int range such as 5000000000, is parsed after trimming, so " 7 "
    // reads as 7.
    return rtl::StrToInt(JSONText(valor).trimmed());
}

}  // namespace

TRelatorioErro LeRelatorioErro(const TJSONValue& objeto, const TRelatorioErro& anterior) {
    // Working on a local copy means an exception part way through the loop leaves the caller's
    // report untouched.
    TRelatorioErro r = anterior;
    if (!objeto.is_object()) throw rtl::EConvertError(QStringLiteral("O relatório de erro não é um objeto JSON"));
    for (auto it = objeto.begin(); it != objeto.end(); ++it) {
        const QString chave = QString::fromStdString(it.key());
        const TJSONValue& valor = it.value();
        if (chave == QLatin1String("PForm")) r.PForm = Texto(valor);
        else if (chave == QLatin1String("PMens")) r.PMens = Texto(valor);
        else if (chave == QLatin1String("PSQL")) r.PSQL = Texto(valor);
        else if (chave == QLatin1String("PEmesage")) r.PEmesage = Texto(valor);
        else if (chave == QLatin1String("PUsuario")) r.PUsuario = Inteiro(valor);
        else if (chave == QLatin1String("PEmpresa")) r.PEmpresa = Inteiro(valor);
        else if (chave == QLatin1String("PRevenda")) r.PRevenda = Inteiro(valor);
    }
    return r;
}
