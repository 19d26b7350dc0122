// The general client module: start-up, connection check, pairing, links, standard handlers, error reports.
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>

#include "connection/conexao_server_client.h"
#include "data/general/dm_geral.h"
#include "data/general/frm_msg_erro.h"
#include "data/general/message_callback.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/general/fixture.h"
#include "tests/support/fecha_modal.h"

using namespace dal;

namespace {

// Accepts every error dialog that opens, keeping what each showed ("form|date|message").
// Closes each error dialog as it shows, keeping "title|screen|message".
class FechaDialogos {
public:
    // One "title|form|message" entry per error dialog, in the order the dialogs appeared.
    QStringList vistos;

private:
    // The callback joins the window title, the form label and the log text with '|'.
    testsupport::FechaModal<TfrmMsgErro> fecha_{[this](TfrmMsgErro* f) {
        vistos << f->windowTitle() + "|" + f->labFormulario->text() + "|" + f->memoLog->toPlainText();
    }};
};

}  // namespace

class Geral : public GeralFixture {
protected:
    // The library-version variable set by a test is removed, so it cannot refuse the start in
    // later tests.
    void TearDown() override {
        qunsetenv("ZQGERAL01_VERSOES");
        GeralFixture::TearDown();
    }
    // The connection module made again for the session as it is now.
    void NovaConexao() {
        // The connection is rebuilt from the session, so database kind, driver and path changed on
        // aplicacao beforehand are the ones it starts with.
        conexao = std::make_unique<cnx::TdmConexao>(nullptr, sessao.get());
        conexao->PastaPrograma = pasta.path();
    }
};

TEST_F(Geral, StartUpReachesConexaoOKOnEmbeddedFirebird) {
    // Set to "DATASNAP" beforehand, so the expected empty value shows that the start cleared it.
    cnx::TecnologiaPadrao = "DATASNAP";
    TdmGeral geral(nullptr, conexao.get());
    EXPECT_EQ(dmGeral, &geral);
    EXPECT_FALSE(geral.bPbEncerraAplicacao);
    ASSERT_TRUE(geral.ConexaoOK());
    EXPECT_EQ(aplicacao->DriverBanco(), "dbexpida40.dll");
    EXPECT_EQ(cnx::TecnologiaPadrao, "");
    EXPECT_EQ(cnx::BancoDadosPadrao, "INTERBASE");
    EXPECT_TRUE(geral.cdsDBVersao->Active());
    EXPECT_NE(ZuboUtils::cbMensagemUtils, nullptr);
    EXPECT_NE(udmGeral::cbMensagemGeral, nullptr);
    EXPECT_TRUE(dialogs->shown().empty());
    // Every client data set found its provider, but the permission cache's own.
    for (const auto& d : TdmGeral::ClientDataSets()) {
        auto* ds = geral.FindComponentAs<TClientDataSet>(d.Name);
        ASSERT_NE(ds, nullptr) << d.Name.toStdString();
        EXPECT_EQ(ds->Provider() == nullptr, d.Name == "cdsPermissaoMenuB") << d.Name.toStdString();
    }
    // Dates cross as text and come back as dates.
    EXPECT_NEAR(geral.DataHoraBD(true, false), rtl::Now(), 5 / 86400.0);
}

