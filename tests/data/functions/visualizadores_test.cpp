// The viewers: the picture parameters, a customer's pictures (every existing extension opened), the
// attachments folder (refusals, creation on Yes) and the browser started with the link as one argument.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/os/default_application.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"

namespace {

// Every test runs with a recording opener and its own picture folder under the fixture's temporary
// folder, so what would be opened can be checked without starting any program.
class Visualizadores : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // The lambda captures this and reports every open as a success, appending the path to
        // abertos.
        os::SetOpener([this](const QString& p) {
            abertos << p;
            return true;
        });
        // The trailing slash lets Arquivo and the expected paths simply append a file name.
        imagens = pasta.path() + QStringLiteral("/imagens/");
        QDir().mkpath(imagens);
    }
    void TearDown() override {
        // Restoring the empty opener keeps later tests from calling a lambda that still points at
        // this destroyed fixture.
        os::SetOpener({});
        FuncoesFixture::TearDown();
    }
    // Inserts dealer 1/1's picture parameters with the client folder set to imagens. QuotedStr
    // keeps each value a single SQL literal. The separator defaults to "_".
    void Parametros(const QString& terminacao, const QString& separador = QStringLiteral("_")) {
        Executa(
            {QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, DIR_IMAGEM_CLIENTE, DIR_IMAGEM_NOTA_FISCAL, "
                            "SEPARADOR_IMAGEM, TERMINACAO_IMAGEM) values (1, 1, %1, '/notas/', %2, %3)")
                 .arg(rtl::QuotedStr(imagens), rtl::QuotedStr(separador), rtl::QuotedStr(terminacao))});
    }
    // Creates an empty file. Only its existence is looked at.
    void Arquivo(const QString& nome) {
        QFile f(imagens + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    QString imagens;
    QStringList abertos;
};

const QString kIncorretos = QString::fromUtf8("Parâmetros de visualização de imagens incorretos.");

} // namespace

TEST_F(Visualizadores, IncompleteParametersAnswerTrueAfterTheNotice) {
    TdmFuncoesGerais& f = Funcoes();
    // No dealer row, then a row without a separator.
    EXPECT_FALSE(f.BuscaParametrosImagem());
    Parametros(QStringLiteral("jpg"), QString());
    EXPECT_TRUE(f.VisualizaImagemCliente(1, 1));
    // The notice appears twice: once from the failed parameter lookup with no row, and once when
    // the row without a separator is refused. The call still answers true.
    EXPECT_EQ(dialogs->texts(), QStringList({kIncorretos, kIncorretos}));
    // The client folder is loaded from the row even though the parameters are refused.
    EXPECT_EQ(f.dir_imagem_cliente, imagens);
    EXPECT_TRUE(abertos.isEmpty());
}

