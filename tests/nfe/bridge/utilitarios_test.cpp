// The NF-e utilities: compressed XML, base64 files, the B2B document, text files, key-named files, the
// parameter blocks, and what the DANFE printing reads of the dealership.

#include <QFile>
#include <QSqlQuery>

#include "bridge_test_support.h"
#include "nfe/bridge/nfe_bridge_texto.h"
#include "nfe/bridge/nfe_imprime_danfe.h"
#include "nfe/bridge/nfe_param.h"
#include "nfe/bridge/nfe_utilitarios.h"
#include "platform/rtl/date_time.h"
#include "platform/rtl/exceptions.h"
#include "tests/support/sql_connection_test.h"

using namespace bridgetest;

namespace {

// Returns the rtl::Exception message, or an empty string when nothing is raised, so empty also
// means no exception. Other exception types pass through.
QString Mensagem(const std::function<void()>& f) {
    try {
        f();
    } catch (const rtl::Exception& e) {
        return e.Message;
    }
    return {};
}

// The delivery date written into the B2B block as dhPrevEntrega.
const rtl::TDateTime kEntrega = rtl::EncodeDate(2016, 5, 10) + rtl::EncodeTime(14, 30, 0, 0);

} // namespace

TEST(Compactado, DecodesBase64OfGzipAsWindows1252) {
    // "Peças" in windows-1252: the decoded text is read in that code page.
    const QByteArray texto = QByteArray("<NFe><xProd>Pe") + char(0xE7) + "as</xProd></NFe>";
    const QString base64 = QString::fromLatin1(Gzip(texto).toBase64());
    EXPECT_EQ(nfe::DescompactaXmlBase64(base64), "<NFe><xProd>Peças</xProd></NFe>");
    // Line breaks inside the base64 text are allowed.
    EXPECT_EQ(nfe::DescompactaXmlBase64(base64.left(10) + "\r\n" + base64.mid(10)), "<NFe><xProd>Peças</xProd></NFe>");

    const QByteArray gzip = Gzip(texto);
    // Cutting the last 12 bytes leaves a gzip stream without its end. An empty text has its own
    // message instead of the base64 one.
    const std::pair<QString, const char*> invalidos[] = {
        {"não é base64", "XML compactado inválido: o texto não é base64"},
        {"QUJD", "XML compactado inválido: os dados não são gzip"},
        {QString::fromLatin1(gzip.left(gzip.size() - 12).toBase64()),
         "XML compactado inválido: os dados gzip terminam antes do fim"},
        {"", "XML compactado inválido: nenhum dado"},
    };
    for (const auto& [entrada, mensagem] : invalidos)
        EXPECT_EQ(Mensagem([&] { nfe::DescompactaXmlBase64(entrada); }), QString::fromUtf8(mensagem))
            << entrada.toStdString();
}

// A limit on the decompressed size: a document of exactly the limit is taken, one byte more is refused with
// its own error, however small the compressed text (here 1 MB of blanks in about a kilobyte).
TEST(Compactado, ALimitRefusesWhatWouldInflatePastIt) {
    // The document is 1048576 blanks plus 8 + 9 tag bytes, 1048593 in all. A limit equal to that
    // size is accepted, as is the call with no limit. A limit one byte smaller raises
    // EDescompactadoGrande, whose message carries that limit.
    const QByteArray documento = "<resNFe>" + QByteArray(1024 * 1024, ' ') + "</resNFe>";
    const QString base64 = QString::fromLatin1(Gzip(documento).toBase64());
    ASSERT_LT(base64.size(), 4096);
    EXPECT_EQ(nfe::DescompactaBase64(base64, documento.size()), documento);
    EXPECT_EQ(nfe::DescompactaBase64(base64), documento);
    try {
        nfe::DescompactaBase64(base64, documento.size() - 1);
        ADD_FAILURE() << "no error";
    } catch (const nfe::EDescompactadoGrande& e) {
        EXPECT_EQ(e.Message, QStringLiteral("XML compactado recusado: passa de %1 bytes descompactado")
                                 .arg(documento.size() - 1));
    }
    // Damaged data keeps its own error under a limit.
    EXPECT_EQ(Mensagem([&] { nfe::DescompactaBase64("QUJD", 10); }), "XML compactado inválido: os dados não são gzip");
}