TEST_F(Geral, ConexaoOKByDatabaseKind) {
    struct Caso {
        const char* banco;
        const char* versaoServidor;  // answer to the product-version query (null: not asked)
        bool resultado;
        const char* driver;
        int versaoSQLServer;
        const char* tecnologia;
    } casos[] = {
        {"DB2", nullptr, true, "configurado", 11, ""},
        {"SQLSERVER", "15.0.2000.5", true, "dbexpsda40.dll", 15, ""},
        {"SQLSERVER", "16", true, "dbexpsda40.dll", 11, ""},
        // A version that does not read: the check starts over with the older driver and leaves the rest.
        {"SQLSERVER", "abc.1", true, "dbxmss30.dll", 11, "DATASNAP"},
    };
    // DB2 keeps the configured driver and version 11 without asking. "15.0.2000.5" gives version
    // 15, while a bare "16" leaves 11. "abc.1" falls back to dbxmss30.dll and keeps DATASNAP.
    for (const Caso& c : casos) {
        aplicacao->SetBancoDados(c.banco);
        aplicacao->SetDriverBanco("configurado");
        aplicacao->SetVersaoSQLServer(11);
        cnx::TecnologiaPadrao = "DATASNAP";
        NovaConexao();
        // Statements are recorded so the test can tell whether the version query was sent.
        conexao->SQLConnection->SetRecording(true);
        // The canned answer is given only to cases that expect the query.
        if (c.versaoServidor) conexao->SQLConnection->AddCannedResult("SERVERPROPERTY", {{"VERSAO"}, {{c.versaoServidor}}});
        TdmGeral geral(nullptr, conexao.get());
        EXPECT_EQ(geral.ConexaoOK(), c.resultado) << c.banco;
        EXPECT_EQ(aplicacao->DriverBanco(), c.driver) << c.banco << c.versaoServidor;
        EXPECT_EQ(aplicacao->VersaoSQLServer(), c.versaoSQLServer) << c.banco;
        EXPECT_EQ(cnx::TecnologiaPadrao, c.tecnologia) << c.banco;
        EXPECT_EQ(cnx::BancoDadosPadrao, c.banco);
        bool perguntou = false;
        for (const auto& s : conexao->SQLConnection->RecordedStatements()) perguntou |= s.Text.contains("SERVERPROPERTY");
        EXPECT_EQ(perguntou, c.versaoServidor != nullptr) << c.banco;
    }
    EXPECT_TRUE(dialogs->shown().empty());
}

