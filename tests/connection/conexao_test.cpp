// The connection pair on embedded Firebird: services, transactions, data sets with write-back, monitor.
#include <QFile>

#include "connection/configuracao_driver.h"
#include "connection/rastro_monitor.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/sysutils.h"
#include "platform/ui/scripted_dialogs.h"
#include "tests/connection/fixture.h"

using namespace cnx;
using namespace dal;

// Each row gives one connection kind, a driver library, a database and a mirror to
// ConfiguracaoDriver. The five header fields followed by the parameter list must match the
// expected list exactly, in order.
TEST(ConfiguracaoDriver, SixDriverRowsAsText) {
    struct {
        const char* banco;
        const char* driverBanco;
        const char* database;
        const char* espelhado;
        QStringList esperado; // driver, connection name, function, library, client library, then the parameters
    } casos[] = {
        {"ORACLE",
         "dbexpoda40.dll",
         "ORCL",
         "",
         {"DevartOracle", "Devart Oracle", "getSQLDriverORA", "dbexpoda40.dll", "oci.dll", "EnableBCD=False",
          "BlobSize=-1", "Oracle TransIsolation=ReadCommited", "DataBase=ORCL", "User_Name=ZUBO", "Password=segredo",
          "UseUnicode=True", "CharLength=1", "TrimFixedChar=True"}},
        {"ORACLE",
         "dbxora30.dll",
         "ORCL",
         "",
         {"ORACLE", "ORACLE", "getSQLDriverORACLE", "dbxora.dll", "OCI.DLL", "EnableBCD=False", "BlobSize=-1",
          "Oracle TransIsolation=ReadCommited", "DataBase=ORCL", "User_Name=ZUBO", "Password=segredo",
          "UseUnicode=True", "CharLength=1", "TrimFixedChar=True"}},
        {"INTERBASE",
         "dbexpida40.dll",
         "/dados/x.fdb",
         "",
         {"Firebird", "FBConnection", "getSQLDriverINTERBASE", "dbxfb.dll", "fbclient.dll", "EnableBCD=False",
          "BlobSize=-1", "CommitRetain=False", "LocaleCode=0000", "RoleName=RoleName", "IsolationLevel=ReadCommited",
          "WaitOnLocks=True", "SQLDialect=3", "VendorLib=fbclient.dll", "DataBase=/dados/x.fdb", "User_Name=sysdba",
          "Password=segredo"}},
        {"DB2",
         "",
         "BASE",
         "",
         {"DB2", "DB2", "getSQLDriverDB2", "dbexpdb2.dll", "db2cli.DLL", "EnableBCD=False", "BlobSize=-1",
          "LocaleCode=0000", "DB2 TransIsolation=ReadCommited", "DataBase=BASE", "User_Name=Zubo", "Password=segredo"}},
        {"SQLSERVER",
         "dbexpsda40.dll",
         "SERVIDOR:BASE",
         "ESPELHO",
         {"DevartSQLServer", "Devart SQL Server", "getSQLDriverSQLServer", "dbexpsda40.dll", "sqloledb.dll",
          "EnableBCD=False", "BlobSize=-1", "HostName=SERVIDOR", "DataBase=BASE",
          "Custom String=FailoverPartner=ESPELHO", "User_Name=Zubo", "Password=segredo",
          "ErrorResourceFile=", "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited", "OS Authentication=False"}},
        {"SQLSERVER",
         "dbxmss30.dll",
         "BASE",
         "",
         {"MSSQL", "MSSQLConnection", "getSQLDriverMSSQL", "dbxmss.dll", "sqlncli10.dll", "EnableBCD=False",
          "BlobSize=-1", "HostName=", "DataBase=BASE", "User_Name=Zubo", "Password=segredo",
          "ErrorResourceFile=", "LocaleCode=0000", "MSSQL TransIsolation=ReadCommited", "OS Authentication=False"}},
    };
    // Only the ORACLE rows carry vUsuarioOracle (User_Name=ZUBO); the other kinds get their own
    // fixed user. For SQLSERVER, "SERVIDOR:BASE" splits into HostName=SERVIDOR and DataBase=BASE,
    // while plain "BASE" leaves HostName empty. The mirror name only appears inside "Custom
    // String".
    for (const auto& c : casos) {
        TValoresSessaoConexao s;
        s.vBancoDados = c.banco;
        s.vDriverBanco = c.driverBanco;
        s.vDataBase = c.database;
        s.vEspelhado = c.espelhado;
        s.vSenhadoBanco = "segredo";
        s.vUsuarioOracle = "ZUBO";
        TConfiguracaoDriver d;
        // ASSERT stops at the first kind that is refused, naming it in the failure.
        ASSERT_TRUE(ConfiguracaoDriver(s, d)) << c.banco;
        EXPECT_EQ(QStringList({d.DriverName, d.ConnectionName, d.GetDriverFunc, d.LibraryName, d.VendorLib}) + d.Params,
                  c.esperado);
    }
    // A kind outside these four gives false.
    TValoresSessaoConexao outro;
    outro.vBancoDados = "POSTGRES";
    TConfiguracaoDriver d;
    EXPECT_FALSE(ConfiguracaoDriver(outro, d));

    // Another kind keeps the design-time settings; an open connection is left alone.
    TdmConexao dm(nullptr, &outro);
    dm.AtribuiConexao();
    EXPECT_EQ(dm.SQLConnection->DriverName, "Datasnap");
    EXPECT_EQ(dm.SQLConnection->ConnectionName, "DATASNAPCONNECTION");
}

