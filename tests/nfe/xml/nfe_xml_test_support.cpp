/*
 * Helpers of the reading tests: fixture paths under the source tree, UTF-8 file text, and Le and
 * LeEm, which run ConverteXMLNota into a Leitura's invoice and keep its result; a global gtest
 * environment switches to a Brazilian locale when NFE_TEST_LOCALE is pt_BR.
 */
#include "nfe_xml_test_support.h"

#include <QFile>
#include <gtest/gtest.h>
#include <iostream>

#include "nfe/xml/nfe_serializer.h"
#include "tests/support/brazilian_locale.h"

namespace nfetest {

QString Fixture(const QString& name) {
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + name;
}

QString LeArquivo(const QString& path) {
    QFile file(path);
    // An unreadable file adds a non-fatal failure naming it, and the test goes on with empty text.
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

Leitura Le(const QString& xml) {
    Leitura leitura;
    LeEm(xml, leitura);
    return leitura;
}

// Reads into the Leitura's existing invoice, so values set on it beforehand meet the reader;
// falhou takes the call's result.
void LeEm(const QString& xml, Leitura& leitura) {
    leitura.falhou = nfe::ConverteXMLNota(xml, *leitura.nota, leitura.erro);
}

namespace {

// With NFE_TEST_LOCALE=pt_BR the whole program runs under a Brazilian locale: the system's pt_BR.UTF-8 when
// it is installed, otherwise an in-process equivalent (announced on the output).
class LocaleBrasileiro : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariable("NFE_TEST_LOCALE") != QLatin1String("pt_BR")) return;
        if (testsupport::AplicaLocaleBrasileiro()) {
            std::cout << "[ locale   ] running under the system locale pt_BR.UTF-8\n";
        } else {
            std::cout << "[ locale   ] NOTE: the system locale pt_BR.UTF-8 is not installed; running under an "
                         "in-process Brazilian locale (Qt default locale pt_BR, C++ global locale with decimal "
                         "',')\n";
        }
    }
};

// Registered during static initialisation, before any test runs; gtest takes ownership of the
// environment.
[[maybe_unused]] ::testing::Environment* const ambiente = ::testing::AddGlobalTestEnvironment(new LocaleBrasileiro);

} // namespace

} // namespace nfetest