TEST_F(Geral, NoConnectionGivesError2004UnlessSilenced) {
    aplicacao->SetDataBase(pasta.filePath("nao_existe.fdb"));
    // The log of the current folder keeps the reason the database gave, each time.
    const QString anterior = QDir::currentPath();
    QDir::setCurrent(pasta.path());
    // Silenced or not, the connection fails with the same driver. Only the dialog depends on the
    // flag.
    for (bool silencio : {false, true}) {
        dialogs->clear();
        NovaConexao();
        TdmGeral geral(nullptr, conexao.get());
        geral.bPbNaoMostraTela = silencio;
        EXPECT_FALSE(geral.ConexaoOK());
        EXPECT_EQ(aplicacao->DriverBanco(), "dbxint30.dll");
        if (silencio) {
            EXPECT_TRUE(dialogs->shown().empty());
        } else {
            ASSERT_EQ(dialogs->shown().size(), 1u);
            EXPECT_EQ(dialogs->shown()[0].text,
                      "[Erro 2004] Não consegui conectar com o banco de dados.\r\nBanco de dados [" +
                          pasta.filePath("nao_existe.fdb") +
                          "]: o arquivo do banco de dados não pôde ser aberto (não existe, sem permissão ou em uso "
                          "por outro programa).");
            EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
            EXPECT_EQ(dialogs->shown()[0].caption, "Erro");
        }
    }
    QFile log(pasta.filePath("logbrisar.txt"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // One line per failed attempt, so two are expected.
    const QStringList linhas = QString::fromUtf8(log.readAll()).split('\n', Qt::SkipEmptyParts);
    QDir::setCurrent(anterior);
    ASSERT_EQ(linhas.size(), 2);
    for (const QString& l : linhas) {
        // The dialog's "\r\n" before "Banco de dados" becomes a space in the log line, and the
        // line also holds the cause.
        EXPECT_TRUE(l.contains("] : [Erro 2004] Não consegui conectar com o banco de dados. Banco de dados [")) << l.toStdString();
        EXPECT_TRUE(l.contains(" Causa: ")) << l.toStdString();
        EXPECT_TRUE(l.contains("nao_existe.fdb")) << l.toStdString();
    }
}

TEST_F(Geral, LibraryRefusalOrAbsenceStopsTheStart) {
    // A required library version that the library does not match, so the start refuses it.
    qputenv("ZQGERAL01_VERSOES", "9.99");
    {
        TdmGeral geral(nullptr, conexao.get());
        EXPECT_TRUE(geral.bPbEncerraAplicacao);
        ASSERT_EQ(dialogs->shown().size(), 1u);
        EXPECT_EQ(dialogs->shown()[0].text, "Versão da DLL ZqGeral01.dll 3.03.0001 incompatível com banco versão 3.03U01");
        EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
        EXPECT_EQ(geral.iPvUsuarioMenu, -1);  // the remaining steps still ran
    }
    qunsetenv("ZQGERAL01_VERSOES");
    QTemporaryDir vazia;
    SetModuleLibraryFolder(vazia.path());
    // With an empty library folder the constructor throws, and no module stays registered.
    EXPECT_THROW(TdmGeral(nullptr, conexao.get()), os::ELibraryError);
    EXPECT_EQ(dmGeral, nullptr);
}

TEST_F(Geral, DealersFollowTheCurrentCompany) {
    // Companies 1, 2 and 3 hold 2, 1 and 0 dealers, the counts expected while walking the
    // companies.
    Executa({"delete from GER_REVENDA", "delete from GER_EMPRESA", "insert into GER_EMPRESA (EMPRESA) values (1)",
             "insert into GER_EMPRESA (EMPRESA) values (2)", "insert into GER_EMPRESA (EMPRESA) values (3)",
             "insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)", "insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 2)",
             "insert into GER_REVENDA (EMPRESA, REVENDA) values (2, 1)"});
    TdmGeral geral(nullptr, conexao.get());
    ASSERT_TRUE(geral.ConexaoOK());
    // Opened by a screen first: the company opens too, and the dealers are the first company's.
    geral.cdsRevenda->Open();
    EXPECT_TRUE(geral.cdsEmpresa->Active());
    EXPECT_EQ(geral.cdsRevenda->RecordCount(), 2);
    EXPECT_EQ(geral.cdsRevenda->FieldByName("CNPJ")->EditMask, "99\\.999\\.999\\.0000\\-00;0;_");
    const int esperado[] = {2, 1, 0};
    geral.cdsEmpresa->First();
    // The dealer set stays open and follows the current company as it moves.
    for (int n : esperado) {
        EXPECT_TRUE(geral.cdsRevenda->Active());
        EXPECT_EQ(geral.cdsRevenda->RecordCount(), n) << geral.cdsEmpresa->FieldByName("EMPRESA")->AsInteger();
        geral.cdsEmpresa->Next();
    }
}

TEST_F(Geral, PostsAndDeletesApplyAtOnce) {
    Executa({"delete from GER_GRUPO_MENU", "delete from GER_GRUPO", "insert into GER_GRUPO (GRUPO, DES_GRUPO) values (1, 'Um')"});
    TdmGeral geral(nullptr, conexao.get());
    ASSERT_TRUE(geral.ConexaoOK());
    TClientDataSet* g = geral.cdsGrupo;
    g->Open();
    g->Append();
    g->FieldByName("GRUPO")->SetAsInteger(2);
    g->FieldByName("DES_GRUPO")->SetAsString("Dois");
    // Posting applies at once: the row is in the table and no change is left pending.
    g->Post();
    EXPECT_EQ(Valor("select DES_GRUPO from GER_GRUPO where GRUPO = 2"), "Dois");
    EXPECT_EQ(g->ChangeCount(), 0);

    // A refused post: the update-error dialog, then the record is in edit state again.
    g->Append();
    // GRUPO 1 already exists, so the post is refused and the update-error dialog shows.
    g->FieldByName("GRUPO")->SetAsInteger(1);
    g->Post();
    EXPECT_EQ(g->State(), dsEdit);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].kind, ui::ScriptedDialogs::Kind::Reconcile);
    g->Cancel();
    EXPECT_EQ(g->ChangeCount(), 0);

    // A refused delete (the row went meanwhile) is undone.
    ASSERT_TRUE(g->Locate("GRUPO", 2));
    Executa({"delete from GER_GRUPO where GRUPO = 2"});
    // The row was removed behind the data set's back. The delete is refused and the record stays.
    g->Delete();
    EXPECT_TRUE(g->Locate("GRUPO", 2));
    EXPECT_EQ(g->ChangeCount(), 0);

    // A new group menu takes the current group.
    ASSERT_TRUE(g->Locate("GRUPO", 1));
    geral.cdsGrupoMenu->Append();
    // The new menu row takes GRUPO from the current group.
    EXPECT_EQ(geral.cdsGrupoMenu->FieldByName("GRUPO")->AsInteger(), 1);
    geral.cdsGrupoMenu->Cancel();
}