// The fixture's connection is open, so switching the kind to ORACLE and calling AtribuiConexao
// keeps the driver name and returns the same server object.
TEST_F(ConexaoFixture, AtribuiConexaoOnAnOpenConnectionChangesNothing) {
    auto* server = dm->dmConexaoServer();
    sessao.vBancoDados = "ORACLE";
    dm->AtribuiConexao();
    EXPECT_EQ(dm->SQLConnection->DriverName, "Firebird");
    EXPECT_EQ(dm->dmConexaoServer(), server);
}

// Each service is called on a missing table or an unusable value. It must return its failure value
// without throwing and record an error that contains the given text.
TEST_F(ConexaoFixture, ServicesReportFailureByResultAndKeepTheError) {
    struct {
        const char* nome;
        std::function<bool()> chamada; // true when the result is the failure value
        const char* erroContem;        // empty: the last error is left as it was
    } casos[] = {
        {"ExecutaDML", [&] { return !dm->ExecutaDML("update TABELA_NENHUMA set A = 1"); }, "TABELA_NENHUMA"},
        {"ExecutaDMLClone", [&] { return !dm->ExecutaDML("delete from NENHUMA", true); }, "NENHUMA"},
        {"ExecutaDireto", [&] { return !dm->ExecutaDireto("drop table NENHUMA"); }, "NENHUMA"},
        {"ExecutaSQLString", [&] { return dm->ExecutaSQLString("select X from NENHUMA").isEmpty(); }, "NENHUMA"},
        {"ExecutaSQLFloat", [&] { return dm->ExecutaSQLFloat("select 1 from NENHUMA") == -1; }, "NENHUMA"},
        {"ExecutaSQLIntegerSemLinha",
         [&] { return dm->ExecutaSQLInteger("select USUARIO from GER_USUARIO where USUARIO = 99") == -1; }, ""},
        {"ExecutaSQLIntegerTexto",
         [&] { return dm->ExecutaSQLInteger("select NOME from GER_USUARIO where USUARIO = 1") == -1; }, "'Ana'"},
        {"ComitaSemTransacao", [&] { return !dm->ComitaTransacao(); }, "No transaction is active"},
        {"ApplyUpdatesMemTabela",
         [&] {
             // The table name carries a second statement. ApplyUpdatesMem must reject it as an
             // invalid name, and the row count after the loop shows GER_USUARIO still exists.
             TClientDataSet* c = nullptr;
             dm->RetornaDataset(c, "select * from GER_USUARIO", "", "");
             c->Edit();
             c->FieldByName("NOME")->SetAsString("x");
             c->Post();
             return !dm->ApplyUpdatesMem(c, "GER_USUARIO; drop table GER_USUARIO", 0, "USUARIO");
         },
         "Nome de tabela inválido"},
    };
    // Setting the message to "anterior" before each call lets the cases with an empty erroContem
    // prove the call left it untouched. For example, an integer query that finds no row returns -1
    // silently, while a text value such as 'Ana' returns -1 and records an error.
    for (const auto& c : casos) {
        dm->SetMensagemErro("anterior");
        bool falhou = false;
        EXPECT_NO_THROW(falhou = c.chamada()) << c.nome;
        EXPECT_TRUE(falhou) << c.nome;
        if (*c.erroContem)
            EXPECT_TRUE(dm->GetMensagemErro().contains(c.erroContem))
                << c.nome << ": " << dm->GetMensagemErro().toStdString();
        else
            EXPECT_EQ(dm->GetMensagemErro(), "anterior") << c.nome;
    }
    // After all the failures, the same services still return results on the same connection.
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 2"), "Bia");
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_USUARIO"), 2);
    EXPECT_DOUBLE_EQ(dm->ExecutaSQLFloat("select cast(2.5 as numeric(15,2)) from RDB$DATABASE"), 2.5);
}

