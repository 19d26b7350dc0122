// Whole documents: a complete invoice in each layout against its golden text, and the reader's 3.10
// fixtures read, written back, validated against the published schema and read again.
//
// With NFE_WRITER_UPDATE_GOLDEN=1 the golden files are rewritten from the current output.

#include <QDir>
#include <gtest/gtest.h>

#include "nfe/nfe_dump.h"
#include "nfe/xml/nfe_serializer.h"
#include "platform/rtl/clock.h"
#include "writer_test_support.h"

namespace nfewriter {
namespace {

const QDateTime kAgora(QDate(2015, 6, 1), QTime(9, 30, 0));

QString Golden(const QString& nome) { return QStringLiteral(NFE_XML_TEST_DIR "/golden/") + nome; }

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

}  // namespace
}  // namespace nfewriter
