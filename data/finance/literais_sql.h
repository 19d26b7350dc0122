#pragma once

// The literals the financial integration writes into its SQL texts, all made here so every writer spells a
// value the same way whatever the workstation's regional settings: amounts with two decimals and "." as the
// decimal sign, dates for the database kind of the call, texts quoted with their quotes doubled, and "null"
// for an absent value. Also the rounding the integration applies to amounts before they are written.

#include <QString>
#include <QVariant>

#include "platform/rtl/date_time.h"

namespace fin {

// An amount with the pattern "########0.00" and "." as decimal sign ("1234.50", "-0.10").
QString SqlValor(double valor);
// A retention share with the pattern "0.00" and "." as decimal sign.
QString SqlValorRetencao(double valor);
// The shortest decimal text of the number with "." as decimal sign (up to 15 significant digits): "5000",
// "0.3", "1234.56".
QString SqlNumero(double valor);
// A whole number (a title number kept in a floating-point field): "1234".
QString SqlInteiro(qint64 valor);
// A date (or date and time) as a literal of the database kind ("ORACLE", "INTERBASE", "SQLSERVER", "DB2").
QString SqlData(const QString& bancoDados, rtl::TDateTime data);
QString SqlDataHora(const QString& bancoDados, rtl::TDateTime data);
// A text between single quotes, inner quotes doubled.
QString SqlTexto(const QString& texto);
// The text "null".
QString SqlNulo();
// A text value quoted, or "null" when it is null or empty.
QString SqlTextoOuNulo(const QVariant& valor);
// A date value as a literal of the database kind, or "null" when it is null.
QString SqlDataOuNulo(const QString& bancoDados, const QVariant& valor);
// The whole number of a text or field value, or "null" when it is empty, null or not a whole number: a value
// from data never reaches a statement unchecked.
QString SqlInteiroOuNulo(const QVariant& valor);
// The whole number a value holds, or -1 when it is null, empty or not a whole number.
int InteiroOuMenosUm(const QVariant& valor);

// Rounds to cents with halves away from zero, on the value's decimal text (2.675 gives 2.68, -0.125 -0.13).
double ArredondaCentavos(double valor);
// The value cut (not rounded) to the places: the utilities' TruncaDecimais.
double TruncaCasas(double valor, int casas);

} // namespace fin