TEST(Compactado, Base64FileIsWrittenWholeOrNotAtAll) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("danfe.pdf");
    // The base64 is decoded before anything is written. An invalid text therefore leaves the file
    // from the first call intact, and a missing folder gives the write error.
    nfe::SalvaBase64EmArquivo(QString::fromLatin1(QByteArray("%PDF-1.4 conteudo").toBase64()), arquivo);
    EXPECT_EQ(LeArquivo(arquivo), "%PDF-1.4 conteudo");
    EXPECT_EQ(Mensagem([&] { nfe::SalvaBase64EmArquivo("%%% isto não é base64", arquivo); }),
              "Conteúdo base64 inválido para o arquivo " + arquivo);
    EXPECT_EQ(LeArquivo(arquivo), "%PDF-1.4 conteudo");
    EXPECT_TRUE(Mensagem([&] {
                    nfe::SalvaBase64EmArquivo("QUJD", pasta.filePath("sem/pasta.pdf"));
                }).startsWith("Não foi possível gravar o arquivo "));
}

TEST(DocumentoB2B, BuildsTheBlockAroundTheAuthorisedDocument) {
    const QString proc = FixtureXml("310_nfeproc_55.xml");
    // The result is compared whole against a stored expected file, then on a few points. The
    // fixture's items become nLin 1 to 10 in document order, with no eleventh.
    const QString b2b = nfe::GeraXmlB2B(proc, kEntrega);
    ComparaGolden("b2b_310_nfeproc.xml", b2b);
    EXPECT_TRUE(b2b.contains("<dhPrevEntrega>2016-05-10T14:30:00</dhPrevEntrega>"));
    for (int item = 1; item <= 10; ++item)
        EXPECT_TRUE(b2b.contains(QStringLiteral("<nLin>%1</nLin>").arg(item))) << item;
    EXPECT_LT(b2b.indexOf("<nLin>2</nLin>"), b2b.indexOf("<nLin>3</nLin>"));
    EXPECT_FALSE(b2b.contains("<nLin>11</nLin>"));

    // Without nfeProc the NFe element is carried; with neither, or nothing, the result is empty.
    const QString nfe = nfe::GeraXmlB2B(FixtureXml("310_nfe_55.xml"), kEntrega);
    EXPECT_TRUE(nfe.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?><nfeProcB2B><NFe xmlns="));
    EXPECT_EQ(nfe::GeraXmlB2B("<outro>documento</outro>", kEntrega), "");
    EXPECT_EQ(nfe::GeraXmlB2B("", kEntrega), "");

    // A document that does not read still gives the block, with empty and zero values.
    const QString ilegivel = nfe::GeraXmlB2B("<NFe><infNFe>quebrado</NFe>", kEntrega);
    EXPECT_TRUE(ilegivel.contains("<NFe><infNFe>quebrado</NFe><NFeB2B>  <iCab versao=\"1\">"));
    EXPECT_TRUE(ilegivel.contains("<vProd>0.00</vProd>"));
    EXPECT_FALSE(ilegivel.contains("<prod>"));
}

TEST(ArquivosDeTexto, LinesAreReplacedOrAppendedInTheirCodePage) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("texto.txt");
    // "R" replaces the file and "A" appends, and each line ends with "\n". With the last argument
    // true, "ção" reads back as written.
    nfe::GravaArquivoTexto(arquivo, "primeira ção", "R", true);
    nfe::GravaArquivoTexto(arquivo, "segunda", "A", true);
    EXPECT_EQ(LeArquivo(arquivo), "primeira ção\nsegunda\n");
    nfe::GravaArquivoTexto(arquivo, "só esta", "R", false);
    QFile f(arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // With false, each character is written as one byte, so "ó" is 0xF3.
    EXPECT_EQ(f.readAll(), QByteArray("s") + char(0xF3) + " esta\n");
    EXPECT_TRUE(Mensagem([&] {
                    nfe::GravaArquivoTexto(pasta.filePath("nao/existe.txt"), "x", "R", true);
                }).startsWith("Não foi possível gravar o arquivo "));
}

TEST(ArquivosDeTexto, KeyNamedFilesStayInTheirFolder) {
    // Joins the folder, prefix, key and suffix. The key is rejected when it has 43 or 45
    // characters, holds a path with a key fragment, is empty, or ends in a slash. The message
    // quotes the key as given.
    EXPECT_EQ(nfe::ArquivoDaChave("/pasta", "Ret_DPec_", kChave, ".xml"), "/pasta/Ret_DPec_" + kChave + ".xml");
    for (const QString& chave : {kChave.left(43), kChave + "1", QString("../../../../etc/passwd") + kChave.left(22),
                                 QString(), kChave.left(43) + "/"})
        EXPECT_EQ(Mensagem([&] { nfe::ArquivoDaChave("/pasta", "", chave, ".xml"); }),
                  "Chave de acesso inválida para nome de arquivo: \"" + chave + "\"");
}

TEST(Cdata, MarkersAreRemovedIgnoringCase) {
    EXPECT_EQ(nfe::RetiraCDATA("<![cdata[a]]><![CDATA[b]]>c"), "abc");
}

// Revenda, NroNota, Empresa, Formulario and Contato start at -1, while DataHora and the cupom
// fields start at 0. The DANFE block defaults to the thousands separator and two decimal places.
TEST(BlocosDeParametros, DefaultsAndShortTexts) {
    const nfe::TNfeParam nfe;
    EXPECT_EQ(nfe.DataHora, 0);
    EXPECT_EQ(nfe.Revenda, -1);
    EXPECT_EQ(nfe.NroNota, -1);
    EXPECT_EQ(nfe.Empresa, -1);
    EXPECT_EQ(nfe.Formulario, -1);
    EXPECT_EQ(nfe.Contato, -1);
    EXPECT_EQ(nfe.CodCFONFCupom, 0);
    EXPECT_EQ(nfe.NumeroNotaCupom, 0);
    EXPECT_FALSE(nfe.ValorLiquido || nfe.ImpTitulosVlrProporcional || nfe.NotaCupom || nfe.GeraNFSeAposCupom ||
                 nfe.ImprimeVlrLiquidoFCX);
    EXPECT_EQ(QString(nfe.TipoNota), "");

    const nfe::TDanfeParam danfe;
    EXPECT_FALSE(danfe.ImprimeDireto || danfe.ImpMarcaAguaReimpNF || danfe.ValorLiquido ||
                 danfe.Utiliza4DecimaisPecas || danfe.ImpMarcaAguaCancelada);
    EXPECT_TRUE(danfe.ImprimeSeparadorMilhar);
    EXPECT_EQ(danfe.CasasDecimais, 2);
    EXPECT_EQ(danfe.DataHora, 0);
    EXPECT_TRUE(danfe.MarcaDagua.isEmpty() && danfe.Logotipo.isEmpty() && danfe.NFe.isEmpty());

    nfe::TNfeParam param;
    param.TipoNota = QStringLiteral("NFe");
    param.Serie = QString(300, QLatin1Char('x'));
    param.Marca = QStringLiteral("Citroën €");
    EXPECT_EQ(QString(param.TipoNota), "NFe");
    // A 300-character Serie is cut to 255 bytes.
    EXPECT_EQ(param.Serie.Bytes().size(), 255);
    // Marca is held as windows-1252 bytes (ë as 0xEB, € as 0x80), and Texto converts them back.
    EXPECT_EQ(param.Marca.Bytes(), QByteArray("Citro") + char(0xEB) + "n " + char(0x80));
    EXPECT_EQ(param.Marca.Texto(), "Citroën €");
}

namespace {
class DadosDoDanfe : public testsupport::SqlConnectionTest {};
} // namespace

TEST_F(DadosDoDanfe, ReadsTheDealershipLogoAndDecimals) {
    QSqlDatabase banco = db_->open("danfe");
    {
        // Seeds two dealerships of company 1: dealership 2 with a logo and "S" for four decimals,
        // dealership 3 with a null logo and "N".
        QSqlQuery q(banco);
        ASSERT_TRUE(q.prepare("insert into GER_REVENDA (EMPRESA, REVENDA, LOGOMARCA, USAR_4DECIMAIS_PECAS) "
                              "values (:e, :r, :l, :d)"));
        q.bindValue(":e", 1);
        q.bindValue(":r", 2);
        q.bindValue(":l", QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10));
        q.bindValue(":d", "S");
        ASSERT_TRUE(q.exec());
        q.bindValue(":e", 1);
        q.bindValue(":r", 3);
        // A null QByteArray variant binds SQL NULL for the logo column.
        q.bindValue(":l", QVariant(QMetaType(QMetaType::QByteArray)));
        q.bindValue(":d", "N");
        ASSERT_TRUE(q.exec());
    }
    // The rows are committed before TImprimeDanfe reads them through conn.
    banco.commit();

    const nfe::TImprimeDanfe comLogo(1, 2, conn.get(), kChave);
    // The logo comes back as a string holding one character per byte, so toLatin1 returns the
    // stored bytes, the zero byte included.
    EXPECT_EQ(comLogo.Logotipo().toLatin1(), QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10));
    EXPECT_TRUE(comLogo.Utiliza4DecimaisPecas());
    EXPECT_EQ(comLogo.MarcaDagua(), "");

    const nfe::TImprimeDanfe semLogo(1, 3, conn.get(), kChave);
    // A null logo reads as an empty string, and "N" reads as false.
    EXPECT_EQ(semLogo.Logotipo(), "");
    EXPECT_FALSE(semLogo.Utiliza4DecimaisPecas());
}
