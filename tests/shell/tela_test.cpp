// The main window's start-up road: the command line, the creation steps, the show steps, the update check and
// the unattended run of a scheduled process.
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <functional>

#include "components/busca_dir_exp.h"
#include "components/date_picker.h"
#include "data/finance/dm_integracao_financeira_server.h"
#include "platform/rtl/exceptions.h"
#include "platform/ui/dialog_service.h"
#include "shell/frm_segmentos.h"
#include "tests/components/db_grid_fixture.h"
#include "tests/shell/startup_fixture.h"

namespace {

TEST(LinhaComando, KeysInCapitalsValuesUpToASecondEquals) {
    // The cases show the reading: values are upper-cased and trimmed ("bob" becomes "BOB");
    // "/EMP=1=2" keeps "1"; a repeated key keeps its last value ("/MEN=982000"); "/proc=10" sets
    // the process; "/PRO" with no equals sign is kept whole; loose words and "/USUARIO=x" set
    // nothing.
    const struct {
        QStringList parametros;
        const char *usuario, *senha, *empresa, *revenda, *menu, *processo;
        bool agendada;
    } casos[] = {
        {{"/usu=ana", "/sen=x1"}, "ANA", "X1", "", "", "", "", false},
        {{" /USU=bob ", "/EMP=1=2", "/REV=3"}, "BOB", "", "1", "3", "", "", false},
        {{"/PRO=7"}, "", "", "", "", "", "7", false},
        {{"/MEN=16000", "/MEN=982000", "/PRO=9", "/proc=10"}, "", "", "", "", "982000", "10", true},
        {{"/MEN=1", "/PRO"}, "", "", "", "", "1", "/PRO", true},
        {{"ana", "segredo", "/USUARIO=x"}, "", "", "", "", "", "", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.parametros.join(' ').toStdString());
        // A scheduled run is reported in the cases that set both a menu and a process; "/PRO=7"
        // alone is not one.
        const TLinhaComando l = TLinhaComando::Le(c.parametros);
        EXPECT_EQ(l.Usuario, c.usuario);
        EXPECT_EQ(l.Senha, c.senha);
        EXPECT_EQ(l.Empresa, c.empresa);
        EXPECT_EQ(l.Revenda, c.revenda);
        EXPECT_EQ(l.Menu, c.menu);
        EXPECT_EQ(l.Processo, c.processo);
        EXPECT_EQ(l.ExecucaoAgendada(), c.agendada);
    }
    QString usuario, senha;
    // Two loose words give the user and the password. A single word fails, and so does a pair
    // whose second item is a switch.
    EXPECT_TRUE(ParametrosSoltos({"ana", "segredo"}, usuario, senha));
    EXPECT_EQ(usuario + "/" + senha, "ana/segredo");
    EXPECT_FALSE(ParametrosSoltos({"ana"}, usuario, senha));
    EXPECT_FALSE(ParametrosSoltos({"ana", "/SEN=x"}, usuario, senha));
}

// Width 800 picks the 800 picture; 801 to 1024 picks the 1024 one; 1025 picks the 1280 one.
TEST(TelaFundo, PictureByScreenWidth) {
    EXPECT_EQ(TfrmTela::ArquivoFundo(800), "Fundo800.bmp");
    EXPECT_EQ(TfrmTela::ArquivoFundo(801), "Fundo1024.bmp");
    EXPECT_EQ(TfrmTela::ArquivoFundo(1024), "Fundo1024.bmp");
    EXPECT_EQ(TfrmTela::ArquivoFundo(1025), "Fundo1280.bmp");
}

// --- the creation steps on real set-up files ------------------------------------------------------------------

class Criacao : public ::testing::Test {
protected:
    // Writes real set-up files into a temporary folder: brisar.ini points at the folder, and
    // conexao.dat names the database type, the test database path and an update folder that holds
    // the scrambled password and the memory file.
    void SetUp() override {
        // Set to an empty path both here and in TearDown, so each test starts and ends with the
        // same setting.
        SetModuleLibraryFolder(QString());
        QDir raiz(pasta.path());
        raiz.mkdir("atualizacao");
        Escreve("brisar.ini", pasta.path() + "\n");
        Escreve("conexao.dat", QString("[BANCODADOS]=INTERBASE\n[DATABASE]=%1\n[DIRATUALIZACAO]=%2/atualizacao/\n")
                                   .arg(db.path(), pasta.path()));
        Escreve("atualizacao/senhabd.dat", EmbaralhaTexto("masterkey"));
        Escreve("atualizacao/memoria.txt", "[MEMORIA]=85\n");
    }
    void TearDown() override { SetModuleLibraryFolder(QString()); }
    // Writes UTF-8 text to a path relative to the temporary folder; if opening fails, the ASSERT
    // leaves only this helper, and the test goes on.
    void Escreve(const QString& nome, const QString& texto) {
        QFile f(QDir(pasta.path()).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
    }
    // Only builds the window; FormCreate is left for the test to call.
    std::unique_ptr<TfrmTela> Tela(const QStringList& parametros) {
        auto t = std::make_unique<TfrmTela>();
        t->ArquivoPrograma = QDir(pasta.path()).filePath("pelmar");
        t->Parametros = parametros;
        return t;
    }
    // Removed with its contents when the fixture is destroyed.
    QTemporaryDir pasta;
    testsupport::TestDatabase db;
    // Records the dialogs shown instead of showing them, so the tests can check their texts.
    ui::ScriptedDialogsGuard dialogs;
};

// The first window lives in a block, so its destruction can be checked through the global module
// pointers afterwards.
TEST_F(Criacao, BuildsEveryModuleAndConnects) {
    {
        auto tela = Tela({"/PRO=7"});
        // On failure, the collected dialog texts are printed to show why start-up stopped.
        ASSERT_TRUE(tela->FormCreate()) << dialogs->texts().join('|').toStdString();
        ASSERT_NE(Aplicacao, nullptr);
        EXPECT_EQ(Aplicacao->dmConexao, dmConexao);
        EXPECT_NE(dmGeral, nullptr);
        EXPECT_NE(dmFuncoesGerais, nullptr);
        ASSERT_NE(dmIntegracaoFinanceiraServer, nullptr);
        EXPECT_EQ(dmIntegracaoFinanceiraServer->Conexao(), dmConexao->SQLConnection);
        EXPECT_NE(dmGeralBD, nullptr);
        EXPECT_TRUE(dmConexao->SQLConnection->Connected());
        // "/PRO=7" reaches both the window and the session object.
        EXPECT_EQ(tela->ProcessoLoginAutomatico, "7");
        EXPECT_EQ(Aplicacao->ProcessoLoginAutomatico(), "7");
        // "/PRO" alone is no scheduled run: the workstation keeps its own address.
        EXPECT_NE(Aplicacao->IP(), "999.999.999.999");
        EXPECT_FALSE(Aplicacao->IP().isEmpty());
        EXPECT_EQ(rtl::FormatSettings().ShortTimeFormat, "hh:nn:ss");
        // The wizard fills the client area, under the MDI children.
        ASSERT_NE(tela->JvWizard1, nullptr);
        EXPECT_EQ(tela->JvWizard1->parentWidget(), tela->mdiArea->viewport());
        // The general module's text export asks for its file through the export file box.
        ASSERT_TRUE(TdmGeral::EscolheArquivoExportacao);
        QString arquivo;
        // When the export box opens, this fills in the file name and presses OK.
        gridtest::AoAbrir<TfrmBuscaDiretorioExportacao> caixa([](TfrmBuscaDiretorioExportacao* c) {
            c->edtArquivo->setText("/tmp/relatorio.txt");
            c->btnOK->click();
        });
        EXPECT_TRUE(TdmGeral::EscolheArquivoExportacao(arquivo));
        EXPECT_EQ(arquivo, "/tmp/relatorio.txt");
        // No message dialog came up during creation or export.
        EXPECT_TRUE(dialogs->shown().empty());
    }
    // The window ended the modules and the session object it made.
    EXPECT_EQ(Aplicacao, nullptr);
    EXPECT_EQ(dmGeral, nullptr);
    EXPECT_EQ(dmConexao, nullptr);
    EXPECT_EQ(dmGeralBD, nullptr);
    EXPECT_EQ(dmIntegracaoFinanceiraServer, nullptr);

    // A menu together with a process counts as a scheduled run, so the session takes the fixed
    // address instead of the workstation's.
    auto agendada = Tela({"/MEN=982000", "/PRO=1"});
    ASSERT_TRUE(agendada->FormCreate());
    EXPECT_EQ(Aplicacao->IP(), "999.999.999.999");
}

// Without conexao.dat, creation returns false, the first message names the file, and the general
// module is never made.
TEST_F(Criacao, MissingConnectionFileEndsTheStartUp) {
    QFile::remove(QDir(pasta.path()).filePath("conexao.dat"));
    auto tela = Tela({});
    EXPECT_FALSE(tela->FormCreate());
    ASSERT_FALSE(dialogs->shown().empty());
    EXPECT_TRUE(dialogs->texts().first().contains("conexao.dat")) << dialogs->texts().join('|').toStdString();
    EXPECT_EQ(dmGeral, nullptr);
}

// --- with the modules of the fixture ----------------------------------------------------------------------------

class Tela : public StartupFixture {
protected:
    // Path of a file inside the update folder of the temporary tree.
    QString Atualizacao(const QString& nome) const { return QDir(pasta.path()).filePath("atualizacao/" + nome); }
    // Sets the modification time after writing and flushing, so no buffered write made later by
    // close can move it; permissions are set last, once the file is closed.
    void Arquivo(const QString& caminho, const QString& texto, QFileDevice::Permissions permissoes,
                 const QDateTime& data) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(texto.toUtf8());
        f.flush();
        f.setFileTime(data, QFileDevice::FileModificationTime);
        f.close();
        f.setPermissions(permissoes);
    }
    // Owner may read, write and run; group may read; others get nothing, so in particular no write
    // for others.
    static constexpr QFileDevice::Permissions kDono =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup;
};

TEST_F(Tela, UpdateCheck) {
    const QDateTime agora = QDateTime::currentDateTime();
    const QString argumentos = QDir(pasta.path()).filePath("argumentos.txt");
    // The running program is dated two days back, and each later step compares the update file's
    // date against that.
    Arquivo(tela->ArquivoPrograma, "programa", kDono, agora.addDays(-2));

    // Same date as the running program: nothing happens.
    Arquivo(Atualizacao("pelmar"), "novo", kDono, agora.addDays(-2));
    EXPECT_FALSE(tela->VerificaAtualizacao());
    EXPECT_TRUE(dialogs->shown().empty());

    // Newer, but without the updater beside the program.
    Arquivo(Atualizacao("pelmar"), "novo", kDono, agora);
    EXPECT_FALSE(tela->VerificaAtualizacao());
    // The message names BrisarUpd.exe, while the updater file created below beside the program is
    // ZuboUpd.
    EXPECT_EQ(dialogs->texts(), QStringList("[Erro 2099] Não foi possível realizar a atualização do BRISAR.\r\nArquivo "
                                            "BrisarUpd.exe não encontrado."));

    // A file any user may write is not run.
    dialogs->clear();
    // The script writes its arguments one per line to a temporary file and renames it, so the file
    // appears only when it is complete.
    Arquivo(QDir(pasta.path()).filePath("ZuboUpd"),
            QString("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1.tmp' && mv '%1.tmp' '%1'\n").arg(argumentos), kDono, agora);
    // Apart from its extra write-for-others bit, the update file is the same as in the other
    // steps, and it is refused with one message.
    Arquivo(Atualizacao("pelmar"), "novo", kDono | QFileDevice::WriteOther, agora);
    EXPECT_FALSE(tela->VerificaAtualizacao());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_TRUE(dialogs->texts()[0].startsWith("Atualização recusada")) << dialogs->texts()[0].toStdString();

    // The updater gets the new file, the running program and its name; the login driver ends the program.
    dialogs->clear();
    // The permissions go back to the owner-only set, so this time the update is accepted.
    Arquivo(Atualizacao("pelmar"), "novo", kDono, agora);
    // The login reports false and ends the program with exit code 0, and no user is logged in.
    EXPECT_FALSE(tela->EfetuaLogin("ANA", "SEGREDO1", {}, {}));
    EXPECT_TRUE(tela->Encerrado);
    EXPECT_EQ(tela->CodigoSaida, 0);
    // The updater runs on its own, so the test waits up to five seconds for its output.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(argumentos); }, 5000));
    QFile f(argumentos);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts),
              QStringList({Atualizacao("pelmar"), tela->ArquivoPrograma, "pelmar"}));
    EXPECT_TRUE(dialogs->shown().empty());
    EXPECT_TRUE(aplicacao->LoginUsuario().isEmpty());

    // Without the update folder the user is told, and start-up goes on.
    aplicacao->SetDirAtualizacao(QDir(pasta.path()).filePath("nao_existe/"));
    EXPECT_FALSE(tela->VerificaAtualizacao());
    ASSERT_EQ(dialogs->shown().size(), 1u);
    EXPECT_EQ(dialogs->texts()[0], "Não foi possível localizar o diretório configurado para verificar se há nova "
                                   "versão do BRISAR.\r\nConfigure-o para poder utilizar o sistema.");
    EXPECT_EQ(dialogs->shown()[0].type, ui::MsgType::Confirmation);
    EXPECT_EQ(dialogs->shown()[0].buttons, ui::mbOK);
}

