// The published schemas the tests validate against: the repository's copy is whole, and a schema that is
// missing or unreadable fails the test that needs it, naming the file, even where a refusal is expected.

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "nfe_xml_test_support.h"
#include "tests/support/esquemas_nfe.h"

using namespace nfetest;

TEST(EsquemasNfe, EveryRepositorySchemaReadsWithWhatItIncludes) {
    const QStringList esquemas = QDir(testsupport::PastaEsquemasNfe()).entryList({"*.xsd"}, QDir::Files);
    EXPECT_EQ(esquemas.size(), 16) << esquemas.join(' ').toStdString();
    for (const QString& nome : esquemas)
        testsupport::EsquemaNfe(nome);
    EXPECT_EQ(testsupport::ErrosDeEsquemaNfe(Fixture("310_nfeproc_55.xml"), "procNFe_v3.10.xsd").toStdString(), "");
}

TEST(EsquemasNfe, ASchemaThatCannotBeReadFailsTheTestNamingIt) {
    const QString origem = testsupport::PastaEsquemasNfe();
    struct Caso {
        const char* caso;
        std::function<void(const QString& pasta)> prepara;
        const char* nomeado;
    };
    const Caso casos[] = {
        {"schema missing", [](const QString&) {}, "nfe_v3.10.xsd"},
        {"a folder in the schema's place", [](const QString& pasta) { QDir(pasta).mkdir("nfe_v3.10.xsd"); },
         "nfe_v3.10.xsd"},
        {"an included schema missing",
         [&origem](const QString& pasta) { QFile::copy(origem + "/nfe_v3.10.xsd", pasta + "/nfe_v3.10.xsd"); },
         "leiauteNFe_v3.10.xsd"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        QTemporaryDir pasta;
        c.prepara(pasta.path());
        const std::string arquivo = QDir(pasta.path()).filePath(c.nomeado).toStdString();
        EXPECT_NONFATAL_FAILURE(testsupport::EsquemaNfe("nfe_v3.10.xsd", pasta.path()), arquivo);
        // A check that expects the document to be refused fails too: the refusal is not the schema's.
        QString erros;
        EXPECT_NONFATAL_FAILURE(
            erros = testsupport::ErrosDeEsquemaNfe(Fixture("broken_truncado.xml"), "nfe_v3.10.xsd", pasta.path()),
            arquivo);
        EXPECT_FALSE(erros.isEmpty());
    }
}
