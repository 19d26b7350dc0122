#pragma once

// Value formats of the NF-e writers. Numbers are written with "." and without thousands separators whatever
// the process settings; they are rounded as the runtime's FormatFloat rounds (the value taken to 15
// significant digits, then halves away from zero), so 2.675 gives "2.68".

#include <QString>
#include <initializer_list>

#include "platform/rtl/date_time.h"

namespace nfe::escrita {

// Number patterns ('0' a digit always written, '#' one written only when significant).
namespace padrao {
inline constexpr const char* k2Casas = "0.00";
inline constexpr const char* k3Casas = "0.000";
inline constexpr const char* k4Casas = "0.0000";
inline constexpr const char* k5Casas = "0.00000";
inline constexpr const char* k10Casas = "0.0000000000";
inline constexpr const char* kInteiro = "0";
inline constexpr const char* k2Digitos = "00";
inline constexpr const char* k4Digitos = "0000";
inline constexpr const char* k7Digitos = "0000000";
inline constexpr const char* k8Digitos = "00000000";
inline constexpr const char* kVolumes = "##############0";
} // namespace padrao

QString Numero(double valor, const char* padrao);
inline QString Valor(double valor) {
    return Numero(valor, padrao::k2Casas);
}
// The plain decimal digits of an integer member.
inline QString Inteiro(int valor) {
    return QString::number(valor);
}

// "YYYY-MM-DD".
QString Data(rtl::TDateTime valor);
// "YYYY-MM-DDTHH:NN:SS", without offset.
QString DataHora(rtl::TDateTime valor);

// The member passed through LimpaTextoXML with no extra characters and without the ampersand option, trimmed.
QString Limpo(const QString& valor);

// Not empty once the characters up to the blank are removed from both ends.
bool NaoBranco(const QString& valor);
// Differs from zero by more than 0.001, either sign.
bool NaoZero(double valor);

// Whether the text equals one of the codes exactly.
bool Um(const QString& texto, std::initializer_list<const char*> codigos);

} // namespace nfe::escrita