// The show steps take the user and menu from the command line, log the menu access, and then
// report menu 1 as an invalid function.
TEST_F(Tela, ShowStepsRunTheCommandLineMenuFunction) {
    tela->Parametros = {"/usu=ana", "/sen=segredo1", "/MEN=1"};
    tela->FormShow();
    EXPECT_FALSE(tela->Encerrado);
    EXPECT_EQ(aplicacao->LoginUsuario(), "ANA");
    EXPECT_EQ(aplicacao->MenuLoginAutomatico(), "1");
    EXPECT_TRUE(aplicacao->ELoginAutomatico());
    EXPECT_EQ(tela->windowTitle(), QGuiApplication::applicationDisplayName());
    EXPECT_EQ(Inteiro("select count(*) from GER_LOG_ACESSO_MENU where MENU = 1"), 1);
    EXPECT_EQ(dialogs->texts(), QStringList("Função Inválida. Opção: 1"));

    // A menu code that is no number is reported; the program stays open.
    dialogs->clear();
    // A menu that is not a number shows the conversion message, and the window stays open.
    tela->Parametros = {"/USU=ANA", "/SEN=SEGREDO1", "/MEN=abc"};
    tela->FormShow();
    EXPECT_EQ(dialogs->texts(), QStringList("'abc' is not a valid integer value"));
    EXPECT_FALSE(tela->Encerrado);
}

