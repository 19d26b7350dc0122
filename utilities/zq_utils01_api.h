#pragma once

// The functions that libZqUtils01.so exports (C linkage names, C++ argument types: both sides are built
// together). The wrappers of zubo_utils.h bind them by these names; the library checks its definitions
// against these types at compile time.

#include <QString>

#include "platform/rtl/date_time.h"
#include "platform/rtl/format_settings.h"

namespace zqutils01 {

inline constexpr const char* kLibraryName = "ZqUtils01";

using DataPSqlFn = QString(const QString& banco, rtl::TDateTime data);
using DataHoraPSqlFn = QString(const QString& banco, rtl::TDateTime data);
using DataPAmFn = int(rtl::TDateTime data);
using DmaPAmdFn = int(const QString& data);
using AmPMesAnoFn = QString(const QString& anoMes);
using SomaMesFn = rtl::TDateTime(int meses, rtl::TDateTime data, bool flag);
using SomaAnoFn = rtl::TDateTime(int anos, rtl::TDateTime data, bool flag);
using SomaMesAnoMesFn = QString(const QString& anoMes, int meses);
using DifMesFn = int(rtl::TDateTime data1, rtl::TDateTime data2);
using IsNumberFn = bool(const QString& texto);
using NumStrFn = int(const QString& texto, int codigo);
using AnoFn = int(rtl::TDateTime data);
using MesFn = int(rtl::TDateTime data);
using JulianoFn = int(rtl::TDateTime data);
using DataJulianaFn = rtl::TDateTime(int numero);
// The date texts are read and written with the settings the caller passes (the session's).
using UltimoDiaStrFn = QString(const QString& data, const rtl::TFormatSettings& formato);
using UltimoDiaTdtFn = rtl::TDateTime(rtl::TDateTime data);
using PrimeiroDiaTdtFn = rtl::TDateTime(rtl::TDateTime data);
using CriptFn = QString(const QString& texto);
using DeCriptFn = QString(const QString& texto);
// Writes a new key file (mode 0600) for Cript/DeCript; never overwrites an existing file.
using GeraArquivoChaveFn = void(const QString& arquivo);
// The key file Cript/DeCript use: $PELMAR_KEY_FILE when set, else "pelmar.key" in the program's folder.
using ArquivoChaveFn = QString();

} // namespace zqutils01
