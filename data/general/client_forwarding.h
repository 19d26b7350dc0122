#pragma once

// Dates cross from a client module to its server module as text in the default date-time format and are
// read back on the other side (a midnight time is left out of the text).

#include <QString>

#include "platform/rtl/sysutils.h"

inline QString DataComoTexto(rtl::TDateTime data) { return rtl::DateTimeToStr(data); }
inline rtl::TDateTime TextoComoData(const QString& texto) { return rtl::StrToDateTime(texto); }
