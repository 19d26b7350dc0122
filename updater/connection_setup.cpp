/*
 * Picks the driver library for each database kind and builds the connection settings that go with
 * a kind and a driver. PreferredDriver and FallbackDriver look the kind up in a small table of two
 * libraries per kind. SetupFor turns the kind, the library in use and the connection values into
 * the driver name, library, vendor client and parameter list. A caller tries the preferred library
 * first, then the fallback with standardDriver set when the preferred one does not open.
 */
#include "updater/connection_setup.h"

namespace updater {

namespace {
struct DriverPair {
    int kind;
    const char* preferred;
    const char* fallback;
};
// DB2 has a single driver: its choice stays as it is.
constexpr DriverPair kDrivers[] = {
    {kOracle, "dbexpoda40.dll", "dbxora.dll"},
    {kInterbase, "dbexpida40.dll", "dbxfb.dll"},
    {kSQLServer, "dbexpsda40.dll", "dbxmss.dll"},
};
// Linear search of kDrivers that returns null for DB2 and for any number outside the table, so
// both callers hand back `current` unchanged.
const DriverPair* driversOf(int kind) {
    for (const DriverPair& d : kDrivers)
        if (d.kind == kind) return &d;
    return nullptr;
}
} // namespace

QString PreferredDriver(int kind, const QString& current) {
    const DriverPair* d = driversOf(kind);
    return d ? QString::fromLatin1(d->preferred) : current;
}

QString FallbackDriver(int kind, const QString& current) {
    const DriverPair* d = driversOf(kind);
    return d ? QString::fromLatin1(d->fallback) : current;
}

// Always false here, so SetupFor never picks the 9x variants of the Devart libraries.
bool WindowsAntigo() {
    return false;
}

ConnectionSetup SetupFor(int kind, const QString& driverBanco, bool standardDriver, const ConnectionValues& v) {
    ConnectionSetup s;
    // Sets the five names of the setup in one place. The library is a QString because the Devart
    // rows choose it at run time.
    const auto fill = [&](const char* driver, const char* name, const char* func, QString library, const char* vendor) {
        s.DriverName = QString::fromLatin1(driver);
        s.ConnectionName = QString::fromLatin1(name);
        s.GetDriverFunc = QString::fromLatin1(func);
        s.LibraryName = std::move(library);
        s.VendorLib = QString::fromLatin1(vendor);
    };
    const bool old = WindowsAntigo();
    switch (kind) {
    case kInterbase:
        fill("Firebird", "FBConnection", "getSQLDriverINTERBASE", QStringLiteral("dbxfb.dll"), "fbclient.dll");
        s.Params = {QStringLiteral("EnableBCD=False"),        QStringLiteral("BlobSize=-1"),
                    QStringLiteral("CommitRetain=False"),     QStringLiteral("LocaleCode=0000"),
                    QStringLiteral("RoleName=RoleName"),      QStringLiteral("IsolationLevel=ReadCommited"),
                    QStringLiteral("WaitOnLocks=True"),       QStringLiteral("SQLDialect=3"),
                    QStringLiteral("VendorLib=fbclient.dll"), QStringLiteral("DataBase=") + v.BaseDados,
                    QStringLiteral("User_Name=sysdba"),       QStringLiteral("Password=") + v.SenhadoBanco};
        break;
    case kOracle:
        // The Devart Oracle driver is used only when the preferred library is the one in use and
        // the standard driver is not asked for. Every other case gets the standard ORACLE driver
        // with dbxora.dll.
        if (driverBanco == QLatin1String("dbexpoda40.dll") && !standardDriver)
            fill("DevartOracle", "Devart Oracle", "getSQLDriverORA",
                 old ? QStringLiteral("dbexpoda409x.dll") : QStringLiteral("dbexpoda40.dll"), "oci.dll");
        else
            fill("ORACLE", "ORACLE", "getSQLDriverORACLE", QStringLiteral("dbxora.dll"), "OCI.DLL");
        s.Params = {QStringLiteral("BlobSize=-1"), QStringLiteral("Oracle TransIsolation=ReadCommited"),
                    QStringLiteral("DataBase=") + v.BaseDados, QStringLiteral("User_Name=") + v.sPvUsuarioOracle,
                    QStringLiteral("Password=") + v.SenhadoBanco};
        break;
    case kDB2:
        fill("DB2", "DB2", "getSQLDriverDB2", QStringLiteral("dbexpdb2.dll"), "db2cli.DLL");
        s.Params = {QStringLiteral("BlobSize=-1"), QStringLiteral("DataBase=") + v.BaseDados,
                    QStringLiteral("User_Name=") + kUsuarioEsquema, QStringLiteral("Password=") + v.SenhadoBanco};
        break;
    // Kind 3 and any number not named above land here and get the SQL Server settings.
    default: {
        if (driverBanco == QLatin1String("dbexpsda40.dll") && !standardDriver)
            fill("DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer",
                 old ? QStringLiteral("dbexpsda409x.dll") : QStringLiteral("dbexpsda40.dll"), "sqloledb.dll");
        else
            fill("MSSQL", "MSSQLConnection", "getSQLDriverMSSQL", QStringLiteral("dbxmss.dll"), "sqlncli10.dll");
        // BaseDados holds "host:database" and is split at its first colon: "SRV:ZUBO" gives
        // HostName=SRV and DataBase=ZUBO. Without a colon the host stays empty and the whole text
        // is the database.
        const qsizetype colon = v.BaseDados.indexOf(QLatin1Char(':'));
        const QString host = colon < 0 ? QString() : v.BaseDados.left(colon);
        const QString database = colon < 0 ? v.BaseDados : v.BaseDados.mid(colon + 1);
        s.Params = {QStringLiteral("BlobSize=-1"),
                    QStringLiteral("HostName=") + host,
                    QStringLiteral("DataBase=") + database,
                    QStringLiteral("User_Name=") + kUsuarioEsquema,
                    QStringLiteral("Password=") + v.SenhadoBanco,
                    QStringLiteral("ErrorResourceFile="),
                    QStringLiteral("LocaleCode=0000"),
                    QStringLiteral("MSSQL TransIsolation=ReadCommited"),
                    QStringLiteral("OS Authentication=False")};
        break;
    }
    }
    return s;
}

} // namespace updater
