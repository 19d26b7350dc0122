#pragma once

#include <QString>
#include <QStringList>

#include "connection/configuracao_driver.h"
#include "updater/database_kind.h"

namespace updater {

// The database user of DB2 and SQL Server, and the schema whose tables DB2 reorganises.
inline const QString kUsuarioEsquema = QStringLiteral("Zubo");

// The preferred and the fallback driver library of each kind (`DriverBanco`), tried in this order.
QString PreferredDriver(int kind, const QString& current);
QString FallbackDriver(int kind, const QString& current);

// What `ConfiguraConexao` hands to the connection for a kind and driver (put in with cnx::AplicaConfiguracao).
using ConnectionSetup = cnx::TConfiguracaoDriver;

struct ConnectionValues {
    QString BaseDados;
    QString sPvUsuarioOracle;
    QString SenhadoBanco;
};

// The settings of a kind. `standardDriver` chooses the second row of Oracle and SQL Server (the driver
// tried when the preferred one does not open).
ConnectionSetup SetupFor(int kind, const QString& driverBanco, bool standardDriver, const ConnectionValues& v);

// True where the updater runs on an old Windows of the 9x family; never on this system.
bool WindowsAntigo();

} // namespace updater
