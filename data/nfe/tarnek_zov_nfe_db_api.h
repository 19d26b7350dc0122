#pragma once

// The outside NF-e XML generator (lib<kGeradorNfeDb>.so) and its one export, as the NF-e server module calls it:
// the connection in use, the framework's access-technology text, the parameter block of the invoice, and the
// status and description buffers (at most 255 characters each way). True when the invoice's XML now stands in
// FAT_MOVIMENTO_NFE.XML_NFE.

#include <QString>

namespace dal {
class TSQLConnection;
}
namespace nfe {
struct TNfeParam;
}

namespace nfedb {

inline constexpr const char* kGeradorNfeDb = "TarnekZovNfeDb";

extern "C" {
using TGeraNFeletronica = bool(dal::TSQLConnection* Conexao, QString& Tecnologia, nfe::TNfeParam* Param,
                               QString& Status, QString& Descricao);
}

} // namespace nfedb
