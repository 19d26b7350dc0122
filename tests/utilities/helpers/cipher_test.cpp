/*
 * Tests Cript and DeCript together with the key file they read, through a fixture that gives each
 * test a fresh temporary directory. SetUp points PELMAR_KEY_FILE at a key file in that directory
 * and generates it there before any test runs; TearDown unsets the variable again. mensagemDe runs
 * a callable and returns the rtl::Exception message it raised, or "<no error>", so a test can
 * check what an error names. The tests cover round trips, refusal of altered or foreign text,
 * missing or unreadable key files, and key generation refusing an existing file.
 */
#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/utilities/helpers/qt_print.h"

#include "platform/rtl/exceptions.h"
#include "utilities/zubo_utils.h"

namespace {

// Every test gets its own key file through PELMAR_KEY_FILE.
class Cifra : public ::testing::Test {
protected:
    void SetUp() override {
        // A temporary directory that could not be made would leave every key path below
        // meaningless, so the test stops here.
        ASSERT_TRUE(pasta.isValid());
        chave = pasta.filePath("pelmar.key");
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        GeraArquivoChaveCript(chave);
    }
    void TearDown() override { qunsetenv("PELMAR_KEY_FILE"); }

    // Only rtl::Exception is caught; any other exception escapes and fails the test.
    QString mensagemDe(const std::function<void()>& f) {
        try {
            f();
        } catch (const rtl::Exception& e) {
            return e.Message;
        }
        return QStringLiteral("<no error>");
    }

    QTemporaryDir pasta;
    QString chave;
};

TEST_F(Cifra, RoundTripsAnyText) {
    const QString textos[] = {"",
                              "a",
                              "senha123",
                              QString::fromUtf8("ação çÇ ñ ü € 日本 😀"),
                              QString(5000, 'x'),
                              "v1:",
                              QString::fromUtf8("  com brancos  \n")};
    for (const QString& t : textos) {
        const QString c = Cript(t);
        EXPECT_EQ(DeCript(c), t);
        if (!t.isEmpty()) {
            EXPECT_TRUE(c.startsWith("v1:"));
            EXPECT_NE(c, t);
            for (QChar ch : c)
                EXPECT_TRUE(ch.unicode() > 32 && ch.unicode() < 127) << c.toStdString();
        }
    }
    EXPECT_EQ(Cript(""), "");
    EXPECT_NE(Cript("mesma"), Cript("mesma")); // a fresh nonce every time
    EXPECT_EQ(ArquivoChaveCript(), chave);
    // The 0x7077 mask keeps the owner, group and other bits of the Qt permission flags and drops
    // the user bits, so the file must be read-write for its owner and give nothing to group or
    // others.
    EXPECT_EQ(QFile::permissions(chave) & 0x7077, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(Cifra, RefusesTamperedOrForeignText) {
    const QString c = Cript("segredo");
    QString trocado = c;
    // Picks the middle character after the three-character "v1:" prefix; for a 43-character text,
    // 3 + 40 / 2 = 23. Swapping in 'A' or 'B' keeps the text printable but different.
    const qsizetype meio = 3 + (c.size() - 3) / 2;
    trocado[meio] = trocado[meio] == 'A' ? 'B' : 'A';
    const QString invalidos[] = {
        trocado,
        c.left(c.size() - 4),                            // cut
        "v2" + c.mid(2),                                 // another version
        "segredo",                                       // plain text
        "v1:",                                           // nothing after the prefix
        "v1:@@@@",                                       // not base64
        "v1:" + QString(QByteArray(20, 'x').toBase64()), // too short to hold nonce and tag
    };
    for (const QString& t : invalidos) {
        EXPECT_THROW(DeCript(t), rtl::EConvertError) << t.toStdString();
    }
    EXPECT_EQ(mensagemDe([&] { DeCript(trocado); }), QString::fromUtf8("Texto criptografado inválido ou adulterado"));

    // Another key cannot read it either.
    QFile::remove(chave);
    GeraArquivoChaveCript(chave);
    EXPECT_THROW(DeCript(c), rtl::EConvertError);
}

TEST_F(Cifra, MissingOrBadKeyFileNamesIt) {
    const QString c = Cript("segredo");
    const QString outra = pasta.filePath("nao-existe.key");
    qputenv("PELMAR_KEY_FILE", outra.toLocal8Bit());
    // Both directions look up the key file and must name the missing path in the same message.
    for (auto f : {std::function<void()>([] { Cript("x"); }), std::function<void()>([&] { DeCript(c); })}) {
        const QString m = mensagemDe(f);
        EXPECT_TRUE(m.contains(outra) && m.contains(QString::fromUtf8("não encontrado"))) << m.toStdString();
    }

    const QString ruim = pasta.filePath("ruim.key");
    QFile f(ruim);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Five bytes cannot be a key in the 64-character form that generated key files hold.
    f.write("1234\n");
    f.close();
    qputenv("PELMAR_KEY_FILE", ruim.toLocal8Bit());
    EXPECT_TRUE(mensagemDe([] { Cript("x"); }).contains(ruim));

    if (geteuid() != 0) { // root reads whatever the mode says
        // An empty permission set makes the key unreadable to its owner, which has no effect for
        // root, hence the geteuid check.
        QFile::setPermissions(chave, QFileDevice::Permissions());
        qputenv("PELMAR_KEY_FILE", chave.toLocal8Bit());
        const QString m = mensagemDe([] { Cript("x"); });
        EXPECT_TRUE(m.contains(chave)) << m.toStdString();
    }
}

TEST_F(Cifra, KeyGenerationNeverReplacesAFile) {
    QFile f(chave);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray antes = f.readAll();
    f.close();
    // The existing key must be left byte for byte as it was.
    const QString m = mensagemDe([&] { GeraArquivoChaveCript(chave); });
    EXPECT_TRUE(m.contains(chave)) << m.toStdString();
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), antes);
    EXPECT_EQ(antes.trimmed().size(), 64);

    // Directories that do not exist make the write fail, and the message still names the full
    // path.
    const QString semPasta = pasta.filePath("sem/pasta/k.key");
    EXPECT_TRUE(mensagemDe([&] { GeraArquivoChaveCript(semPasta); }).contains(semPasta));
}

} // namespace
