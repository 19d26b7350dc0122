/*
 * Tests how the updater reads its command line and its connection file, where it finds files in
 * the update folder, and which driver and parameters SetupFor picks for each database kind. Most
 * tests are tables of inputs with expected values.
 */
#include <gtest/gtest.h>

#include "updater/connection_files.h"
#include "updater/connection_setup.h"

using namespace updater;

namespace {

TEST(CommandLine, DirAndExeAnywhereInAnyCase) {
    struct Case {
        QStringList args;
        const char* folder;
        const char* mode;
    };
    // Keys match in any case, a later key replaces an earlier one, the value is everything after
    // the first "=" (so "/b=c" stays whole), and a bare "/DIR" with no "=" ends up as the folder
    // as it stands.
    const Case cases[] = {
        {{"/DIR=/srv/brisar", "/EXE=AUTO"}, "/srv/brisar", "AUTO"},
        {{"/exe=AUTO"}, "", "AUTO"},
        {{"/EXE=auto"}, "", "auto"}, // the value keeps its case: not automatic
        {{"/DIR=/a", "/dir=/b=c"}, "/b=c", ""},
        {{"/DIR"}, "/DIR", ""},
    };
    for (const Case& c : cases) {
        const UpdaterCommandLine cl = ParseCommandLine(c.args);
        // The joined arguments label a failing case.
        EXPECT_EQ(cl.folder, c.folder) << c.args.join(' ').toStdString();
        EXPECT_EQ(cl.mode, c.mode) << c.args.join(' ').toStdString();
    }
}

TEST(ConnectionFile, KeysAsTheUpdaterReadsThem) {
    struct Case {
        const char* line;
        int kind;
    };
    // FIREBIRD and a line without brackets both end at kSQLServer; only INTERBASE selects
    // kInterbase.
    for (const Case& c : {Case{"[BANCODADOS]=SQLSERVER", kSQLServer}, Case{"[BANCODADOS]=DB2", kDB2},
                          Case{"[BANCODADOS]=ORACLE", kOracle}, Case{"[BANCODADOS]=INTERBASE", kInterbase},
                          Case{"[BANCODADOS]=FIREBIRD", kSQLServer}, Case{"BANCODADOS", kSQLServer}})
        EXPECT_EQ(ParseConnectionFile({c.line}).BancoDados, c.kind) << c.line;

    // Only the last DATABASE value must survive; the other keys fill their own fields, and " nao"
    // reads as false despite the leading blank.
    const ConnectionFileSettings s = ParseConnectionFile({
        "[database]=ignored",
        "[DATABASE]=first",
        "   // [DATABASE]=commented",
        "[DATABASE]=srv:db",
        "[DIRATUALIZACAO]=/srv/update/",
        "[USUARIO_ORACLE]=ZUBO2",
        "[USUARIOPADRAOFIREBIRD]= nao",
    });
    EXPECT_EQ(s.BaseDados, "srv:db");
    EXPECT_EQ(s.updateFolder, "/srv/update/");
    EXPECT_EQ(s.sPvUsuarioOracle, "ZUBO2");
    EXPECT_FALSE(s.UsuarioPadraoFirebird);
    EXPECT_EQ(s.BancoDados, kInterbase); // untouched without a BANCODADOS line
}

TEST(ConnectionFile, PasswordFileBesideTheUpdateFolder) {
    // Backslashes become slashes, a missing separator is added, and an empty folder yields the
    // bare file name.
    EXPECT_EQ(FileInFolder("/srv/upd/", "senhabd.dat"), "/srv/upd/senhabd.dat");
    EXPECT_EQ(FileInFolder("C:\\upd\\", "senhabd.dat"), "C:/upd/senhabd.dat");
    EXPECT_EQ(FileInFolder("/srv/upd", "senhabd.dat"), "/srv/upd/senhabd.dat");
    EXPECT_EQ(FileInFolder("", "conexao.dat"), "conexao.dat");
}

TEST(ConnectionSetup, DriversAndParametersByKind) {
    // For SQL Server the string "SRV01\INST:DEALER" splits at the colon into host, instance
    // included, and database.
    const ConnectionValues v{"SRV01\\INST:DEALER", "ZUBO", "segredo"};
    const ConnectionSetup mss = SetupFor(kSQLServer, "dbexpsda40.dll", false, v);
    EXPECT_EQ(mss.DriverName, "DevartSQLServer");
    EXPECT_TRUE(mss.Params.contains("HostName=SRV01\\INST"));
    EXPECT_TRUE(mss.Params.contains("DataBase=DEALER"));
    // The third argument selects MSSQL even with the Devart library name; a library name that is
    // not Devart's selects MSSQL as well.
    EXPECT_EQ(SetupFor(kSQLServer, "dbexpsda40.dll", true, v).DriverName, "MSSQL");
    EXPECT_EQ(SetupFor(kSQLServer, "dbxmss.dll", false, v).DriverName, "MSSQL");
    EXPECT_EQ(SetupFor(kOracle, "dbexpoda40.dll", false, v).DriverName, "DevartOracle");
    EXPECT_TRUE(SetupFor(kOracle, "dbxora.dll", false, v).Params.contains("User_Name=ZUBO"));

    // Firebird takes the password of the password file; none is built in.
    const ConnectionSetup fb = SetupFor(kInterbase, "dbexpida40.dll", false, {"/db/x.fdb", "ZUBO", ""});
    EXPECT_EQ(fb.DriverName, "Firebird");
    EXPECT_TRUE(fb.Params.contains("DataBase=/db/x.fdb"));
    // An empty password still produces a Password= entry.
    EXPECT_TRUE(fb.Params.contains("Password="));

    // An empty library name takes the kind's default; a given one is returned unchanged.
    EXPECT_EQ(PreferredDriver(kOracle, ""), "dbexpoda40.dll");
    EXPECT_EQ(FallbackDriver(kInterbase, ""), "dbxfb.dll");
    EXPECT_EQ(PreferredDriver(kDB2, "x"), "x");
}

} // namespace
