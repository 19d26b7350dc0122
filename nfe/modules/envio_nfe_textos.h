#pragma once

// Texts and status sets the roads of an NF-e send share.

#include <QString>
#include <initializer_list>

#include "nfe/modules/envio_nfe.h"

namespace envionfe {

inline const QString kCRLF = QStringLiteral("\r\n");
// The statuses expected after a consultation or a send, searched as plain text.
inline const QString kEsperados = QStringLiteral("100,103,104,105,107,110, 124,150,217,9101,");

inline bool Um(const QString& status, std::initializer_list<const char*> codigos) {
    for (const char* c : codigos)
        if (status == QLatin1String(c)) return true;
    return false;
}
inline bool Autorizada(const QString& s) { return Um(s, {"100", "150"}); }
inline bool EmProcessamento(const QString& s) { return Um(s, {"104", "105"}); }
inline bool Denegada(const QString& s) { return Um(s, {"110", "205", "301", "302"}); }
inline bool Esperado(const QString& s) { return kEsperados.contains(s); }

// " Status: [" + status + "]-[" + reason + "]", after a text and a line break.
inline QString ComStatus(const QString& texto, const TEnvioNfe& E) {
    return texto + kCRLF + QStringLiteral(" Status: [") + E.Status + QStringLiteral("]-[") + E.Motivo +
           QStringLiteral("]");
}

} // namespace envionfe
