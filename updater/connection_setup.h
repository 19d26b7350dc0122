#pragma once

#include <QString>
#include <QStringList>

#include "updater/database_kind.h"

namespace dal {
class TSQLConnection;
}

namespace updater {

// The database user of DB2 and SQL Server, and the schema whose tables DB2 reorganises.
inline const QString kUsuarioEsquema = QStringLiteral("Zubo");

// The preferred and the fallback driver library of each kind (`DriverBanco`), tried in this order.
QString PreferredDriver(int kind, const QString& current);
QString FallbackDriver(int kind, const QString& current);

// What `ConfiguraConexao` hands to the connection for a kind and driver.
struct ConnectionSetup {
    QString DriverName;
    QString ConnectionName;
    QString GetDriverFunc;
    QString LibraryName;
    QString VendorLib;
    QStringList Params;
};

struct ConnectionValues {
    QString BaseDados;
    QString sPvUsuarioOracle;
    QString SenhadoBanco;
};

// The settings of a kind. `standardDriver` chooses the second row of Oracle and SQL Server (the driver
// tried when the preferred one does not open).
ConnectionSetup SetupFor(int kind, const QString& driverBanco, bool standardDriver, const ConnectionValues& v);

// Puts the settings into the connection (its recording mode, if any, is kept).
void ApplySetup(dal::TSQLConnection& connection, const ConnectionSetup& setup);

// True where the updater runs on an old Windows of the 9x family; never on this system.
bool WindowsAntigo();

} // namespace updater