// Only one transaction can be open: a second IniciaTransacao returns false. The update run with
// the clone flag happens outside the transaction, so after the rollback user 1 is back to "Ana"
// while user 2 keeps "no clone".
TEST_F(ConexaoFixture, TransactionsAndTheCloneThatRunsOutsideThem) {
    ASSERT_TRUE(dm->IniciaTransacao());
    EXPECT_TRUE(dm->EmTransacao());
    EXPECT_FALSE(dm->IniciaTransacao());
    EXPECT_TRUE(dm->ExecutaDML("update GER_USUARIO set NOME = 'na transação' where USUARIO = 1"));
    EXPECT_TRUE(dm->ExecutaDML("update GER_USUARIO set NOME = 'no clone' where USUARIO = 2", true));
    EXPECT_TRUE(dm->RollbackTransacao());
    EXPECT_FALSE(dm->EmTransacao());
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 1"), "Ana");
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 2"), "no clone");
    ASSERT_TRUE(dm->IniciaTransacao());
    EXPECT_TRUE(dm->ExecutaDML("update GER_USUARIO set NOME = 'gravado' where USUARIO = 1"));
    EXPECT_TRUE(dm->ComitaTransacao());
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 1"), "gravado");
}

// With a table and a key, the data set is owned by dm. It carries the table and key names as its
// two aggregates and marks USUARIO as a key field, and the helper query cdsConsulta is closed
// again afterwards.
TEST_F(ConexaoFixture, RetornaDatasetWritesPostsAndDeletesBackByKey) {
    ui::ScriptedDialogsGuard dialogs;
    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(dm->RetornaDataset(ds, "select USUARIO, NOME, GRUPO from GER_USUARIO order by USUARIO", "GER_USUARIO",
                                   "USUARIO"));
    ASSERT_NE(ds, nullptr);
    EXPECT_EQ(ds->Owner(), dm.get());
    ASSERT_EQ(ds->Aggregates.size(), 2);
    EXPECT_EQ(ds->Aggregates[0].AggregateName, "GER_USUARIO");
    EXPECT_EQ(ds->Aggregates[1].AggregateName, "USUARIO");
    EXPECT_TRUE(ds->FieldByName("USUARIO")->ProviderFlags.testFlag(pfInKey));
    EXPECT_FALSE(dm->cdsConsulta->Active());

    // Another program changes GRUPO underneath: the key-only write-back does not care.
    dm->ExecutaDML("update GER_USUARIO set GRUPO = 20 where USUARIO = 1");
    ds->Edit();
    ds->FieldByName("NOME")->SetAsString("Ana Maria");
    ds->Post();
    // A change count of 0 right after Post shows each post is written to the database at once, not
    // held as a pending change.
    EXPECT_EQ(ds->ChangeCount(), 0);
    EXPECT_EQ(dm->ExecutaSQLString("select NOME from GER_USUARIO where USUARIO = 1"), "Ana Maria");

    ds->Edit(); // too long for the column: the record stays in edit state
    ds->FieldByName("NOME")->SetAsString(QString(70, 'x'));
    ds->Post();
    EXPECT_EQ(ds->State(), dsEdit);
    // The failed write is kept in dm's error message; no dialog is shown, as the final check
    // confirms.
    EXPECT_FALSE(dm->GetMensagemErro().isEmpty());
    ds->Cancel();
    EXPECT_EQ(ds->ChangeCount(), 0);

    // Deleting the last row removes it from the table too: the count drops from 2 to 1.
    ds->Last();
    ds->Delete();
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_USUARIO"), 1);
    EXPECT_EQ(ds->RecordCount(), 1);
    EXPECT_TRUE(dialogs->shown().empty());
}

// Without a table or key, an edit stays as a pending change (count 1) and never reaches the
// database.
TEST_F(ConexaoFixture, RetornaDatasetWithoutTableIsASnapshotAndAFailingQueryKeepsTheError) {
    TClientDataSet* ds = nullptr;
    ASSERT_TRUE(dm->RetornaDataset(ds, "select USUARIO, NOME from GER_USUARIO", "", ""));
    ds->Edit();
    ds->FieldByName("NOME")->SetAsString("só aqui");
    ds->Post();
    EXPECT_EQ(ds->ChangeCount(), 1);
    EXPECT_EQ(dm->ExecutaSQLInteger("select count(*) from GER_USUARIO where NOME = 'só aqui'"), 0);

    // A failing query leaves the caller's pointer pointing at the earlier data set.
    TClientDataSet* antes = ds;
    EXPECT_FALSE(dm->RetornaDataset(ds, "select * from NENHUMA", "NENHUMA", ""));
    EXPECT_TRUE(dm->GetMensagemErro().contains("NENHUMA"));
    EXPECT_EQ(ds, antes);
    EXPECT_FALSE(dm->cdsConsulta->Active());
}