// Without its form the run did nothing: it says so and ends as failed, its period untouched.
TEST_F(Tela, ScheduledRunWithoutItsFormTouchesNothingAndFails) {
    // The schedule points at frmNada, a form that no open window has.
    Sql("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, ULTIMA_GERACAO) values "
        "(1, 7, 'frmNada', 'pnlFiltro', 'btnGerar', '2024-05-31 10:00:00')");
    tela->ProcessoLoginAutomatico = "7";
    // The menu access is logged and the invalid-function message comes first; the failure message
    // then names the form, the exit code becomes 1, and the last generation stays on 2024-05-31.
    tela->ExecutaProcessoAgendado("1");
    EXPECT_EQ(Inteiro("select count(*) from GER_LOG_ACESSO_MENU where MENU = 1"), 1);
    EXPECT_EQ(dialogs->texts(), QStringList({"Função Inválida. Opção: 1",
                                             "Processo agendado não concluído. Menu [1] Contador [7]: formulário "
                                             "[frmNada] não encontrado."}));
    EXPECT_EQ(tela->CodigoSaida, 1);
    EXPECT_EQ(Texto("select cast(cast(ULTIMA_GERACAO as date) as varchar(10)) from GER_AGENDAMENTO where CONTADOR = 7"),
              "2024-05-31");

    // No such schedule: told, and the run ends as failed.
    dialogs->clear();
    // There is no schedule with counter 8.
    tela->ProcessoLoginAutomatico = "8";
    tela->ExecutaProcessoAgendado("1");
    EXPECT_EQ(dialogs->texts(), QStringList("Processo agendado não encontrado. Menu [1] Contador [8]."));
    EXPECT_EQ(tela->CodigoSaida, 1);

    // Values that are no numbers stop before anything runs.
    tela->ProcessoLoginAutomatico = "x";
    EXPECT_THROW(tela->ExecutaProcessoAgendado("1"), rtl::EConvertError);
    EXPECT_EQ(Inteiro("select count(*) from GER_LOG_ACESSO_MENU"), 1);
}

