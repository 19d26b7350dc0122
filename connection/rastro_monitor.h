#pragma once

#include <QString>
#include <QStringList>

namespace dal {
class TSQLConnection;
class TSQLMonitor;
} // namespace dal

namespace cnx {

// The SQL monitor's handling of each new trace line (the last of the list): blanks collapsed and trimmed;
// a driver line (starting "OCI", "INTER", "OLEDB" or "DB2 -") is dropped; any other line gets the local
// date-time and " -  " in front, has its password values masked, and the whole list is written to the file
// (overwriting it). A file that cannot be written is left alone; the trace goes on.
void RegistraLinhaMonitor(QStringList& trace, const QString& arquivo);

// Switches a monitor on (attached to the connection) or off (detached); the trace list starts empty.
void LigaMonitor(dal::TSQLMonitor& monitor, dal::TSQLConnection* conexao, bool ativar);

} // namespace cnx
