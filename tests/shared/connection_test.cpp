// Pelmar's connection and Quindle on a database of a Firebird server, named in conexao.dat as
// localhost/<port>:<path>, with the password of senhabd.dat.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include "tests/shared/fixture.h"
#include "updater/updater_engine.h"

namespace {
// The protocol of the statement's own connection: "TCPv4" through the server, empty when embedded.
const char* const kProtocolo =
    "select trim(MON$REMOTE_PROTOCOL) from MON$ATTACHMENTS where MON$ATTACHMENT_ID = CURRENT_CONNECTION";
} // namespace

using ConnectionTest = SharedServerTest;

// The server creates a database with Empty content; isql counts zero GER_EMPRESA relations in it,
// and "TCPv4" shows isql reached it through the server rather than embedded.
TEST_F(ConnectionTest, ServerCreatesDatabasesOnLoopback) {
    const QString vazio = server().CreateDatabase(QStringLiteral("vazio"), testsupport::TestDatabase::Content::Empty);
    EXPECT_TRUE(QFile::exists(vazio));
    // With "set list on", isql prints each column as its name followed by its value, so the count
    // is matched as N, whitespace, 0.
    const QString saida = server().Isql(vazio, QStringLiteral("set list on; %1;\nselect count(*) N from RDB$RELATIONS "
                                                              "where RDB$RELATION_NAME = 'GER_EMPRESA';\n")
                                                   .arg(QLatin1String(kProtocolo)));
    EXPECT_TRUE(saida.contains(QLatin1String("TCPv4"))) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QRegularExpression(QStringLiteral("N\\s+0")))) << saida.toStdString();
}

// Connected writes a program folder pointing at serverFolder; the application and the connection
// must both report the URL the fixture wrote to conexao.dat.
TEST_F(ConnectionTest, PelmarWorkstationOpensTheServerDatabaseFromItsSetUpFiles) {
    auto estacao = Connected(QStringLiteral("estacao1"));
    ASSERT_TRUE(estacao->conexao->SQLConnection->Connected());
    EXPECT_EQ(estacao->aplicacao.DataBase(), server().Url(database));
    EXPECT_EQ(estacao->conexao->SQLConnection->ParamValue(QStringLiteral("DataBase")), server().Url(database));
    EXPECT_EQ(estacao->conexao->ExecutaSQLString(QLatin1String(kProtocolo)), QStringLiteral("TCPv4"));
    EXPECT_EQ(estacao->conexao->ExecutaSQLString(QStringLiteral("select VERSAO from GER_DBVERSAO")),
              QStringLiteral("3.03U01"));
    EXPECT_TRUE(estacao->aplicacao.VersaoBDValida());
    // A clean connect shows no dialog; on failure the joined texts tell why.
    EXPECT_TRUE(dialogs->shown().empty()) << dialogs->texts().join(" | ").toStdString();
}

// A wrong password in senhabd.dat: the connection check's message names the password file, and the password is
// shown nowhere.
TEST_F(ConnectionTest, WrongPasswordEndsInTheConnectionMessage) {
    // Overwrites the server folder SetUp wrote, before the workstation folder is written, so this
    // workstation reads the wrong password.
    shared::WriteServerFolder(serverFolder, server().Url(database), QStringLiteral("errada99"));
    const QString pasta = QDir(dir.path()).filePath(QStringLiteral("estacao1"));
    shared::WriteProgramFolder(pasta, serverFolder);
    shared::Workstation estacao(pasta);
    EXPECT_FALSE(estacao.Connect());
    // The whole list is compared, so exactly one dialog, carrying the URL and the path of
    // senhabd.dat in the server folder.
    ASSERT_EQ(dialogs->texts(),
              QStringList{QStringLiteral("[Erro 2004] Não consegui conectar com o banco de dados.\r\nBanco de dados "
                                         "[%1]: o servidor recusou a senha lida do arquivo [%2/senhabd.dat].")
                              .arg(server().Url(database), serverFolder)});
    // The stored error message, not just the dialog, must not hold the password.
    EXPECT_FALSE(estacao.conexao->GetMensagemErro().contains(QLatin1String("errada99")));
}

TEST_F(ConnectionTest, QuindleConnectsToTheServerDatabase) {
    // The engine runs in this process, with the current and program folders both set to the
    // temporary directory.
    updater::UpdaterEngine quindle(1);
    quindle.PastaAtual = dir.path();
    quindle.PastaPrograma = dir.path();
    // LeConfiguracao reads BaseDados from the server folder given by /DIR=.
    quindle.LeConfiguracao({QStringLiteral("/DIR=") + serverFolder});
    EXPECT_EQ(quindle.BaseDados, server().Url(database));
    // The test expects Conecta to have filled VersaoBancoAtual as well.
    ASSERT_TRUE(quindle.Conecta()) << dialogs->texts().join(" | ").toStdString();
    EXPECT_EQ(quindle.VersaoBancoAtual, QStringLiteral("3.03U01"));
    const dal::TQueryResult r = quindle.SQLConnection->Query(QLatin1String(kProtocolo), {});
    ASSERT_EQ(r.Rows.Rows.size(), 1);
    EXPECT_EQ(r.Rows.Rows.first().Values.value(0).toString(), QStringLiteral("TCPv4"));
}

// The program itself, unattended, runs its script on the server database.
TEST_F(ConnectionTest, QuindleProgramRunsItsScriptOnTheServer) {
    // Company 1 and dealer 1 with UTILIZA_VEP 'N', which the script run is expected to turn into
    // 'S'.
    Run(QStringLiteral("insert into GER_EMPRESA (EMPRESA) values (1)"));
    Run(QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, UTILIZA_VEP) values (1, 1, 'N')"));
    QProcess quindle;
    quindle.setWorkingDirectory(dir.path());
    quindle.start(testsupport::binDir() + QStringLiteral("/quindle"),
                  {QStringLiteral("/DIR=") + serverFolder, QStringLiteral("/EXE=AUTO")});
    // Two minutes, so a hung program fails here instead of blocking the suite.
    ASSERT_TRUE(quindle.waitForFinished(120000));
    EXPECT_EQ(quindle.exitCode(), 0) << quindle.readAllStandardError().toStdString();
    // Read through a connection of its own, so only what the program committed is seen.
    EXPECT_EQ(Value(QStringLiteral("select UTILIZA_VEP from GER_REVENDA where EMPRESA = 1 and REVENDA = 1")),
              QStringLiteral("S"));
}
