/*
 * Makes the literal texts the financial integration puts into SQL: amounts, numbers, whole
 * numbers, dates for a database kind, quoted texts and null, plus variants that fall back to null
 * for an absent or unusable value. Every number that is formatted or parsed uses Fixos, so the
 * text never depends on the workstation's regional settings. Rounding to cents is done by
 * formatting to two decimals and parsing back with the same settings.
 */
#include "data/finance/literais_sql.h"

#include "platform/data/values.h"
#include "platform/rtl/sysutils.h"
#include "utilities/zubo_utils.h"

namespace fin {

namespace {

// "." as decimal sign and no thousands separator, whatever the session's settings are.
const rtl::TFormatSettings& Fixos() {
    return rtl::InvariantFormatSettings();
}

} // namespace

QString SqlValor(double valor) {
    // The # digits drop leading zeros but the 0 keeps one before the point, so 0.5 gives "0.50".
    return rtl::FormatFloat(QStringLiteral("########0.00"), valor, Fixos());
}

QString SqlValorRetencao(double valor) {
    return rtl::FormatFloat(QStringLiteral("0.00"), valor, Fixos());
}

QString SqlNumero(double valor) {
    return rtl::FloatToStr(valor, Fixos());
}

QString SqlInteiro(qint64 valor) {
    return rtl::IntToStr(valor);
}

QString SqlData(const QString& bancoDados, rtl::TDateTime data) {
    return DataPSql(bancoDados, data);
}

QString SqlDataHora(const QString& bancoDados, rtl::TDateTime data) {
    return DataHoraPSql(bancoDados, data);
}

QString SqlTexto(const QString& texto) {
    return rtl::QuotedStr(texto);
}

QString SqlNulo() {
    return QStringLiteral("null");
}

QString SqlTextoOuNulo(const QVariant& valor) {
    const QString texto = dal::IsNullValue(valor) ? QString() : dal::ValueToText(valor);
    return texto.isEmpty() ? SqlNulo() : SqlTexto(texto);
}

QString SqlDataOuNulo(const QString& bancoDados, const QVariant& valor) {
    if (dal::IsNullValue(valor)) return SqlNulo();
    return SqlData(bancoDados, dal::ValueToDateTime(valor));
}

int InteiroOuMenosUm(const QVariant& valor) {
    if (dal::IsNullValue(valor)) return -1;
    int numero = 0;
    // The text is trimmed before parsing, so " 12 " gives 12, while "12.5" fails TryStrToInt and
    // gives -1.
    return rtl::TryStrToInt(rtl::Trim(dal::ValueToText(valor)), numero) ? numero : -1;
}

QString SqlInteiroOuNulo(const QVariant& valor) {
    if (dal::IsNullValue(valor)) return SqlNulo();
    int numero = 0;
    // The number is written back through SqlInteiro, so the literal holds only the parsed digits
    // and not the field's original text.
    return rtl::TryStrToInt(rtl::Trim(dal::ValueToText(valor)), numero) ? SqlInteiro(numero) : SqlNulo();
}

double ArredondaCentavos(double valor) {
    // Formatting and parsing use the same invariant settings, so the parse always reads back the
    // two-decimal text it was given.
    return rtl::StrToFloat(rtl::FormatFloat(QStringLiteral("0.00"), valor, Fixos()), Fixos());
}

double TruncaCasas(double valor, int casas) {
    return TruncaDecimais(valor, casas);
}

} // namespace fin
