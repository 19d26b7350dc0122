// Fixture documents read into the invoice model, compared as model dumps with golden files; the fixtures of
// layout 3.10 are checked against the published schema.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "nfe/nfe_dump.h"
#include "nfe_xml_test_support.h"
#include "tests/support/esquemas_nfe.h"

using namespace nfetest;

namespace {

enum class Esquema { Nenhum, NFe, NfeProc, B2B };

struct Caso {
    const char* fixture;
    const char* golden;
    bool falha;
    Esquema esquema;
};

const Caso kCasos[] = {
    {"310_nfeproc_55.xml", "310_nfeproc_55.txt", false, Esquema::NfeProc},
    {"310_nfe_55.xml", "310_nfe_55.txt", false, Esquema::NFe},
    // The B2B envelope is read from its inner nfeProc: the same invoice as the plain nfeProc.
    {"310_b2b_55.xml", "310_nfeproc_55.txt", false, Esquema::B2B},
    {"310_nfce_65.xml", "310_nfce_65.txt", false, Esquema::NFe},
    {"310_simples_nacional.xml", "310_simples_nacional.txt", false, Esquema::NFe},
    {"200_nfeproc.xml", "200_nfeproc.txt", false, Esquema::Nenhum},
    {"300_nfe.xml", "300_nfe.txt", false, Esquema::Nenhum},
    {"broken_texto.txt", "broken_texto.txt", true, Esquema::Nenhum},
    {"broken_truncado.xml", "broken_truncado.txt", true, Esquema::Nenhum},
    {"broken_cdata_aberto.xml", "broken_cdata_aberto.txt", true, Esquema::Nenhum},
    {"broken_di_sem_adi.xml", "broken_di_sem_adi.txt", true, Esquema::Nenhum},
};

QString Golden(const QString& name) {
    return QStringLiteral(TEST_SOURCE_DIR "/golden/") + name;
}

class LeituraGolden : public ::testing::TestWithParam<Caso> {};

} // namespace

// NFE_UPDATE_GOLDEN=1 rewrites the golden files from the current reading (review the difference before
// committing it).
TEST_P(LeituraGolden, DumpMatchesGoldenFile) {
    const Caso& caso = GetParam();
    Leitura leitura = Le(LeArquivo(Fixture(caso.fixture)));
    EXPECT_EQ(leitura.falhou, caso.falha);
    EXPECT_EQ(leitura.erro, caso.falha ? QStringLiteral("Erro ao montar Nota") : QString());

    const QString dump = nfe::DumpNota(*leitura.nota);
    if (qEnvironmentVariableIsSet("NFE_UPDATE_GOLDEN")) {
        QFile file(Golden(caso.golden));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(dump.toUtf8());
        return;
    }
    EXPECT_EQ(dump.toStdString(), LeArquivo(Golden(caso.golden)).toStdString());
}

namespace {

class EsquemaPublicado : public ::testing::TestWithParam<Caso> {};

std::vector<Caso> CasosComEsquema() {
    std::vector<Caso> casos;
    for (const Caso& c : kCasos)
        if (c.esquema != Esquema::Nenhum) casos.push_back(c);
    return casos;
}

} // namespace

TEST_P(EsquemaPublicado, Layout310FixturesValidate) {
    const Caso& caso = GetParam();
    QString documento = Fixture(caso.fixture);
    QTemporaryDir temp;
    if (caso.esquema == Esquema::B2B) {
        // The envelope has no schema of its own: its nfeProc is checked.
        const QString texto = LeArquivo(documento);
        const qsizetype inicio = texto.indexOf("<nfeProc ");
        const qsizetype fim = texto.indexOf("</nfeProc>") + 10;
        ASSERT_GT(inicio, 0);
        documento = temp.filePath("nfeProc.xml");
        QFile file(documento);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(texto.mid(inicio, fim - inicio).toUtf8());
    }
    const QString xsd = caso.esquema == Esquema::NFe ? "nfe_v3.10_unsigned.xsd" : "procNFe_v3.10.xsd";
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(documento, xsd).toStdString(), "");
}

namespace {

std::string NomeDoCaso(const ::testing::TestParamInfo<Caso>& info) {
    return QString(info.param.fixture).replace('.', '_').toStdString();
}

} // namespace

INSTANTIATE_TEST_SUITE_P(Fixtures, LeituraGolden, ::testing::ValuesIn(kCasos), NomeDoCaso);
INSTANTIATE_TEST_SUITE_P(Fixtures, EsquemaPublicado, ::testing::ValuesIn(CasosComEsquema()), NomeDoCaso);

// The indented nfeProc (carriage return, line feed and spaces before each line) and the same NFe on one
// line without nfeProc read into the same invoice, apart from the protocol.
TEST(LeituraGolden, IndentedNfeProcAndOneLineNFeGiveTheSameInvoice) {
    auto semProtocolo = [](const QString& dump) {
        QStringList linhas = dump.split('\n');
        linhas.removeIf([](const QString& l) { return l.startsWith("Protocolo."); });
        return linhas.join('\n');
    };
    const Leitura proc = Le(LeArquivo(Fixture("310_nfeproc_55.xml")));
    const Leitura nfe = Le(LeArquivo(Fixture("310_nfe_55.xml")));
    EXPECT_EQ(semProtocolo(nfe::DumpNota(*proc.nota)).toStdString(),
              semProtocolo(nfe::DumpNota(*nfe.nota)).toStdString());
    EXPECT_EQ(proc.nota->Protocolo().nProt(), "135150000123456");
    EXPECT_TRUE(nfe.nota->Protocolo().nProt().isEmpty());
}