// Builds frmRelatorio with the filter panel, a start date and a button that counts its clicks,
// matching the names in the schedule row.
TEST_F(Tela, ScheduledRunRestoresMovesAndSavesTheFilterThenClicks) {
    QWidget relatorio;
    relatorio.setObjectName("frmRelatorio");
    auto* painel = new QWidget(&relatorio);
    painel->setObjectName("pnlFiltro");
    auto* inicio = new TDatePicker(painel);
    inicio->setObjectName("dtpInicial");
    auto* gerar = new QPushButton("Gerar", &relatorio);
    gerar->setObjectName("btnGerar");
    int cliques = 0;
    QObject::connect(gerar, &QPushButton::clicked, [&] { ++cliques; });
    relatorio.show();

    // Half a day past midnight, ten days back; the start date saved as 01/05/2024 comes back as
    // 11/05/2024, ten days later.
    const rtl::TDateTime ultima = rtl::Date() - 10;
    Sql(QString("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, PERIODO, DIRETORIO, "
                "EMAIL_DESTINO, CONFIGURACAO, ULTIMA_GERACAO) values (982000, 7, 'frmRelatorio', 'pnlFiltro', "
                "'btnGerar', 'AU', '/srv/relatorios', 'gerencia@example.com', 'dtpInicial||01/05/2024;;', %1)")
            .arg(DataHoraPSql("INTERBASE", ultima + 0.5)));
    tela->ProcessoLoginAutomatico = "7";
    // The run restores the filter, writes the moved values back to the row, stamps today as the
    // last generation, clicks once, hides the form, and passes on the folder and destination from
    // the row.
    tela->ExecutaProcessoAgendado("982000");

    EXPECT_EQ(Inteiro("select count(*) from GER_LOG_ACESSO_MENU where MENU = 982000"), 1);
    EXPECT_EQ(inicio->Text(), "11/05/2024");
    EXPECT_TRUE(
        Texto("select CONFIGURACAO from GER_AGENDAMENTO where CONTADOR = 7").contains("dtpInicial||11/05/2024"));
    EXPECT_EQ(Texto("select cast(cast(ULTIMA_GERACAO as date) as varchar(10)) from GER_AGENDAMENTO where CONTADOR = 7"),
              rtl::FormatDateTime("yyyy-mm-dd", rtl::Date()));
    EXPECT_EQ(cliques, 1);
    EXPECT_FALSE(relatorio.isVisible());
    EXPECT_EQ(aplicacao->AgendCamin(), "/srv/relatorios");
    EXPECT_EQ(aplicacao->AgendDest(), "gerencia@example.com");
    EXPECT_EQ(dialogs->texts(), QStringList("Processo agendado concluído. Menu [982000] Contador [7]."));
    EXPECT_EQ(tela->CodigoSaida, 0);
}

