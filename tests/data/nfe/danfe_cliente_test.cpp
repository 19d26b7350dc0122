// The DANFE operations of the client module through the DANFE stand-in: the number rules of the dealer's brand
// type, the reprint's user and marks without net values, the ready PDF road and the saved PDF.
#include <QDir>
#include <QFile>

#include "data/nfe/dm_nota_fiscal_eletronica.h"
#include "platform/os/default_application.h"
#include "tests/data/nfe/fixture.h"

namespace {

// Access key used for every print and for the expected file names, which take the form
// "<key>-nfe.pdf".
const QString kChave = QStringLiteral("35150698765432000198550010000043211123456786");

QString Nota() {
    QFile f(QStringLiteral(NFE_XML_FIXTURES "/310_nfeproc_55.xml"));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QString xml = QString::fromUtf8(f.readAll());
    // The unit value 120.00 is raised to 1234.5678 so that four-decimal and two-decimal renderings
    // can be told apart in the printed text.
    xml.replace(QStringLiteral("<vUnCom>120.00</vUnCom>"), QStringLiteral("<vUnCom>1234.5678</vUnCom>"));
    return xml;
}

class DanfeCliente : public NfeModuloTest {
protected:
    void SetUp() override {
        NfeModuloTest::SetUp();
        // The spool folder sits inside the test's temporary folder and is exported before the
        // client is built; the user name is set so that reprints have a user to show.
        spool = QDir(pasta.path()).filePath("spool");
        qputenv("TARNEKZOVNFEDANFE_SPOOL", QFile::encodeName(spool));
        cliente = std::make_unique<TdmNotaFiscalEletronica>(nullptr, conexao.get());
        aplicacao->SetNomeUsuario("JOÃO DA SILVA");
    }
    void TearDown() override {
        cliente.reset();
        qunsetenv("TARNEKZOVNFEDANFE_SPOOL");
        NfeModuloTest::TearDown();
    }
    // The text of the print spooled last.
    QString Impresso() {
        int ultimo = 0;
        // Prints are named danfe_<n>.pdf: mid(6) drops "danfe_" and chopped(4) drops ".pdf", so
        // "danfe_12.pdf" gives 12. The highest n is taken as the last print; a name that is not a
        // number gives 0.
        for (const QString& pdf : QDir(spool).entryList({"danfe_*.pdf"}, QDir::Files))
            ultimo = std::max(ultimo, pdf.mid(6).chopped(4).toInt());
        EXPECT_GT(ultimo, 0);
        return TextoDoPdf(QDir(spool).filePath(QString("danfe_%1.pdf").arg(ultimo)));
    }
    void Imprime(bool liquido) {
        // Prints through tiBrisar with the edited XML; liquido alone decides whether net values
        // appear.
        cliente->ImprimeDanfe(kChave, nfe::TTipoIntegracaoNFe::tiBrisar, Nota(), "não é imagem", "", "", liquido, "",
                              false);
    }

    QString spool;
    std::unique_ptr<TdmNotaFiscalEletronica> cliente;
};

}  // namespace

// Brand type "P" prints four decimals without thousands separator ("1234,5678"), "V" prints two
// with it ("1.234,57"). A reprint follows the same rule, while the saved PDF always uses two
// decimals with separator.
TEST_F(DanfeCliente, BrandTypeDecidesTheDecimalsOfThePrintButNeverOfThePdf) {
    struct Caso {
        const char* tipoMarca;
        QStringList mostra, naoMostra;
    };
    const Caso casos[] = {
        {"P", {"1234,5678", "45000,0000"}, {"1.234,57", "45.000,00"}},
        {"V", {"1.234,57", "45.000,00"}, {"1234,5678", "45000,0000"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipoMarca);
        aplicacao->SetTipoMarca(c.tipoMarca);
        Imprime(false);
        QString texto = Impresso();
        for (const QString& t : c.mostra) EXPECT_TRUE(texto.contains(t)) << t.toStdString();
        for (const QString& t : c.naoMostra) EXPECT_FALSE(texto.contains(t)) << t.toStdString();
        cliente->ReImprimeDanfe(kChave, nfe::TTipoIntegracaoNFe::tiBrisar, Nota(), "", "", "", true, "", false, false);
        texto = Impresso();
        for (const QString& t : c.mostra) EXPECT_TRUE(texto.contains(t)) << t.toStdString();

        // The PDF for the e-mail: two decimals with separator whatever the brand, in the program's folder.
        QString arquivo = "antes";
        cliente->SalvarDanfePDF(Nota(), "", "não é imagem", kChave, arquivo);
        // SalvarDanfePDF overwrites arquivo with the saved file's path in the program's folder;
        // the file is removed afterwards so the next case starts without it.
        EXPECT_EQ(arquivo, QDir(pasta.path()).filePath(kChave + "-nfe.pdf"));
        texto = TextoDoPdf(arquivo);
        EXPECT_TRUE(texto.contains("1.234,57") && texto.contains("45.000,00")) << texto.toStdString();
        EXPECT_FALSE(texto.contains("1234,5678"));
        QFile::remove(arquivo);
    }
}

TEST_F(DanfeCliente, AReprintShowsTheUserAndMarksAndNeverNetValues) {
    aplicacao->SetTipoMarca("V");
    // Net values ("190,00") appear only when liquido is true; a reprint asked for them still
    // leaves them out, while showing the reprint and cancellation marks and the user's name.
    Imprime(true);
    EXPECT_TRUE(Impresso().contains("190,00"));
    Imprime(false);
    EXPECT_FALSE(Impresso().contains("190,00"));
    cliente->ReImprimeDanfe(kChave, nfe::TTipoIntegracaoNFe::tiBrisar, Nota(), "", "", "", true, "", false, true);
    const QString texto = Impresso();
    EXPECT_FALSE(texto.contains("190,00"));
    for (const char* t : {"REIMPRESSÃO", "CANCELADA", "JOÃO DA SILVA"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(t))) << t;
}

// A ready base64 PDF skips the module: printed by opening it, saved as it stands.
TEST_F(DanfeCliente, AReadyPdfTakesTheBase64Road) {
    QStringList abertos;
    // The opener records each path instead of opening it and reports success.
    os::ScopedOpener opener([&](const QString& arquivo) {
        abertos << arquivo;
        return true;
    });
    const QString pdf = QString::fromLatin1(QByteArray("%PDF-1.4 pronto").toBase64());
    // A ready base64 PDF under tiSivorn is handed to the opener as "<key>-nfe.pdf" and nothing
    // goes to the spool; SalvarDanfePDF then writes the decoded bytes unchanged.
    cliente->ImprimeDanfe(kChave, nfe::TTipoIntegracaoNFe::tiSivorn, "", "", "", pdf, false, "", false);
    ASSERT_EQ(abertos.size(), 1);
    EXPECT_TRUE(abertos.first().endsWith(kChave + "-nfe.pdf"));
    QFile::remove(abertos.first());
    EXPECT_FALSE(QDir(spool).exists() && !QDir(spool).isEmpty());
    QString arquivo;
    cliente->SalvarDanfePDF("", pdf, "", kChave, arquivo);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("%PDF-1.4 pronto"));
}