// For each row, the query runs with :GRUPO taken from that row, and the NOME values are joined
// with the separator. Group 10 gives "Ana / Bia"; group 30 has no users, so "antigo" is replaced
// by an empty text.
TEST_F(ConexaoFixture, PovoaColunaDatasetJoinsOneQueryPerRow) {
    TClientDataSet lista;
    lista.FieldDefs().Add("GRUPO", ftInteger);
    lista.FieldDefs().Add("NOMES", ftString, 100);
    lista.CreateDataSet();
    for (int g : {10, 30}) {
        lista.Append();
        lista.FieldByName("GRUPO")->SetAsInteger(g);
        lista.FieldByName("NOMES")->SetAsString("antigo");
        lista.Post();
    }
    TClientDataSet* p = &lista;
    ASSERT_TRUE(
        dm->PovoaColunaDataset(p, "NOMES", "select NOME from GER_USUARIO where GRUPO = :GRUPO order by NOME", " / "))
        << dm->GetMensagemErro().toStdString();
    lista.First();
    EXPECT_EQ(lista.FieldByName("NOMES")->AsString(), "Ana / Bia");
    lista.Next();
    EXPECT_EQ(lista.FieldByName("NOMES")->AsString(), "");
    // A target column the data set lacks gives false and an error naming it.
    EXPECT_FALSE(dm->PovoaColunaDataset(p, "NADA", "select NOME from GER_USUARIO", ","));
    EXPECT_TRUE(dm->GetMensagemErro().contains("NADA"));
}

// Only statements run while the monitor is on reach the file, as CRLF-separated lines. Repeated
// spaces are collapsed to one, password values are masked, and the trace list is emptied once it
// is written.
TEST_F(ConexaoFixture, MonitorWritesTheTraceWithoutPasswords) {
    dm->HabilitaMonitor(true);
    dm->ExecutaDML("update GER_USUARIO  set SENHA = 'segredo1',  NOME = 'Ana' where USUARIO = 1");
    dm->ExecutaDML("insert into GER_USUARIO (USUARIO, SENHA, NOME) values (3, 'segredo2', 'Cris')");
    dm->HabilitaMonitor(false);
    dm->ExecutaDML("update GER_USUARIO set NOME = 'depois' where USUARIO = 3");
    QFile f(pasta.filePath("monitor.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QStringList linhas = QString::fromUtf8(f.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 2);
    EXPECT_TRUE(linhas[0].endsWith(" -  update GER_USUARIO set SENHA = '***', NOME = 'Ana' where USUARIO = 1"))
        << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].endsWith(" -  insert into GER_USUARIO (USUARIO, SENHA, NOME) values (3, '***', 'Cris')"))
        << linhas[1].toStdString();
    EXPECT_TRUE(dm->SQLMonitor1->TraceList.isEmpty());
}

// With the clock fixed, lines starting with a driver prefix are dropped from the trace. Any other
// line is kept, with repeated spaces collapsed and the time "05/03/2024 09:08:07 -  " put in
// front. tamanho counts the trace as it grows after each call.
TEST(RastroMonitor, DriverLinesGoAndOthersGetTheTime) {
    rtl::ScopedClock relogio(QDateTime(QDate(2024, 3, 5), QTime(9, 8, 7)));
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("monitor.txt");
    QStringList trace;
    struct {
        const char* linha;
        int tamanho;
        const char* ultima;
    } casos[] = {
        {"INTERBASE - attach", 0, ""},
        {"OCI - OCIStmtExecute", 0, ""},
        {"OLEDB - x", 0, ""},
        {"DB2 - y", 0, ""},
        {"  select   A  from  B  ", 1, "05/03/2024 09:08:07 -  select A from B"},
        {"Password=abc", 2, "05/03/2024 09:08:07 -  Password='***'"},
    };
    for (const auto& c : casos) {
        trace << c.linha;
        RegistraLinhaMonitor(trace, arquivo);
        ASSERT_EQ(trace.size(), c.tamanho) << c.linha;
        if (c.tamanho) {
            EXPECT_EQ(trace.last(), c.ultima);
        }
    }
}

// The memory reader and the trimmer are replaced by lambdas so the timer handler can be driven
// directly. 119999 and 120000 KB trigger no trim, and 120001 trims once. Afterwards the timer
// stays active with an interval of 150000.
TEST_F(ConexaoFixture, MemoryIsTrimmedOnlyAboveTheLimit) {
    int trims = 0;
    qint64 usada = 0;
    dm->MemoriaUsada = [&] { return usada; };
    dm->LiberaMemoria = [&] { ++trims; };
    for (qint64 kb : {119999, 120000}) {
        usada = kb;
        dm->tmrMemoriaTimer();
    }
    EXPECT_EQ(trims, 0);
    usada = 120001;
    dm->tmrMemoriaTimer();
    EXPECT_EQ(trims, 1);
    EXPECT_EQ(dm->tmrMemoria->interval(), 150000);
    EXPECT_TRUE(dm->tmrMemoria->isActive());
}
