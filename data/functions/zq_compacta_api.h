#pragma once

// The function of the URL shortener library libZqCompacta.so (C linkage name, no session id).

#include <QString>

namespace zqcompacta {

inline constexpr const char* kBiblioteca = "ZqCompacta";

// The shortened address of the URL.
using EncurtaUrlFn = QString(const QString& Url);

} // namespace zqcompacta
