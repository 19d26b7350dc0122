// DANFE files and invoice pictures: the DANFE print settings from the server, the copy of a DANFE into the
// invoice-image folder (its name, an older file replaced, refusals), the DANFE viewer and the invoice pictures
// of every configured extension.
#include <QDir>
#include <QFile>

#include "nfe/bridge/danfe.h"
#include "platform/os/default_application.h"
#include "platform/rtl/sysutils.h"
#include "tests/data/functions/fixture.h"

namespace {

// The one notice both the viewer and the invoice-picture tests expect when the image-folder
// settings are incomplete; it is compared as the whole dialog text.
const QString kIncorretos = QString::fromUtf8("Parâmetros de visualização de imagens incorretos.");

// Each test works in the fixture's temporary folder: notas is the configured invoice-image folder
// and origem holds source files kept outside it, so a copy or a view can be checked against both
// places.
class Danfe : public FuncoesFixture {
protected:
    void SetUp() override {
        FuncoesFixture::SetUp();
        if (HasFatalFailure()) return;
        // The default-application opener is replaced for the test's lifetime; each path it is
        // asked to open is appended to abertos and reported as opened, so the tests see which
        // files would be shown without launching anything.
        opener = std::make_unique<os::ScopedOpener>([this](const QString& p) {
            abertos << p;
            return true;
        });
        // Both folders end in a slash because expected paths are built by plain concatenation, as
        // in notas + "a.pdf".
        notas = pasta.path() + QStringLiteral("/notas/");
        origem = pasta.path() + QStringLiteral("/origem/");
        QDir().mkpath(notas);
        QDir().mkpath(origem);
        // Customer 123 is a person with CPF 123 and customer 6 a company with a CNPJ; the copy
        // names pad the document to 14 digits, so 123 becomes 00000000000123.
        Executa({"insert into FAT_CLIENTE (CLIENTE) values (123)",
                 "insert into FAT_PESSOA_FISICA (CLIENTE, CPF) values (123, 123)",
                 "insert into FAT_CLIENTE (CLIENTE) values (6)",
                 "insert into FAT_PESSOA_JURIDICA (CLIENTE, CGC) values (6, 12345678000199)"});
    }
    void TearDown() override {
        // The opener is released before the base fixture tears down, while abertos still exists
        // for its lambda.
        opener.reset();
        FuncoesFixture::TearDown();
    }
    // Replaces the only GER_REVENDA row, company 1 and dealer 1. A null pastaNotas writes SQL null
    // into DIR_IMAGEM_NOTA_FISCAL, which leaves the settings incomplete. Otherwise the folder is
    // quoted with QuotedStr. The separator is always "_" and terminacao is the comma list of
    // extensions.
    void Parametros(const QString& pastaNotas, const QString& terminacao = QStringLiteral("pdf,jpg")) {
        Executa({"delete from GER_REVENDA",
                 QStringLiteral("insert into GER_REVENDA (EMPRESA, REVENDA, DIR_IMAGEM_CLIENTE, DIR_IMAGEM_NOTA_FISCAL, "
                                "SEPARADOR_IMAGEM, TERMINACAO_IMAGEM) values (1, 1, '/clientes/', %1, '_', %2)")
                     .arg(pastaNotas.isNull() ? QStringLiteral("null") : rtl::QuotedStr(pastaNotas),
                          rtl::QuotedStr(terminacao))});
    }
    static void Escreve(const QString& caminho, const QByteArray& conteudo) {
        QFile f(caminho);
        // An ASSERT in a void helper only leaves the helper, so a failed open surfaces in the
        // caller's later expectations.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    static QByteArray Le(const QString& caminho) {
        QFile f(caminho);
        // A missing file reads as "<missing>", so it never compares equal to expected content or
        // to an empty file.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    std::unique_ptr<os::ScopedOpener> opener;
    QString notas, origem;
    QStringList abertos;
};

} // namespace

TEST_F(Danfe, PrintSettingsWithAndWithoutLogo) {
    TdmFuncoesGerais& f = Funcoes();
    // Dealer 1 has no logo; dealer 2 has a blob logo with a zero byte in the middle.
    Executa({"insert into GER_REVENDA (EMPRESA, REVENDA) values (1, 1)",
             "insert into GER_REVENDA (EMPRESA, REVENDA, LOGOMARCA) values (1, 2, x'89504E470D0A00FF')"});
    struct Caso {
        int revenda;
        QString logo;
    } casos[] = {{1, QString()}, {2, QString::fromLatin1(QByteArray::fromHex("89504E470D0A00FF"))}};
    for (const Caso& c : casos) {
        auto tipo = nfe::TTipoIntegracaoNFe::tiSivorn;
        // Every output starts at a value the call must overwrite: tiSivorn becomes tiBrisar, logo
        // becomes the blob or empty, and marca becomes empty.
        QString logo = "x", marca = "y";
        f.CriaImprimeDanfe(1, c.revenda, "4321", tipo, logo, marca, true);
        EXPECT_EQ(tipo, nfe::TTipoIntegracaoNFe::tiBrisar) << c.revenda;
        EXPECT_EQ(logo, c.logo) << c.revenda;
        EXPECT_EQ(marca, "") << c.revenda;
    }
}

TEST_F(Danfe, CopyIsNamedAfterCustomerAndInvoiceAndReplacesTheOlderFile) {
    Parametros(notas);
    TdmFuncoesGerais& f = Funcoes();
    Escreve(origem + "danfe.PDF", "novo");
    Escreve(notas + "00000000000123_45_1_Danfe.PDF", "antigo");
    // The name joins the 14-digit document, invoice, series and "Danfe" with "_" and keeps the
    // source extension with its case (".PDF").
    EXPECT_TRUE(f.GravaArquivoDanfe(origem + "danfe.PDF", 123, "45", "1"));
    EXPECT_EQ(f.sPbNomeArquivo, "00000000000123_45_1_Danfe.PDF");
    EXPECT_EQ(Le(notas + "00000000000123_45_1_Danfe.PDF"), "novo");
    // A company customer: its CNPJ in 14 digits.
    Escreve(origem + "x.pdf", "pj");
    EXPECT_TRUE(f.GravaArquivoDanfe(origem + "x.pdf", 6, "46", "2"));
    EXPECT_EQ(f.sPbNomeArquivo, "12345678000199_46_2_Danfe.pdf");
    EXPECT_EQ(Le(notas + "12345678000199_46_2_Danfe.pdf"), "pj");
    // Exactly two files, so the replaced copy left no second file behind.
    EXPECT_EQ(QDir(notas).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(Danfe, CopyRefusalsLeaveTheFolderAsItWas) {
    Parametros(notas);
    TdmFuncoesGerais& f = Funcoes();
    Escreve(origem + "danfe.pdf", "novo");
    Escreve(notas + "00000000000123_45_1_Danfe.pdf", "antigo");
    struct Caso {
        const char* nome;
        QString origem, nota, serie;
    } casos[] = {
        {"missing source", origem + "nada.pdf", "45", "1"},
        {"separator in the invoice", origem + "danfe.pdf", "../45", "1"},
        {"separator in the series", origem + "danfe.pdf", "45", "a/b"},
        {"backslash", origem + "danfe.pdf", "45", "a\\b"},
        {"dots", origem + "danfe.pdf", "..", "1"},
    };
    for (const Caso& c : casos) {
        // A separator or ".." in the invoice or series is refused, so the name cannot reach
        // outside notas; the older file stays untouched.
        EXPECT_FALSE(f.GravaArquivoDanfe(c.origem, 123, c.nota, c.serie)) << c.nome;
        EXPECT_EQ(Le(notas + "00000000000123_45_1_Danfe.pdf"), "antigo") << c.nome;
    }
    // A target that cannot be written: false, the older file kept.
    QFile::remove(notas + "00000000000123_45_1_Danfe.pdf");
    // A directory with the target name makes the write fail.
    QDir().mkpath(notas + "00000000000123_45_1_Danfe.pdf");
    EXPECT_FALSE(f.GravaArquivoDanfe(origem + "danfe.pdf", 123, "45", "1"));
    EXPECT_TRUE(QFileInfo(notas + "00000000000123_45_1_Danfe.pdf").isDir());
    // No file matching *Danfe* is left in the fixture's root folder.
    EXPECT_EQ(QDir(pasta.path()).entryList({"*Danfe*"}, QDir::Files).size(), 0);
    EXPECT_EQ(QDir(notas).entryList(QDir::Files).size(), 0);
    EXPECT_TRUE(dialogs->texts().isEmpty());
}

TEST_F(Danfe, ViewerOpensTheFileOfTheFolder) {
    TdmFuncoesGerais& f = Funcoes();
    // An empty name answers at once, without reading the settings (there are none yet).
    EXPECT_TRUE(f.VisualizaArquivoDanfe(""));
    EXPECT_TRUE(dialogs->texts().isEmpty());
    // With no GER_REVENDA row the settings are incomplete: false and the notice.
    EXPECT_FALSE(f.VisualizaArquivoDanfe("a.pdf"));
    EXPECT_EQ(dialogs->texts(), QStringList{kIncorretos});

    Parametros(notas);
    Escreve(notas + "a.pdf", "x");
    // fora.pdf sits beside notas and can only be reached through "../", which the viewer refuses;
    // only a.pdf reaches the opener.
    Escreve(pasta.path() + "/fora.pdf", "x");
    EXPECT_TRUE(f.VisualizaArquivoDanfe("a.pdf"));
    EXPECT_FALSE(f.VisualizaArquivoDanfe("b.pdf"));
    EXPECT_FALSE(f.VisualizaArquivoDanfe("../fora.pdf"));
    EXPECT_EQ(abertos, QStringList{notas + "a.pdf"});
}

TEST_F(Danfe, InvoicePicturesOfEveryExtensionAreOpened) {
    TdmFuncoesGerais& f = Funcoes();
    // Incomplete settings: the notice, true, nothing looked for.
    Parametros(QString());
    // Incomplete settings still return true, after the notice.
    EXPECT_TRUE(f.VisualizaNota(123, "45", "1"));
    EXPECT_EQ(dialogs->texts(), QStringList{kIncorretos});

    Parametros(notas, "pdf,jpg,png");
    Escreve(notas + "00000000000123_45_1.pdf", "x");
    Escreve(notas + "00000000000123_45_1.jpg", "x");
    EXPECT_TRUE(f.VisualizaNota(123, "45", "1"));
    // The opener is called once for each file found, in the order of the extension list; png has
    // no file and is skipped.
    EXPECT_EQ(abertos, QStringList({notas + "00000000000123_45_1.pdf", notas + "00000000000123_45_1.jpg"}));
    abertos.clear();
    EXPECT_FALSE(f.VisualizaNota(123, "46", "1"));
    EXPECT_FALSE(f.VisualizaNota(123, "../45", "1"));
    // Only the first 12 extensions are looked at.
    Parametros(notas, "a,b,c,d,e,f,g,h,i,j,k,l,jpg");
    // jpg is the 13th extension and is not looked at. The dialog count is still the single notice
    // from the incomplete settings, so a picture that is not found adds no message.
    EXPECT_FALSE(f.VisualizaNota(123, "45", "1"));
    EXPECT_TRUE(abertos.isEmpty());
    EXPECT_EQ(dialogs->texts().size(), 1);
}
