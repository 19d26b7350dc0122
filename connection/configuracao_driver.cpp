/*
 * Turns the session's database kind and driver choice into the driver settings of a SQL
 * connection. A fixed table maps each kind, with an optional driver-library choice, to driver
 * names, libraries and a function that builds the connection parameters from the session.
 * ConfiguracaoDriver picks the first matching row, and TipoBancoConhecido only tests the kind.
 * ConfiguracaoProjeto gives the fixed design-time settings, and AplicaConfiguracao copies any of
 * these into a connection.
 */
#include "connection/configuracao_driver.h"

#include "platform/data/sql_connection.h"

namespace cnx {

namespace {

using ParamsFn = QStringList (*)(const ISessaoConexao&);

// Parameters for the ORACLE rows: the database, user and password come from the session, and the
// rest is fixed.
QStringList ParamsOracle(const ISessaoConexao& s) {
    return {"EnableBCD=False",
            "BlobSize=-1",
            "Oracle TransIsolation=ReadCommited",
            "DataBase=" + s.DataBase(),
            "User_Name=" + s.UsuarioOracle(),
            "Password=" + s.SenhadoBanco(),
            "UseUnicode=True",
            "CharLength=1",
            "TrimFixedChar=True"};
}

// Parameters for the INTERBASE row: only the database and the password come from the session.
QStringList ParamsFirebird(const ISessaoConexao& s) {
    return {"EnableBCD=False",          "BlobSize=-1",       "CommitRetain=False",
            "LocaleCode=0000",          "RoleName=RoleName", "IsolationLevel=ReadCommited",
            "WaitOnLocks=True",         "SQLDialect=3",      "VendorLib=fbclient.dll",
            "DataBase=" + s.DataBase(), "User_Name=sysdba",  "Password=" + s.SenhadoBanco()};
}

// Parameters for the DB2 row: only the database and the password come from the session.
QStringList ParamsDB2(const ISessaoConexao& s) {
    return {"EnableBCD=False",
            "BlobSize=-1",
            "LocaleCode=0000",
            "DB2 TransIsolation=ReadCommited",
            "DataBase=" + s.DataBase(),
            "User_Name=Zubo",
            "Password=" + s.SenhadoBanco()};
}

// Splits the session's database at the first colon. "srv:vendas" gives HostName=srv and
// DataBase=vendas, while "vendas" gives an empty HostName and DataBase=vendas. A non-empty mirror
// name adds a failover-partner entry before the user and password.
QStringList ParamsSQLServer(const ISessaoConexao& s) {
    const QString db = s.DataBase();
    const int colon = int(db.indexOf(QLatin1Char(':')));
    QStringList p{"EnableBCD=False", "BlobSize=-1", "HostName=" + (colon < 0 ? QString() : db.left(colon)),
                  "DataBase=" + (colon < 0 ? db : db.mid(colon + 1))};
    if (!s.Espelhado().isEmpty()) p << "Custom String=FailoverPartner=" + s.Espelhado();
    p << "User_Name=Zubo"
      << "Password=" + s.SenhadoBanco() << "ErrorResourceFile="
      << "LocaleCode=0000"
      << "MSSQL TransIsolation=ReadCommited"
      << "OS Authentication=False";
    return p;
}

// One row per database kind and driver choice; an empty choice matches any other value.
struct Linha {
    const char* banco;
    const char* escolha;
    const char* driver;
    const char* conexao;
    const char* funcao;
    const char* biblioteca;
    const char* cliente;
    ParamsFn params;
};
// Order matters here. For ORACLE and SQLSERVER, the row with a specific driver choice comes before
// the row with an empty choice. A session naming that library gets the first row, and any other
// choice falls through to the second.
const Linha kLinhas[] = {
    {"ORACLE", "dbexpoda40.dll", "DevartOracle", "Devart Oracle", "getSQLDriverORA", "dbexpoda40.dll", "oci.dll",
     ParamsOracle},
    {"ORACLE", "", "ORACLE", "ORACLE", "getSQLDriverORACLE", "dbxora.dll", "OCI.DLL", ParamsOracle},
    {"INTERBASE", "", "Firebird", "FBConnection", "getSQLDriverINTERBASE", "dbxfb.dll", "fbclient.dll", ParamsFirebird},
    {"DB2", "", "DB2", "DB2", "getSQLDriverDB2", "dbexpdb2.dll", "db2cli.DLL", ParamsDB2},
    {"SQLSERVER", "dbexpsda40.dll", "DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer", "dbexpsda40.dll",
     "sqloledb.dll", ParamsSQLServer},
    {"SQLSERVER", "", "MSSQL", "MSSQLConnection", "getSQLDriverMSSQL", "dbxmss.dll", "sqlncli10.dll", ParamsSQLServer},
};

// The kind is trimmed and compared without regard to case, so " sqlserver" matches SQLSERVER.
bool MesmoBanco(const QString& bancoDados, const Linha& l) {
    return bancoDados.trimmed().compare(QLatin1String(l.banco), Qt::CaseInsensitive) == 0;
}

} // namespace

// True for any kind with at least one row. Every kind also has an empty-choice row, so this is
// true exactly when ConfiguracaoDriver finds a row for the same session.
bool TipoBancoConhecido(const QString& bancoDados) {
    for (const Linha& l : kLinhas)
        if (MesmoBanco(bancoDados, l)) return true;
    return false;
}

bool ConfiguracaoDriver(const ISessaoConexao& sessao, TConfiguracaoDriver& out) {
    for (const Linha& l : kLinhas) {
        if (!MesmoBanco(sessao.BancoDados(), l)) continue;
        // A row with a driver choice needs DriverBanco to equal it exactly, with case mattering
        // here, unlike for the kind. A row with an empty choice accepts any value.
        if (*l.escolha && sessao.DriverBanco() != QLatin1String(l.escolha)) continue;
        // The parameter function runs only for the chosen row, so only that row's parameters are
        // built.
        out = {QString::fromLatin1(l.driver),     QString::fromLatin1(l.conexao), QString::fromLatin1(l.funcao),
               QString::fromLatin1(l.biblioteca), QString::fromLatin1(l.cliente), l.params(sessao)};
        return true;
    }
    // No row matched, and out keeps whatever it held before the call.
    return false;
}

TConfiguracaoDriver ConfiguracaoProjeto() {
    // The remote server's authentication password is not kept in the program; it stays empty.
    return {"Datasnap",
            "DATASNAPCONNECTION",
            QString(),
            QString(),
            QString(),
            {"DriverUnit=DBXDataSnap", "HostName=localhost", "Port=221", "CommunicationProtocol=tcp/ip",
             "DatasnapContext=datasnap/", "DSAuthenticationUser=TARNEK",
             "DSAuthenticationPassword=", "client_program=BRISAR_01.00"}};
}

// Replaces the connection's whole parameter list rather than merging into it.
void AplicaConfiguracao(const TConfiguracaoDriver& c, dal::TSQLConnection& conexao) {
    conexao.DriverName = c.DriverName;
    conexao.ConnectionName = c.ConnectionName;
    conexao.GetDriverFunc = c.GetDriverFunc;
    conexao.LibraryName = c.LibraryName;
    conexao.VendorLib = c.VendorLib;
    conexao.Params = c.Params;
}

} // namespace cnx
