// Whole documents: a complete invoice in each layout against its golden text, and the reader's 3.10
// fixtures read, written back, validated against the published schema and read again.
//
// With NFE_WRITER_UPDATE_GOLDEN=1 the golden files are rewritten from the current output.

#include <QDir>
#include <QDomDocument>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include "nfe/nfe_dump.h"
#include "nfe/xml/nfe_serializer.h"
#include "platform/rtl/clock.h"
#include "writer_test_support.h"

namespace nfewriter {
namespace {

const QDateTime kAgora(QDate(2015, 6, 1), QTime(9, 30, 0));

QString Golden(const QString& nome) {
    return QStringLiteral(NFE_XML_TEST_DIR "/golden/") + nome;
}

struct CasoGolden {
    TVersao versao;
    const char* arquivo;
};

class GoldenTest : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(GoldenTest, CompleteInvoiceMatchesItsGoldenDocument) {
    rtl::ScopedClock relogio(kAgora);
    auto nota = NotaCompleta(GetParam().versao);
    const Escrita e = Escreve(*nota);
    ASSERT_TRUE(e.ok) << e.erro.toStdString();
    const QString caminho = Golden(QLatin1String(GetParam().arquivo));
    if (qEnvironmentVariable("NFE_WRITER_UPDATE_GOLDEN") == QLatin1String("1"))
        GravaArquivo(caminho, e.xml + QLatin1Char('\n'));
    EXPECT_EQ(LeArquivo(caminho).trimmed().toStdString(), e.xml.toStdString());
    if (GetParam().versao == TVersao::tv310) {
        EXPECT_EQ(ValidaEsquema310(e.xml).toStdString(), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, GoldenTest,
                         ::testing::Values(CasoGolden{TVersao::tv200, "writer_200.xml"},
                                           CasoGolden{TVersao::tv300, "writer_300.xml"},
                                           CasoGolden{TVersao::tv310, "writer_310.xml"}));

} // namespace
} // namespace nfewriter

namespace nfewriter {
namespace {

// Members the reader does not read and the writer needs for a valid 3.10 document, taken from the fixture:
// ide/indFinal and ide/indPres are written as stored and are required, so without them the write fails (see
// the test below); the destination, the recipient's IE indicator and the import's transport way would
// otherwise be derived or left out.
void CompletaNaoLidos(const QString& xml, nfe::TNotaFiscalEletronica& nota) {
    QDomDocument doc;
    ASSERT_TRUE(bool(doc.setContent(xml)));
    const QDomElement ide = doc.elementsByTagName(QStringLiteral("ide")).at(0).toElement();
    nfe::TIde& I = nota.Identificacao();
    I.set_indFinal(ide.firstChildElement(QStringLiteral("indFinal")).text());
    I.set_indPres(ide.firstChildElement(QStringLiteral("indPres")).text());
    I.set_idDest(ide.firstChildElement(QStringLiteral("idDest")).text().toInt());
    const QDomElement dest = doc.elementsByTagName(QStringLiteral("dest")).at(0).toElement();
    nota.Destinatario().set_indIEDest(dest.firstChildElement(QStringLiteral("indIEDest")).text());
    const QDomNodeList dets = doc.elementsByTagName(QStringLiteral("det"));
    for (int i = 0; i < dets.count() && i < nota.Produtos().Count(); ++i) {
        const QDomElement DI =
            dets.at(i).firstChildElement(QStringLiteral("prod")).firstChildElement(QStringLiteral("DI"));
        nota.Produtos()[i].DI().set_tpViaTransp(DI.firstChildElement(QStringLiteral("tpViaTransp")).text());
    }
}

// Whether a line of the model dump may differ after writing and reading again: the values the writer
// replaces or does not carry by design, each only where its rule applies.
bool DiferencaPrevista(const QString& linha, const nfe::TNotaFiscalEletronica& nota) {
    const QString caminho = linha.mid(2).section(QLatin1Char('='), 0, 0);
    const nfe::TIde& I = nota.Identificacao();
    // The written text is the NFe element, without the authorisation protocol.
    if (caminho.startsWith(QLatin1String("Protocolo."))) return true;
    // Test-environment documents get the published replacement recipient.
    if (I.tpAmb() == nfe::TTipoAmbiente::taHomologacao &&
        QRegularExpression(QStringLiteral("^Destinatario\\.(xNome|CNPJCPF|TipoPessoa|IE)$")).match(caminho).hasMatch())
        return true;
    // 3.10 contingency: the time of writing and the default justification.
    if (I.tpEmis() != nfe::TFormaEmissao::feNormal &&
        (caminho == QLatin1String("Identificacao.dhCont") || caminho == QLatin1String("Identificacao.xJust")))
        return true;
    // The printing type follows the model number; every item counts in the invoice total.
    if (caminho == QLatin1String("Identificacao.tpImp") ||
        QRegularExpression(QStringLiteral("^Produtos\\[\\d+\\]\\.indTot$")).match(caminho).hasMatch())
        return true;
    // Simples Nacional: the credit is written from pICMS/vICMS (CSOSN 101) or as 0.00 (201, 900), and the
    // 900 group carries no own-ICMS values.
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^Produtos\\[(\\d+)\\]\\.Imposto\\.ICMS\\.(\\w+)$")).match(caminho);
    if (m.hasMatch() && nota.Emitente().CRT() != QLatin1String("3")) {
        const QString cst = nota.Produtos()[m.captured(1).toInt()].Imposto().ICMS().CST();
        const QString campo = m.captured(2);
        if (campo == QLatin1String("pCredSN") || campo == QLatin1String("vCredICMSSN")) return true;
        if (cst == QLatin1String("900") && (campo == QLatin1String("vBC") || campo == QLatin1String("pICMS")))
            return true;
    }
    return false;
}

QStringList Diferencas(const QString& antes, const QString& depois, const nfe::TNotaFiscalEletronica& nota) {
    const QStringList a = antes.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    const QStringList b = depois.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QStringList d;
    for (const QString& l : a)
        if (!b.contains(l)) d << QStringLiteral("- ") + l;
    for (const QString& l : b)
        if (!a.contains(l)) d << QStringLiteral("+ ") + l;
    d.removeIf([&nota](const QString& l) { return DiferencaPrevista(l, nota); });
    return d;
}

TEST(IdaEVoltaTest, Fixtures310AreWrittenValidAndReadBackTheSame) {
    rtl::ScopedClock relogio(kAgora);
    const QDir pasta(QStringLiteral(NFE_XML_TEST_DIR "/fixtures"));
    const QStringList arquivos = pasta.entryList({QStringLiteral("310_*.xml")}, QDir::Files, QDir::Name);
    ASSERT_FALSE(arquivos.isEmpty());
    for (const QString& arquivo : arquivos) {
        SCOPED_TRACE(arquivo.toStdString());
        const QString original = LeArquivo(pasta.filePath(arquivo));
        nfe::TNotaFiscalEletronica nota;
        QString erro;
        ASSERT_FALSE(nfe::ConverteXMLNota(original, nota, erro)) << erro.toStdString();
        const QString antes = nfe::DumpNota(nota);
        CompletaNaoLidos(original, nota);
        const Escrita e = Escreve(nota);
        ASSERT_TRUE(e.ok) << e.erro.toStdString();
        EXPECT_EQ(ValidaEsquema310(e.xml).toStdString(), "");
        nfe::TNotaFiscalEletronica relida;
        ASSERT_FALSE(nfe::ConverteXMLNota(e.xml, relida, erro)) << erro.toStdString();
        EXPECT_EQ(Diferencas(antes, nfe::DumpNota(relida), nota).join(QLatin1Char('\n')).toStdString(), "");
    }
}

// The reader does not read ide/indFinal and ide/indPres: a document read and written again has nothing to
// write there, and the write fails naming the element instead of handing out a document the schema refuses.
// With the two values set, the same invoice is written and validates.
TEST(IdaEVoltaTest, RequiredValuesTheReaderDoesNotReadFailTheWrite) {
    rtl::ScopedClock relogio(kAgora);
    const QString original = LeArquivo(QStringLiteral(NFE_XML_TEST_DIR "/fixtures/310_simples_nacional.xml"));
    nfe::TNotaFiscalEletronica nota;
    QString erro;
    ASSERT_FALSE(nfe::ConverteXMLNota(original, nota, erro)) << erro.toStdString();
    const Escrita semIndicadores = Escreve(nota);
    EXPECT_FALSE(semIndicadores.ok);
    EXPECT_TRUE(semIndicadores.xml.isEmpty());
    EXPECT_EQ(semIndicadores.erro.toStdString(),
              "\n\rXML da NF-e não gerado: o elemento obrigatório ide/indFinal está vazio.");

    nota.Identificacao().set_indFinal(QStringLiteral("1"));
    nota.Identificacao().set_indPres(QStringLiteral("9"));
    const Escrita e = Escreve(nota);
    ASSERT_TRUE(e.ok) << e.erro.toStdString();
    EXPECT_EQ(ValidaEsquema310(e.xml).toStdString(), "");
}

} // namespace
} // namespace nfewriter
