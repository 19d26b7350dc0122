#pragma once

// Texts, status sets and the stored invoice's read that the roads of an NF-e send share.

#include <QString>
#include <initializer_list>

#include "data/nfe/envio_nfe.h"
#include "platform/data/sql_connection.h"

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

// The run's stored invoice (its FAT_MOVIMENTO_CAPA row CAPA joined with its FAT_MOVIMENTO_NFE row NFE, any
// counter) with the columns given.
dal::TQueryResult LeNota(dal::TSQLConnection* conexao, const TEnvioNfe& E, const QString& colunas);
// An XML column: the bytes of the system's 8-bit code page, or a text as it is.
QString Texto8Bits(const QVariant& v);
// The invoice's document as FAT_MOVIMENTO_NFE.XML_NFE holds it: after a cancellation the column holds the
// authorised document followed by the authority's answer, and every reader takes the document alone.
QString XmlNfeGravado(const QVariant& v);

} // namespace envionfe
