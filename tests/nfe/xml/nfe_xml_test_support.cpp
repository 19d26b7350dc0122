#include "nfe_xml_test_support.h"

#include <QFile>
#include <clocale>
#include <gtest/gtest.h>
#include <iostream>
#include <locale>

#include "nfe/xml/nfe_serializer.h"

namespace nfetest {

QString Fixture(const QString& name) {
    return QStringLiteral(TEST_SOURCE_DIR "/fixtures/") + name;
}

QString LeArquivo(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) ADD_FAILURE() << "cannot read " << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

Leitura Le(const QString& xml) {
    Leitura leitura;
    LeEm(xml, leitura);
    return leitura;
}

void LeEm(const QString& xml, Leitura& leitura) {
    leitura.falhou = nfe::ConverteXMLNota(xml, *leitura.nota, leitura.erro);
}

namespace {

// Number punctuation of Brazil for the C++ streams.
struct NumeroBrasileiro : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

// With NFE_TEST_LOCALE=pt_BR the whole program runs under a Brazilian locale: the system's pt_BR.UTF-8 when
// it is installed, otherwise an in-process equivalent (announced on the output).
class LocaleBrasileiro : public ::testing::Environment {
public:
    void SetUp() override {
        if (qEnvironmentVariable("NFE_TEST_LOCALE") != QLatin1String("pt_BR")) return;
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        if (std::setlocale(LC_ALL, "pt_BR.UTF-8") != nullptr) {
            std::locale::global(std::locale("pt_BR.UTF-8"));
            std::cout << "[ locale   ] running under the system locale pt_BR.UTF-8\n";
        } else {
            std::locale::global(std::locale(std::locale::classic(), new NumeroBrasileiro));
            std::cout << "[ locale   ] NOTE: the system locale pt_BR.UTF-8 is not installed; running under an "
                         "in-process Brazilian locale (Qt default locale pt_BR, C++ global locale with decimal "
                         "',')\n";
        }
    }
};

[[maybe_unused]] ::testing::Environment* const ambiente = ::testing::AddGlobalTestEnvironment(new LocaleBrasileiro);

} // namespace

} // namespace nfetest