TEST_F(Visualizadores, EveryExistingPictureIsOpened) {
    Parametros(QStringLiteral("jpg,png,gif"));
    Executa({"insert into FAT_CLIENTE (CLIENTE) values (5)",
             "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (5, 123)",
             "insert into FAT_CLIENTE (CLIENTE) values (6)",
             "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (6, 12345678000199)"});
    // Worked example: file names are the document number padded to 14 digits, the separator, the
    // second argument and an extension. CPF 123 becomes "00000000000123_2". The 14-digit CGC is
    // used as is.
    Arquivo(QStringLiteral("00000000000123_2.jpg"));
    Arquivo(QStringLiteral("00000000000123_2.png"));
    Arquivo(QStringLiteral("12345678000199_1.gif"));
    TdmFuncoesGerais& f = Funcoes();

    EXPECT_TRUE(f.VisualizaImagemCliente(5, 2));
    EXPECT_EQ(f.Cliente, QStringLiteral("00000000000123"));
    // Files open in the configured extension order. The missing gif is skipped.
    EXPECT_EQ(abertos, QStringList({imagens + "00000000000123_2.jpg", imagens + "00000000000123_2.png"}));
    abertos.clear();
    // No file carries picture number 3, so the answer is false and nothing is opened.
    EXPECT_FALSE(f.VisualizaImagemCliente(5, 3));
    EXPECT_TRUE(f.VisualizaImagemCliente(6, 1));
    EXPECT_EQ(f.Cliente, QStringLiteral("12345678000199"));
    EXPECT_EQ(abertos, QStringList({imagens + "12345678000199_1.gif"}));
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(Visualizadores, OnlyTheFirstTwelveExtensionsAreLookedAt) {
    QStringList extensoes;
    for (int i = 1; i <= 13; ++i)
        extensoes << QStringLiteral("e%1").arg(i);
    Parametros(extensoes.join(','));
    Executa(
        {"insert into FAT_CLIENTE (CLIENTE) values (5)", "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (5, 9)"});
    Arquivo(QStringLiteral("00000000000009_1.e12"));
    Arquivo(QStringLiteral("00000000000009_1.e13"));
    EXPECT_TRUE(Funcoes().VisualizaImagemCliente(5, 1));
    // Both e12 and e13 exist, but only e12 is opened, so the thirteenth extension is never tried.
    EXPECT_EQ(abertos, QStringList({imagens + "00000000000009_1.e12"}));
}

TEST_F(Visualizadores, AttachmentsFolder) {
    const QString raiz = pasta.path() + QStringLiteral("/anexos");
    TdmFuncoesGerais& f = Funcoes();

    // A blank chassis does nothing; one that leaves its folder is refused before anything is read.
    f.AbrePastaAnexos(1, 1, QStringLiteral("   "));
    // Each of these names holds a separator or a parent reference. Each one produces one refusal,
    // and the blank chassis above adds no dialog.
    for (const char* chassi : {"../fora", "a/b", "a\\b", ".."})
        f.AbrePastaAnexos(1, 1, QString::fromLatin1(chassi));
    ASSERT_EQ(dialogs->texts().size(), 4);
    EXPECT_EQ(dialogs->texts().at(0), QString::fromUtf8("Chassi [../fora] inválido para a pasta de anexos."));
    dialogs->clear();

    f.AbrePastaAnexos(1, 1, QStringLiteral("9BW123"));
    Executa({QStringLiteral("insert into VEI_PARAMETRO (EMPRESA, REVENDA, DIR_PASTA_ANEXOS) values (1, 1, %1)")
                 .arg(rtl::QuotedStr(QStringLiteral("  ") + raiz + QStringLiteral("  ")))});
    f.AbrePastaAnexos(1, 1, QStringLiteral("9BW123"));
    EXPECT_EQ(dialogs->texts(),
              QStringList({QString::fromUtf8("Diretório da pasta de anexos não informada nos parâmetros de veículos."),
                           QString::fromUtf8("Diretório [%1] não existe.").arg(raiz)}));
    dialogs->clear();

    QDir().mkpath(raiz);
    const QString veiculo = raiz + QStringLiteral("/9BW123");
    // With the answer No, the folder is not created and nothing is opened. The two opens recorded
    // below come from the Yes call and the call after it.
    dialogs->queueAnswer(ui::mrNo);
    f.AbrePastaAnexos(1, 1, QStringLiteral("9BW123"));
    EXPECT_FALSE(QFileInfo::exists(veiculo));
    dialogs->queueAnswer(ui::mrYes);
    // The spaces around the chassis are trimmed, so the same folder is created and opened.
    f.AbrePastaAnexos(1, 1, QStringLiteral(" 9BW123 "));
    EXPECT_TRUE(QFileInfo(veiculo).isDir());
    f.AbrePastaAnexos(1, 1, QStringLiteral("9BW123")); // exists: opened without asking
    const QString pergunta = QString::fromUtf8("Pasta de anexos [%1] não existe. Deseja criar?").arg(veiculo);
    EXPECT_EQ(dialogs->texts(), QStringList({pergunta, pergunta}));
    EXPECT_EQ(abertos, QStringList({veiculo, veiculo}));
    // None of the refused names created a "fora" folder next to the fixture's files.
    EXPECT_TRUE(QDir(pasta.path()).entryList({"fora"}, QDir::Dirs).isEmpty());
}

TEST_F(Visualizadores, TheLinkIsTheBrowsersOneArgument) {
    const QString navegador = pasta.path() + QStringLiteral("/navegador.sh");
    const QString saida = pasta.path() + QStringLiteral("/argumentos.txt");
    {
        QFile f(navegador);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // arg fills only %1 with the output path. printf's %s is left for the shell, which repeats
        // it for the argument count and then for each argument.
        f.write(QStringLiteral("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '%1'\n").arg(saida).toUtf8());
    }
    // The owner execute bit lets the script be started directly as the browser.
    QFile::setPermissions(navegador, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString link = QStringLiteral("http://exemplo/a b?x=1; touch %1/injetado").arg(pasta.path());
    EXPECT_TRUE(TdmFuncoesGerais::VisualizaLink(navegador, link));
    QFile f(saida);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // "1|" shows the link arrived as one argument, spaces and semicolon included. The missing
    // "injetado" file below shows that no shell ran the text after the semicolon.
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QStringLiteral("1|") + link + QLatin1Char('|'));
    EXPECT_FALSE(QFileInfo::exists(pasta.path() + QStringLiteral("/injetado")));
    // A browser path with no file behind it makes VisualizaLink return false.
    EXPECT_FALSE(TdmFuncoesGerais::VisualizaLink(pasta.path() + QStringLiteral("/sem_navegador"), link));
}
