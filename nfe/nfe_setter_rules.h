#pragma once

// The value rules shared by the setters of the invoice model.

#include <QString>

namespace nfe {

// A text made fit for NF-e XML: accents folded, characters outside the allowed set blanked, trimmed.
QString TextoLimpo(const QString& value);
// A tax number cut to the width and padded in front with "0" (blanks inside stay).
QString NumeroFiscal(const QString& value, int width);
// Whether the value holds nothing but blanks.
bool SoBrancos(const QString& value);
// The value with every blank removed.
QString SemBrancos(const QString& value);

} // namespace nfe