// Every report is shown once and logged as it was sent, two within one timer interval included.
TEST_F(Geral, ErrorReportsAreShownAndLoggedOneByOne) {
    Executa({"delete from GER_LOG_ERRO"});
    TdmGeral geral(nullptr, conexao.get());
    ASSERT_TRUE(geral.ConexaoOK());
    // Quotes, a backslash and CRLF must be stored unchanged in the SQL column.
    const QString sql = "select 'a' from T where C = 'c:\\pasta'\r\nand D = \"x\"";
    // The arguments are form, message, SQL, exception text, user 5, company 1 and dealer 2. Both
    // reports are queued and the timer started.
    geral.dmGeralServer->MensagemErro("frmUm", "Primeira \"falha\"", sql, "erro 1", 5, 1, 2, "", udmGeral::cbMensagemGeral);
    geral.dmGeralServer->MensagemErro("frmDois", "Segunda", "", QString(5000, 'e'), 6, 1, 2, "", udmGeral::cbMensagemGeral);
    EXPECT_EQ(geral.RelatoriosPendentes(), 2);
    EXPECT_TRUE(geral.tmrMensagemErro->isActive());
    EXPECT_EQ(geral.sPtForm, "frmDois");  // the last report received

    // A report that does not read goes back to the sender and is not queued.
    EXPECT_THROW(udmGeral::cbMensagemGeral->Execute(TJSONValue::parse(R"({"PForm":"x","PUsuario":"cinco"})")),
                 rtl::EConvertError);
    EXPECT_EQ(geral.RelatoriosPendentes(), 2);

    // Created before the timer handler runs, so each error dialog it shows is closed.
    FechaDialogos fecha;
    // Called directly, the handler shows the queued reports in send order, writes one row each,
    // stops the timer and empties the queue.
    geral.tmrMensagemErroTimer();
    EXPECT_FALSE(geral.tmrMensagemErro->isActive());
    EXPECT_EQ(fecha.vistos, QStringList({"Aviso de Erro|frmUm|Primeira \"falha\"", "Aviso de Erro|frmDois|Segunda"}));
    EXPECT_EQ(Valor("select count(*) from GER_LOG_ERRO"), "2");
    EXPECT_EQ(Valor("select SQL from GER_LOG_ERRO where FORMULARIO = 'frmUm'"), sql);
    EXPECT_EQ(Valor("select MENSAGEM || '|' || EMESSAGE || '|' || USUARIO || '|' || EMPRESA || '|' || REVENDA from GER_LOG_ERRO where FORMULARIO = 'frmUm'"),
              "Primeira \"falha\"|erro 1|5|1|2");
    // An empty SQL and an exception text longer than its column still make a row.
    EXPECT_EQ(Valor("select coalesce(SQL, '') || '|' || char_length(EMESSAGE) from GER_LOG_ERRO where FORMULARIO = 'frmDois'"), "|4000");
    EXPECT_EQ(geral.RelatoriosPendentes(), 0);
}

TEST_F(Geral, NumberingFailureIsToldThroughTheGeneralSink) {
    TdmGeral geral(nullptr, conexao.get());
    ASSERT_TRUE(geral.ConexaoOK());
    // A 70-character table name makes the number search fail with -1 and an error dialog.
    EXPECT_EQ(geral.BuscaProximoNumero(1, 1, QString(70, 'T'), "CONTATO", 1), -1);
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Error);
    EXPECT_TRUE(dialogs->shown()[0].text.startsWith("Não foi possível buscar o próximo número"));
}

TEST_F(Geral, CampaignNumberIsKeptForTheScreens) {
    TdmGeral geral(nullptr, conexao.get());
    QString tipo = "x";
    // With no campaign set the number is 0, and the type passed in ("x") is cleared.
    EXPECT_EQ(geral.BuscaNroCampanha(tipo), 0);
    EXPECT_EQ(tipo, "");
    geral.SetaNroCampanha(12, "S");
    EXPECT_EQ(geral.BuscaNroCampanha(tipo), 12);
    EXPECT_EQ(tipo, "S");
    EXPECT_TRUE(geral.UtilizaNovaRefCTCFOP());
}
