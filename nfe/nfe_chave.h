#pragma once

#include <QString>

namespace nfe {

// The modulus-11 check digit of a digit text: weights 2 up to PesoMaximo from the last digit backwards,
// remainder 0 or 1 gives "0", otherwise 11 minus the remainder (or the remainder itself with RetornaResto).
// A character that is not a digit raises EConvertError.
QString Modulo11(const QString& Texto, int PesoMaximo, bool RetornaResto);

} // namespace nfe