// A process that fails (it shows an error, raises one, or its button is not there) leaves the last generation
// as it was and ends the run as failed, saying why.
TEST_F(Tela, AFailedScheduledProcessKeepsItsPeriod) {
    // Each case swaps the process run by the button, sets the button name in the row, and expects
    // failure with the last generation untouched.
    QWidget relatorio;
    relatorio.setObjectName("frmRelatorio");
    auto* gerar = new QPushButton("Gerar", &relatorio);
    gerar->setObjectName("btnGerar");
    std::function<void()> processo;
    // The lambda captures processo by reference, so each click runs the function set for the
    // current case.
    QObject::connect(gerar, &QPushButton::clicked, [&] { processo(); });
    relatorio.show();
    Sql("insert into GER_AGENDAMENTO (MENU, CONTADOR, FORMULARIO, PANEL, BOTAO, ULTIMA_GERACAO) values "
        "(1, 7, 'frmRelatorio', 'pnlFiltro', 'btnGerar', '2024-05-31 10:00:00')");
    tela->ProcessoLoginAutomatico = "7";
    const struct {
        const char* nome;
        std::function<void()> processo;
        const char* botao;
        QStringList dialogos;
    } casos[] = {
        {"an error shown",
         [] { ui::Dialogs().messageDlg("Falha na geração", ui::MsgType::Error, ui::mbOK); },
         "btnGerar",
         {"Falha na geração", "Processo agendado não concluído. Menu [1] Contador [7]: Falha na geração"}},
        {"an error raised",
         [] { throw rtl::Exception("Disco cheio"); },
         "btnGerar",
         {"Processo agendado não concluído. Menu [1] Contador [7]: Disco cheio"}},
        {"no such button",
         [] {},
         "btnOutro",
         {"Processo agendado não concluído. Menu [1] Contador [7]: botão [btnOutro] não encontrado"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        Sql(QString("update GER_AGENDAMENTO set BOTAO = '%1'").arg(c.botao));
        processo = c.processo;
        dialogs->clear();
        // Reset to 0, so each case's 1 comes from its own run.
        tela->CodigoSaida = 0;
        // Shown again before each run, so every case starts with the form visible.
        relatorio.show();
        tela->ExecutaProcessoAgendado("1");
        EXPECT_EQ(dialogs->texts().mid(1), c.dialogos); // after the fixed command's own message
        EXPECT_EQ(tela->CodigoSaida, 1);
        // Compared as full text, fraction included, to show the stored time did not change at all.
        EXPECT_EQ(Texto("select cast(ULTIMA_GERACAO as varchar(30)) from GER_AGENDAMENTO where CONTADOR = 7"),
                  "2024-05-31 10:00:00.0000");
    }
}

} // namespace
