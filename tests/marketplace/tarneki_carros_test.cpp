/*
 * Loads the simulator library from the programs' folder, resolves its four entry points and checks
 * its answers through fixture files and the journal it writes in a per-test temporary folder. In
 * these tests a service is answered with servicoN.json, or with a 404 status when that file is
 * absent. The versions call tries a make-specific file before the general one. Each call is
 * journaled with its passwords removed.
 */
#include "marketplace/icarros_module.h"
#include "tests/support/test_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLibrary>
#include <QTemporaryDir>

using namespace icarros;

namespace {

// The simulator library loaded by name from the programs' folder, with its own fixture folder.
class SimulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Set before any entry point runs, so fixtures and the journal live in this test's folder;
        // gtest builds a new fixture, and so a new folder, for each test.
        qputenv("TARNEKICARROS_FIXTURES", dir.path().toLocal8Bit());
        lib.setFileName(testsupport::binDir() + QStringLiteral("/lib") + QLatin1String(kModuleLibrary) +
                        QStringLiteral(".so"));
        ASSERT_TRUE(lib.load()) << lib.errorString().toStdString();
        init = reinterpret_cast<TDLL_Inicializa_iCarros>(lib.resolve("DLL_Inicializa_iCarros"));
        finish = reinterpret_cast<TDLL_Finaliza_iCarros>(lib.resolve("DLL_Finaliza_iCarros"));
        integra = reinterpret_cast<TDLL_Integra_iCarros>(lib.resolve("DLL_Integra_iCarros"));
        versoes = reinterpret_cast<TDLL_Versoes_iCarros>(lib.resolve("DLL_Versoes_iCarros"));
        // Checked together, so a missing symbol stops the test before a null pointer is called.
        ASSERT_TRUE(init && finish && integra && versoes);
    }
    void TearDown() override { qunsetenv("TARNEKICARROS_FIXTURES"); }

    void Fixture(const QString& name, const QByteArray& text)
    {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is closed when f leaves scope, so it is complete before the library reads it.
        f.write(text);
    }
    QByteArray Journal() const
    {
        QFile f(dir.filePath(QStringLiteral("journal.txt")));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
    QLibrary lib;
    TDLL_Inicializa_iCarros init = nullptr;
    TDLL_Finaliza_iCarros finish = nullptr;
    TDLL_Integra_iCarros integra = nullptr;
    TDLL_Versoes_iCarros versoes = nullptr;
};

}  // namespace

TEST_F(SimulatorTest, AnswersFromFixturesAndJournalsEveryCall)
{
    const QByteArray reply = R"({"Cores":[{"id":1,"nome":"Azul"}],"Status":{"Codigo":0,"Descricao":"","Versao":""}})";
    Fixture(QStringLiteral("servico2.json"), reply);
    init();
    EXPECT_EQ(QByteArray(integra(2, R"({"CNPJ":"123"})")), reply);
    // Service 4 has no fixture, so a 404 status comes back instead.
    const QByteArray missing = integra(4, R"({"CNPJ":"123"})");
    EXPECT_TRUE(missing.startsWith(R"({"Status":{"Codigo":404,"Descricao":"Servi\u00e7o 4 sem resposta)"))
        << missing.toStdString();
    finish();
    EXPECT_EQ(Journal(), "INICIALIZA\n2\t{\"CNPJ\":\"123\"}\n4\t{\"CNPJ\":\"123\"}\nFINALIZA\n");
}

TEST_F(SimulatorTest, JournalKeepsNoPasswords)
{
    // No init here, so the journal holds only this line; both password keys vanish and the user
    // names keep their order.
    integra(1, R"({"Credenciais":{"CNPJ":"1","Password":"s3cr\u00e9t","Username":"loja",)"
               R"("PasswordF":"f1n","UsernameF":"fin"}})");
    EXPECT_EQ(Journal(), "1\t{\"Credenciais\":{\"CNPJ\":\"1\",\"Username\":\"loja\",\"UsernameF\":\"fin\"}}\n");
}

TEST_F(SimulatorTest, VersionsByMakeWithFallback)
{
    Fixture(QStringLiteral("servico8_12.json"), R"({"Versoes":[{"Id":1}]})");
    const char* reply = nullptr;
    // Only make 12 has a file and no general servico8.json exists yet, so make 13 finds nothing.
    EXPECT_FALSE(versoes(&reply, R"({"CNPJ":"1","Segmento":"CARRO","MarcaID":13})"));
    Fixture(QStringLiteral("servico8.json"), R"({"Versoes":[]})");
    ASSERT_TRUE(versoes(&reply, R"({"CNPJ":"1","Segmento":"CARRO","MarcaID":12})"));
    EXPECT_STREQ(reply, R"({"Versoes":[{"Id":1}]})");
    // Make 13 now falls back to servico8.json.
    ASSERT_TRUE(versoes(&reply, R"({"CNPJ":"1","Segmento":"MOTO","MarcaID":13})"));
    EXPECT_STREQ(reply, R"({"Versoes":[]})");
    EXPECT_EQ(Journal().count("\n"), 3);
}
